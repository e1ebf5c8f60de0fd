// Art URLs from players. Any URL but a local file's (the file system is no fuzzing ground)
// reads without harm and gives at most maxBytes; bytes put into a data: URL, base64 or
// percent-encoded, come back out unchanged.
#include "fuzz/support/FuzzInput.h"
#include "platform/mpris/ArtUrl.h"

#include <QByteArray>

using namespace tovrinel;

namespace {

std::string dataUrl(const char* header, const QByteArray& payload)
{
    return std::string(header) + "," + payload.toStdString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::text(data, size);
    const bool file = input.size() >= 5 && QByteArray(input.data(), 5).toLower() == "file:";
    if (!file) {
        if (const auto bytes = ArtUrl::read(input))
            FUZZ_CHECK(!bytes->empty() && bytes->size() <= ArtUrl::maxBytes);
    }

    if (input.empty())
        return 0; // an empty picture is no picture
    const QByteArray raw(input.data(), qsizetype(input.size()));
    const std::vector<std::uint8_t> expected(input.begin(), input.end());
    for (const auto& url : { dataUrl("data:image/png;base64", raw.toBase64()), dataUrl("data:;BASE64", raw.toBase64(QByteArray::OmitTrailingEquals)),
             dataUrl("data:image/png", raw.toPercentEncoding()), dataUrl("DATA:", raw.toPercentEncoding("/?:@")) }) {
        const auto bytes = ArtUrl::read(url);
        FUZZ_CHECK(bytes && *bytes == expected);
    }
    return 0;
}
