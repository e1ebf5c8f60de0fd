// The status reply a player script gives: any reply reads without harm, and pieces encoded
// the way the script host encodes them come back whole, bars and percent signs included. The
// progress and volume replies read without harm too, into values within their ranges.
#include "core/services/MediaService.h"
#include "core/ports/PlayerScripts.h"
#include "core/support/StatusReply.h"
#include "fuzz/support/FuzzInput.h"

#include <algorithm>

using namespace tovrinel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::text(data, size);
    if (const auto media = MediaService::parse(std::string(input)))
        FUZZ_CHECK(media->hasSession);

    if (const auto progress = MediaService::parseProgress(std::string(input)))
        FUZZ_CHECK(progress->length > 0 && progress->elapsed >= 0 && progress->elapsed <= progress->length);
    if (const auto volume = MediaService::parseVolume(std::string(input)))
        FUZZ_CHECK(*volume >= 0 && *volume <= 100);
    if (const auto number = StatusReply::decodeNumber(input))
        FUZZ_CHECK(StatusReply::decodeNumber(StatusReply::encodeNumber(*number)).has_value());

    const auto parts = fuzz::pieces(input, 3);
    const std::string title(parts[0]);
    const std::string artist(parts.size() > 1 ? parts[1] : "");
    const std::string state(parts.size() > 2 ? parts[2] : "");
    for (const auto& piece : { title, artist, state }) {
        const auto encoded = StatusReply::encodePiece(piece);
        FUZZ_CHECK(encoded.find('|') == std::string::npos);
        FUZZ_CHECK(StatusReply::decodePiece(encoded) == piece);
    }

    const std::string reply = StatusReply::encodePiece(title) + "|" + StatusReply::encodePiece(artist) + "|"
        + StatusReply::encodePiece(state) + "|";
    const auto media = MediaService::parse(reply);
    if (reply == PlayerScripts::nothingPlaying) {
        FUZZ_CHECK(!media);
        return 0;
    }
    FUZZ_CHECK(media && media->title == title && media->artist == artist);
    std::string lower = state;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    FUZZ_CHECK(media->isPlaying == (lower.find("play") != std::string::npos));
    return 0;
}
