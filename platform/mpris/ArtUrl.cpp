#include "platform/mpris/ArtUrl.h"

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
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return text.size() >= start.size() && std::equal(start.begin(), start.end(), text.begin(), [&](char s, char t) { return s == lower(t); });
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
        return std::nullopt;
    const auto& path = *found;
    // The size first: a huge file must not be read up to the limit on every refresh.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > maxBytes)
        return std::nullopt;
    const auto contents = readSmallFile(path, maxBytes);
    if (!contents)
        return std::nullopt;
    return bytesOf(*contents);
}

std::optional<std::vector<std::uint8_t>> readData(std::string_view text)
{
    // data:[<media type>][;base64],<data>
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto header = text.substr(0, comma);
    const auto payload = text.substr(comma + 1);
    auto bytes = QByteArray::fromPercentEncoding(QByteArray(payload.data(), qsizetype(payload.size())));
    const bool base64 = header.size() >= 7 && startsWithNoCase(header.substr(header.size() - 7), ";base64");
    if (base64) {
        bytes.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
        auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        bytes = std::move(*decoded);
    }
    if (bytes.isEmpty() || std::size_t(bytes.size()) > maxBytes)
        return std::nullopt;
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
    if (startsWithNoCase(url, "data:"))
        return url.size() <= maxDataUrlBytes ? readData(url.substr(5)) : std::nullopt;
    return std::nullopt;
}

} // namespace tovrinel::ArtUrl
