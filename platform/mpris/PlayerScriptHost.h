#pragma once

#include "core/ports/ScriptRunner.h"
#include "platform/mpris/ArtCache.h"
#include "platform/mpris/MprisPlayers.h"

namespace tovrinel {

// Runs the island's fixed player scripts against the MPRIS players: each script is
// recognised by its exact text and carried out for the player of its role. Any other text
// is no script this host can run. Status and artwork are answered from what the players
// already told (see MprisPlayers), so they send nothing; a command goes out without waiting.
class PlayerScriptHost : public ScriptRunner {
public:
    explicit PlayerScriptHost(MprisPlayers& players);

    std::optional<ScriptReply> execute(std::string_view source) override;

private:
    std::optional<ScriptReply> status(PlayerRole role);
    std::optional<ScriptReply> artwork(PlayerRole role);
    std::optional<ScriptReply> command(PlayerRole role, PlayerCommand command);
    std::optional<ScriptReply> progress(PlayerRole role);
    std::optional<ScriptReply> seek(PlayerRole role, std::string_view position);
    std::optional<ScriptReply> volume(PlayerRole role);
    std::optional<ScriptReply> playerName(PlayerRole role);
    std::optional<ScriptReply> playerEntry(PlayerRole role);
    std::optional<ScriptReply> setVolume(PlayerRole role, std::string_view percent);

    MprisPlayers& players_;
    ArtCache art_;
};

} // namespace tovrinel
