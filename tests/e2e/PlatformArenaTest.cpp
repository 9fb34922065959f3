// tests/e2e/PlatformArenaTest.cpp: a shipped platforms arena through the real program, from the main menu
// to a win: the tiles wait through the menu and the countdown, then warn, sink and go on their timers.
#include "support/Program.h"
#include "support/ShippedArenas.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nlohmann::json;

constexpr int kFirstPlatformsLevel = 4;

const json* Tile(const json& state, int index) {
    for (const json& tile : state["platforms"]) {
        if (tile["index"] == index) {
            return &tile;
        }
    }
    return nullptr;
}

// Plays `seconds` with the player put back on the arena's permanent core every quarter second, so the
// bots cannot end the match before the tiles have had their turn.
std::string HoldThePlayerOnTheCore(double seconds) {
    std::string script;
    for (double t = 0.0; t < seconds - 1e-6; t += 0.25) {
        script += "place player 0 3 0\nwait 0.25\n";
    }
    return script;
}

TEST(PlatformArena, FromTheMenuToAWinWhileTheFirstTileWarnsSinksAndGoes) {
    test::TempDir data;
    std::string script = "pref int levelClassic " + std::to_string(kFirstPlatformsLevel) +
                         "\npref int mode1Selected 1\npref int mode2Selected 0\nframes 3\n"
                         "press mainMenuPlayButton\nwait 1\nstate\n"
                         // Long in the menu: the tiles' timers have not started.
                         "wait 20\nstate\n"
                         "press preMatchPlayButton\nwait 3.2\nstate\n";
    // Play began about 0.2 s ago; the first tile's timer is 15 s: a warning at 12, sinking from 15,
    // gone at 20.
    script += HoldThePlayerOnTheCore(12.0) + "state\n";
    script += HoldThePlayerOnTheCore(4.0) + "state\n";
    script += HoldThePlayerOnTheCore(5.0) + "state\n";
    // The bots still standing go below the arena (those the tiles took are already there).
    for (int slot = 0; slot < test::ShippedLobby(kFirstPlatformsLevel); ++slot) {
        script += "place bot:" + std::to_string(slot) + " 0 -40 0\nframes 1\n";
    }
    script += "wait 3\nstate\nquit\n";
    // A seed in which the player knocks nobody out before the checks: a knock-out's freeze holds the tiles'
    // timers, and the times below are times of play.
    const auto run = test::RunScript(script, {"--seed", "2", "--data-dir", data.path().string()});
    const auto lines = run.Lines();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_EQ(lines.size(), 7u);

    const json& menu = lines[0];
    ASSERT_EQ(menu["scene"], kFirstPlatformsLevel);
    EXPECT_TRUE(menu["ui"]["panels"]["preMatchPanel"]);
    ASSERT_FALSE(menu["platforms"].empty()) << "a platforms arena";
    for (const json& waited : {lines[1], lines[2]}) {
        for (const json& tile : waited["platforms"]) {
            EXPECT_FALSE(tile["warned"]) << "nothing warns before play: " << tile.dump();
        }
    }
    const size_t tiles = menu["platforms"].size();
    EXPECT_TRUE(lines[2]["match"]["playing"]);

    ASSERT_EQ(lines[4]["match"]["killCount"], 0) << "no freeze before the checks";
    const json* warned = Tile(lines[3], 0);
    ASSERT_NE(warned, nullptr);
    EXPECT_TRUE((*warned)["warned"]) << "12 s into play";
    EXPECT_FALSE((*warned)["falling"]);
    const json* last = Tile(lines[3], static_cast<int>(tiles) - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE((*last)["warned"]) << "the last tile waits for its own timer";

    const json* sinking = Tile(lines[4], 0);
    ASSERT_NE(sinking, nullptr);
    EXPECT_TRUE((*sinking)["falling"]) << "16 s into play";
    EXPECT_LT((*sinking)["y"].get<double>(), (*warned)["y"].get<double>());

    EXPECT_EQ(Tile(lines[5], 0), nullptr) << "gone 21 s into play";
    EXPECT_LT(lines[5]["platforms"].size(), tiles);
    EXPECT_FALSE(lines[5]["match"]["dead"]);

    EXPECT_TRUE(lines[6]["match"]["gameWinBool"]);
    EXPECT_TRUE(lines[6]["ui"]["panels"]["ScorePanel"]);
}

} // namespace
