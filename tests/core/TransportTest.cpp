/*
 * Presses the model's transport commands and turns its volume wheel against fake players, then
 * compares two logs: the scripts that were executed and the times at which a refresh ran. Each
 * test builds an island with chosen players, acts on its model, and moves the island's clock
 * forward with runUntil, so delays are compared as exact numbers. The logs are cleared after the
 * setup steps that fill them, so what remains comes from the action under test.
 */
#include "core/model/IslandModel.h"
#include "core/ports/PlayerScripts.h"
#include "tests/core/LoggedIsland.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovrinel;
using tovrinel::test::LoggedIsland;

namespace {

// One transport press with the script expected for either player. The member pointer lets the same
// loops run all the presses.
struct Command {
    const char* name;
    void (IslandModel::*press)();
    const char* musicScript;
    const char* spotifyScript;
};

const Command commands[] = {
    { "play/pause", &IslandModel::togglePlayPause, "tell application \"Music\" to playpause",
        "tell application \"Spotify\" to playpause" },
    { "next", &IslandModel::next, "tell application \"Music\" to next track", "tell application \"Spotify\" to next track" },
    { "previous", &IslandModel::previous, "tell application \"Music\" to previous track",
        "tell application \"Spotify\" to previous track" },
};

// The island with the given players running, the scripts and refresh of its creation forgotten.
struct IslandWith : LoggedIsland {
    // The players are added in the callback handed to the base, since this constructor's body runs
    // only once the base, model included, is built.
    IslandWith(bool music, bool spotify)
        : LoggedIsland([&](LoggedIsland& fakes) {
            if (music)
                fakes.platform.registry.addPlayer("com.apple.Music");
            if (spotify)
                fakes.platform.registry.addPlayer("com.spotify.client");
        })
    {
        platform.scripts.executed.clear();
        refreshes.times.clear();
    }
};

} // namespace

TEST(Transport, TheMusicAppComesFirstAndARefreshFollows)
{
    struct Players {
        const char* name;
        bool music, spotify;
    };
    const Players playerSets[] = {
        { "both players", true, true },
        { "only Spotify", false, true },
        { "only the Music app", true, false },
        { "no player", false, false },
    };
    for (const auto& command : commands) {
        for (const auto& players : playerSets) {
            SCOPED_TRACE(std::string(command.name) + " with " + players.name);
            IslandWith island(players.music, players.spotify);
            (island.model.get()->*command.press)();

            // Stays empty when no player runs: nothing is sent then, yet the refresh below is
            // still expected.
            std::vector<std::string> expected;
            if (players.music)
                expected = { command.musicScript };
            else if (players.spotify)
                expected = { command.spotifyScript };
            // Comparing the whole list also shows that with both players running Spotify gets no
            // script.
            EXPECT_EQ(island.platform.scripts.executed, expected);
            EXPECT_TRUE(island.refreshes.times.empty()); // not at once

            // Runs far past 0.2, so a second refresh would show up in the list.
            island.runUntil(2.0);
            EXPECT_EQ(island.refreshes.times, (std::vector<double> { 0.2 }));
        }
    }
}

TEST(Transport, EveryPressSendsAndRefreshes)
{
    IslandWith island(false, true);
    // All three presses come before the first refresh is due at 0.2, so merging them or restarting
    // the delay would change the list: each press adds its own 0.2, giving 0.2, 0.25 and 0.3.
    for (double at : { 0.0, 0.05, 0.1 }) {
        island.runUntil(at);
        island.model->next();
    }
    EXPECT_EQ(island.platform.scripts.executed, std::vector<std::string>(3, "tell application \"Spotify\" to next track"));
    island.runUntil(2.0);
    EXPECT_EQ(island.refreshes.times, (std::vector<double> { 0.2, 0.25, 0.3 }));
}

