/*
 * Turns an art URL into bytes. read() picks the path by scheme: file: goes through pathOf() to a
 * size check and a bounded read, data: is split at its comma and decoded in memory. A refusal on
 * either way goes through refused(), which reports the reason and yields the empty result.
 * localFile() shares pathOf() with read(), so both agree on which file a URL names.
 */
#include "platform/mpris/ArtUrl.h"

#include "platform/Diagnostics.h"
#include "platform/linux/SmallFile.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <filesystem>

namespace tovrinel::ArtUrl {

namespace {

// Schemes and parameters are ASCII and case-insensitive; start is lower case.
bool startsWithNoCase(std::string_view text, std::string_view start)
{
    // Only A to Z are folded, by hand, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return text.size() >= start.size() && std::equal(start.begin(), start.end(), text.begin(), [&](char s, char t) { return s == lower(t); });
}

// A file's URL as it is; inline data by its length alone.
QString named(std::string_view url)
{
    // The payload can be megabytes long, so it is kept out of the message.
    if (startsWithNoCase(url, "data:"))
        return QStringLiteral("data: URL of %1 bytes").arg(url.size());
    return Diagnostics::outside(url);
}

// Returns nullopt_t, which converts to the optional of any caller, so a refusal is a single return
// statement.
std::nullopt_t refused(std::string_view url, const QString& why)
{
    Diagnostics::report(mprisLog, "cover", [&] { return QStringLiteral("cover %1 not read: %2").arg(named(url), why); });
    return std::nullopt;
}

std::vector<std::uint8_t> bytesOf(const auto& text)
{
    return { text.begin(), text.end() };
}

std::optional<std::filesystem::path> pathOf(std::string_view text)
{
    const QUrl url(QString::fromUtf8(text.data(), qsizetype(text.size())));
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    // Another host's file is not ours to read.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return std::nullopt;
    std::filesystem::path path = QFile::encodeName(url.path(QUrl::FullyDecoded)).toStdString();
    // Relative to what? The player's working folder is not ours.
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

std::optional<std::vector<std::uint8_t>> readFile(std::string_view text)
{
    const auto found = pathOf(text);
    if (!found)
        return refused(text, QStringLiteral("it names no absolute path on this machine"));
    const auto& path = *found;
    // The size first: a huge file must not be read up to the limit on every refresh.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return refused(text, Diagnostics::outside(error.message()));
    if (size > maxBytes)
        return refused(text, QStringLiteral("%1 bytes are past the %2 byte budget").arg(size).arg(maxBytes));
    // The limit is given again because the file can grow after its size was taken.
    const auto contents = readSmallFile(path, maxBytes);
    if (!contents)
        return refused(text, QStringLiteral("no regular file that can be read"));
    return bytesOf(*contents);
}

std::optional<std::vector<std::uint8_t>> readData(std::string_view text)
{
    // data:[<media type>][;base64],<data>
    const auto comma = text.find(',');
    // The first comma ends the header; later ones belong to the data.
    if (comma == std::string_view::npos)
        return refused(text, QStringLiteral("no comma before its data"));
    const auto header = text.substr(0, comma);
    const auto payload = text.substr(comma + 1);
    // Percent escapes come off before the base64 step, as "+", "/" and "=" may arrive as %2B, %2F
    // and %3D.
    auto bytes = QByteArray::fromPercentEncoding(QByteArray(payload.data(), qsizetype(payload.size())));
    // The size test comes first: for a shorter header, size() - 7 would wrap around and substr()
    // would throw.
    const bool base64 = header.size() >= 7 && startsWithNoCase(header.substr(header.size() - 7), ";base64");
    if (base64) {
        // Decoding stops at the first character outside the alphabet, so line breaks and blanks
        // must go beforehand.
        bytes.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
        auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return refused(text, QStringLiteral("its base64 does not decode"));
        bytes = std::move(*decoded);
    }
    if (bytes.isEmpty() || std::size_t(bytes.size()) > maxBytes)
        return refused(text, QStringLiteral("%1 bytes of data, not 1 to %2").arg(bytes.size()).arg(maxBytes));
    return bytesOf(bytes);
}

} // namespace

std::optional<std::filesystem::path> localFile(std::string_view url)
{
    return startsWithNoCase(url, "file:") ? pathOf(url) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> read(std::string_view url)
{
    if (startsWithNoCase(url, "file:"))
        return readFile(url);
    // The length is checked before readData() makes its copies of the payload.
    if (startsWithNoCase(url, "data:"))
        return url.size() <= maxDataUrlBytes ? readData(url) : refused(url, QStringLiteral("past the %1 byte budget").arg(maxDataUrlBytes));
    // An empty URL gives nothing without a report, unlike an unsupported scheme.
    if (url.empty())
        return std::nullopt;
    return refused(url, QStringLiteral("only file: and data: URLs are read"));
}

} // namespace tovrinel::ArtUrl
