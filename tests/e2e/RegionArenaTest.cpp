// tests/e2e/RegionArenaTest.cpp: the first shipped arena of regions through the real program, from the main
// menu to a win: the lobby spread over its regions, the last bot carried into the player's region, and the
// win card.
#include "support/Program.h"
#include "support/ShippedArenas.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr int kFirstRegionsLevel = 6;

int RegionOf(const json& bot) {
    return bot["components"]["RandomMovement1"]["regionID"].get<int>();
}

TEST(RegionArena, FromTheMenuToAWinWithTheLastBotCarriedToThePlayer) {
    const json arena = test::ShippedArenaFile(kFirstRegionsLevel);
    ASSERT_EQ(arena["family"], "regions");
    const json& start = arena["playerStart"];
    // Where each slot's region is: the regions hand out the slots in order.
    std::vector<int> regionOfSlot;
    for (size_t r = 0; r < arena["regions"].size(); ++r) {
        for (size_t k = 0; k < arena["regions"][r]["spawnPoints"].size(); ++k) {
            regionOfSlot.push_back(static_cast<int>(r));
        }
    }
    const int bots = static_cast<int>(regionOfSlot.size());
    // The last bot standing is one of another region than the player's.
    const int playerRegion = kFirstRegionsLevel % static_cast<int>(arena["regions"].size());
    int last = bots - 1;
    while (last >= 0 && regionOfSlot[static_cast<size_t>(last)] == playerRegion) {
        --last;
    }
    ASSERT_GE(last, 0);

    const std::string hold =
        "place player " + start[0].dump() + " " + start[1].dump() + " " + start[2].dump() + "\nwait 0.25\n";
    std::string script = "pref int levelClassic " + std::to_string(kFirstRegionsLevel) +
                         "\npref int mode1Selected 1\npref int mode2Selected 0\nframes 3\n"
                         "press mainMenuPlayButton\nwait 1\npress preMatchPlayButton\nwait 3.2\nstate\n";
    for (int slot = 0; slot < bots; ++slot) {
        if (slot != last) {
            script += "place bot:" + std::to_string(slot) + " 0 -40 0\nframes 1\n";
        }
    }
    // The knock-outs' freezes, then the carry; held at the start, the player stays in its region.
    for (int i = 0; i < 12; ++i) {
        script += hold;
    }
    script += "state\nplace bot:" + std::to_string(last) + " 0 -40 0\nwait 3\nstate\nquit\n";
    const auto run = test::RunScript(script, {"--seed", "7", "--data-dir", test::TempDir().path().string()});
    const auto lines = run.Lines();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_EQ(lines.size(), 3u);

    const json& playing = lines[0];
    ASSERT_EQ(playing["scene"], kFirstRegionsLevel);
    EXPECT_TRUE(playing["match"]["playing"]);
    ASSERT_EQ(playing["bots"].size(), static_cast<size_t>(bots));
    for (const json& bot : playing["bots"]) {
        EXPECT_EQ(RegionOf(bot), regionOfSlot[bot["slot"].get<size_t>()]) << bot["slot"];
    }
    EXPECT_EQ(playing["player"]["components"]["MoveSpinner1"]["regionID"], playerRegion);

    const json& carried = lines[1];
    EXPECT_EQ(carried["match"]["remainingBot"], 1);
    const json& lastBot = carried["bots"][static_cast<size_t>(last)];
    EXPECT_EQ(RegionOf(lastBot), playerRegion) << "carried into the player's region";
    bool logged = false;
    for (const json& line : carried["log"]) {
        logged = logged || line == "Last Mohican!! Go get him!";
    }
    EXPECT_TRUE(logged);

    EXPECT_TRUE(lines[2]["match"]["gameWinBool"]);
    // Every third level's win asks for a rating before its card.
    EXPECT_TRUE(lines[2]["ui"]["panels"]["RatePanel"]);
}

} // namespace