TEST(Transport, TheDelayCountsFromThePlayersAnswer)
{
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        IslandWith island(true, false);
        // The press starts at 0 and its answer takes until 1.0, so the refresh is due at 1.0 + 0.2
        // = 1.2. Counted from the press it would come at 0.2.
        island.players.answerTime = 1.0;
        (island.model.get()->*command.press)();
        island.players.answerTime = 0;
        EXPECT_EQ(island.now(), 1.0);
        island.runUntil(5.0);
        EXPECT_EQ(island.refreshes.times, (std::vector<double> { 1.2 }));
    }
}

TEST(Transport, AFollowUpAfterTheModelIsGoneDoesNothing)
{
    IslandWith island(true, false);
    island.model->previous();
    // Destroys the model while the refresh of the press is still pending, then lets its time pass.
    island.model.reset();
    island.runUntil(1.0);
    EXPECT_TRUE(island.refreshes.times.empty());
}

TEST(Transport, TheWheelStepsTheVolumeFivePercentANotchAndShowsItForASecondAndAHalf)
{
    const std::string setVolume = "tell application \"Music\" to set sound volume to ";
    // A notch is 120 units and 5 percent, starting from 50. Turns of 40, 40 and 30 make 110 and
    // send nothing until the last 10 completes the notch; 240 in one turn sends a single script
    // with 60; 20 notches would reach 150 and stop at 100.
    const struct {
        const char* name;
        std::vector<double> turns;
        std::vector<std::string> sent;
    } cases[] = {
        { "one notch up", { 120 }, { setVolume + "55.000" } },
        { "two notches down", { -120, -120 }, { setVolume + "45.000", setVolume + "40.000" } },
        { "a touchpad's small turns add up", { 40, 40, 30, 10 }, { setVolume + "55.000" } },
        { "one turn of two notches", { 240 }, { setVolume + "60.000" } },
        { "never past full", { 120 * 20 }, { setVolume + "100.000" } },
        { "less than a notch does nothing", { 100, -90 }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IslandWith island(true, false);
        island.platform.scripts.replyText(PlayerScripts::musicStatus, "Song|Band|playing|");
        island.platform.scripts.replyText(PlayerScripts::musicVolume, "50.000");
        // The model has to learn the song and the volume of 50 before the wheel turns. The fake's
        // reply stays at 50, so the second notch down reaches 40 only by starting from the 45 just
        // set.
        island.model->refreshUseful();
        island.platform.scripts.executed.clear();
        for (double turn : c.turns)
            island.model->turnVolume(turn);
        // Keeps only the volume scripts, as others may have been executed in between.
        std::vector<std::string> sent;
        for (const auto& script : island.platform.scripts.executed)
            if (script.starts_with(setVolume))
                sent.push_back(script);
        EXPECT_EQ(sent, c.sent);
        // Leaves early also because back() below needs at least one script.
        if (c.sent.empty()) {
            EXPECT_FALSE(island.model->shownVolume());
            continue;
        }
        EXPECT_EQ(island.model->shownVolume(), std::stod(c.sent.back().substr(setVolume.size())));
        // The two steps look at 1.4 and 1.6 seconds, either side of the 1.5 second limit.
        island.runUntil(island.now() + 1.4);
        EXPECT_TRUE(island.model->shownVolume());
        island.runUntil(island.now() + 0.2);
        EXPECT_FALSE(island.model->shownVolume()) << "gone 1.5 s after the last change";
    }
}

TEST(Transport, APlayerWithoutAVolumeIgnoresTheWheel)
{
    IslandWith island(true, false);
    island.platform.scripts.replyText(PlayerScripts::musicStatus, "Song|Band|playing|");
    island.platform.scripts.replyText(PlayerScripts::musicVolume, "");
    island.model->refreshUseful();
    island.platform.scripts.executed.clear();
    // A full notch, so the silence cannot come from too small a turn.
    island.model->turnVolume(120);
    EXPECT_TRUE(island.platform.scripts.executed.empty());
    EXPECT_FALSE(island.model->shownVolume());
}
