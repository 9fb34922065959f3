// tests/e2e/AutopilotTest.cpp: the autopilot as it plays through the real program.
#include "support/Program.h"
#include "support/SmallArena.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using nlohmann::json;

// The angle from the bearing of `to` to the facing `forward`, in degrees, counter-clockwise seen from above
// (x to the right, z up the screen): positive is to the left.
double TurnedLeftOf(const json& forward, double toX, double toZ) {
    const double facing = std::atan2(-forward[0].get<double>(), forward[2].get<double>());
    const double bearing = std::atan2(-toX, toZ);
    return (facing - bearing) * 180.0 / 3.14159265358979;
}

// A lone bot straight ahead of the player, the other two far off on a small floor with a lobby of three: a
// perfect autopilot turns a little left of it, since the water leaves from the fighter's right and flies
// straight ahead, and its stream lands.
TEST(Autopilot, TurnsItsStreamOntoTheBotAhead) {
    test::TempDir data;
    const test::SmallArena arena(30.0, 3);
    const auto run = test::RunScript("frames 1\nload 1\nframes 1\npress preMatchPlayButton\nwait 3.05\n"
                                     "place bot:1 -24 3 -18\nplace bot:2 24 3 -18\nplace player 0 3 0\n"
                                     "place bot:0 0 3 12\nwait 0.5\nstate\nquit\n",
                                     {"--seed", "5", "--data-dir", data.path().string(), "--autopilot", "1"},
                                     {arena.Env()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const json& state = lines[0];
    const json& player = state["player"]["position"];
    const json& bot = state["bots"][0]["position"];
    const double toX = bot[0].get<double>() - player[0].get<double>();
    const double toZ = bot[2].get<double>() - player[2].get<double>();
    const double distance = std::hypot(toX, toZ);
    // The stream runs about 0.64 of the fighter's size (3) to the right of its facing.
    const double expected = std::asin(0.64 * 3.0 / distance) * 180.0 / 3.14159265358979;
    EXPECT_NEAR(TurnedLeftOf(state["player"]["forward"], toX, toZ), expected, 4.0);
    EXPECT_EQ(state["prefs"]["0"], "player") << "its water hit the bot";
    EXPECT_GT(distance, 14.0) << "and pushed it back";
}

// A lock as the autopilot met it on the platforms arenas: a player grown to twice a fresh bot's size (six
// knock-outs of fresh bots booked to it), and the last bot, which hunts it on its path-finding legs, pressed
// against it. Touching, the player crawls and the bot keeps walking into it, so the contact ends only when
// the player's water reaches the bot; it did not while the player's muzzle lay beyond the bot's far side.
TEST(Autopilot, AGrownPlayerShakesOffAFreshBotPressedAgainstIt) {
    constexpr int kLevel = 4; // the first platforms arena: seven fresh bots
    constexpr int kLobby = 7;
    std::string script = "pref int levelClassic " + std::to_string(kLevel) + "\nload " +
                         std::to_string(kLevel) + "\nframes 2\npress preMatchPlayButton\nwait 3.2\n";
    for (int slot = 0; slot + 1 < kLobby; ++slot) {
        const std::string bot = std::to_string(slot);
        script += "pref string " + bot + " player\nplace bot:" + bot + " 90 -3 0\nwait 2\n";
    }
    // Nearer than touching at any collider width the fighters may have: the bodies meet at once.
    script += "place player 0 3 0\nplace bot:6 0 3 7\nframes 2\nstate\n";
    for (int i = 0; i < 24; ++i) {
        script += "wait 0.25\nstate\n";
    }
    for (const int seed : {1, 2, 3}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        test::TempDir data;
        const auto run = test::RunScript(script + "quit\n", {"--seed", std::to_string(seed), "--data-dir",
                                                             data.path().string(), "--autopilot", "medium"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto lines = run.Lines();
        ASSERT_EQ(lines.size(), 25u);
        const auto pressed = [](const json& state) {
            return state["match"]["playing"] &&
                   state["player"]["components"]["MoveSpinner2"]["collisionWithBot"];
        };
        EXPECT_NEAR(lines[0]["player"]["localScale"][0].get<double>(), 6.0, 1e-3) << "six fresh bots' growth";
        ASSERT_TRUE(pressed(lines[0])) << "the bodies meet";
        double touching = 0.0;
        double longest = 0.0;
        for (size_t i = 1; i < lines.size(); ++i) {
            touching = pressed(lines[i]) ? touching + 0.25 : 0.0;
            longest = std::max(longest, touching);
        }
        EXPECT_LT(longest, 3.0) << "a lock";
    }
}

} // namespace
