// tests/e2e/MatchFlowTest.cpp: a real arena through the scenario driver: routing, the countdown with the
// joined feed, play, steering, and a broken arena file sending the game back to the menu.
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

using nlohmann::json;

std::vector<json> Drive(const std::string& script, const test::TempDir& data,
                        std::vector<std::string> env = {}) {
    const auto run = test::RunScript(script, {"--seed", "5", "--data-dir", data.path().string()}, env);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return run.Lines();
}

TEST(MatchFlow, FreshArrivalOpensThePreMatchMenuAndPlayCountsDown) {
    test::TempDir data;
    const auto lines =
        Drive("frames 1\nload 1\nstate\nframes 1\nstate\npress preMatchPlayButton\nframes 1\nstate\n"
              "wait 1\nstate\nwait 1.2\nstate\nwait 1\nstate\n",
              data);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0]["scene"], 1);
    EXPECT_FALSE(lines[0]["ui"]["panels"]["preMatchPanel"]) << "the menu opens 0.01 s after start";
    EXPECT_TRUE(lines[1]["ui"]["panels"]["preMatchPanel"]);
    EXPECT_FALSE(lines[1]["match"]["playing"]);

    const json& counting = lines[2];
    EXPECT_FALSE(counting["ui"]["panels"]["preMatchPanel"]);
    EXPECT_TRUE(counting["ui"]["panels"]["timeCounterPanel"]);
    EXPECT_TRUE(counting["match"]["countBool"]);
    EXPECT_EQ(counting["ui"]["texts"]["timerText"], "3");
    EXPECT_EQ(counting["bots"].size(), 3u) << "one bot per spawn point of level 1";
    EXPECT_EQ(counting["prefs"]["playing"], 1) << "the camera follows from the countdown on";

    EXPECT_EQ(lines[3]["ui"]["texts"]["timerText"], "2");
    const std::string feed = lines[3]["ui"]["texts"]["nameText"];
    EXPECT_EQ(feed, "<color=red>Lobby Full!</color>") << "three bots and the player joined within 0.9 s";

    EXPECT_EQ(lines[4]["ui"]["texts"]["timerText"], "Go!");
    const json& playing = lines[5];
    EXPECT_TRUE(playing["match"]["playing"]);
    EXPECT_FALSE(playing["match"]["countBool"]);
    EXPECT_TRUE(playing["ui"]["panels"]["KillCounterTopPanel"]);
    EXPECT_FALSE(playing["ui"]["panels"]["timeCounterPanel"]);
    EXPECT_EQ(playing["ui"]["texts"]["KillText"], "0/3");
}

TEST(MatchFlow, TheFeedNamesEveryBotThenThePlayer) {
    test::TempDir data;
    std::string script = "frames 1\npref string playername Ada\nload 1\nframes 1\npress preMatchPlayButton\n";
    for (int i = 0; i < 14; ++i) {
        script += "frames 5\nstate\n";
    }
    const auto lines = Drive(script, data);
    std::vector<std::string> feed;
    for (const json& line : lines) {
        const std::string text = line["ui"]["texts"]["nameText"];
        if (feed.empty() || feed.back() != text) {
            feed.push_back(text);
        }
    }
    const std::regex bot(R"(^[123]/4 <color=yellow>[^<]+</color>  joined!$)");
    ASSERT_GE(feed.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::regex_match(feed[static_cast<size_t>(i)], bot)) << feed[static_cast<size_t>(i)];
        EXPECT_EQ(feed[static_cast<size_t>(i)].substr(0, 4), std::to_string(i + 1) + "/4 ");
    }
    EXPECT_EQ(feed[3], "4/4 <color=yellow>Ada</color>  joined!");
    EXPECT_EQ(feed[4], "<color=red>Lobby Full!</color>");
}

TEST(MatchFlow, ThePlayerRunsAlongItsFacingAndSteersWithTheStick) {
    test::TempDir data;
    const auto lines =
        Drive("frames 1\nload 1\nframes 1\npress preMatchPlayButton\nwait 3.2\nstate\nwait 1\nstate\n"
              "stick 1 0\nwait 1\nstate\n",
              data);
    ASSERT_EQ(lines.size(), 3u);
    const auto z = [](const json& line) { return line["player"]["position"][2].get<double>(); };
    const auto facingX = [](const json& line) { return line["player"]["forward"][0].get<double>(); };
    EXPECT_GT(z(lines[1]) - z(lines[0]), 4.0) << "a released stick keeps the fighter running straight ahead";
    EXPECT_NEAR(facingX(lines[1]), 0.0, 0.05) << "a released stick keeps the facing";
    // Bots' water pushes the fighter about, so the facing, not the path, shows the steering.
    EXPECT_GT(facingX(lines[2]), 0.95) << "holding the stick right turns it to face right";
}

TEST(MatchFlow, SurviveModeShowsTheClockAndRunsFaster) {
    test::TempDir data;
    const auto lines = Drive("pref int mode1Selected 0\npref int mode2Selected 1\nload 1\nframes 1\nstate\n"
                             "press preMatchPlayButton\nwait 3.2\nstate\n",
                             data);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["match"]["classicOrSurvive"], 2);
    EXPECT_EQ(lines[0]["ui"]["texts"]["timeText"], "2:00");
    const json& playing = lines[1];
    EXPECT_TRUE(playing["ui"]["panels"]["timePanel"]);
    EXPECT_FALSE(playing["ui"]["panels"]["killTextPanel"]);
    EXPECT_EQ(playing["ui"]["texts"]["timeText"], "01:59") << "two-digit minutes and seconds while it runs";
}

TEST(MatchFlow, ABrokenArenaFileIsNamedInTheLogAndTheMenuOpens) {
    test::TempDir assets;
    std::filesystem::copy(std::filesystem::path(SPRITZEL_SOURCE_DIR) / "assets", assets.path(),
                          std::filesystem::copy_options::recursive);
    {
        std::ifstream original(assets / "arenas/017.json");
        std::string text((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
        const size_t spawn = text.find("\"spawnPoints\": [\n") + 17;
        const size_t lineEnd = text.find('\n', spawn);
        text.replace(spawn, lineEnd - spawn, "    [1, 2],");
        std::ofstream(assets / "arenas/017.json", std::ios::trunc) << text;
    }
    test::TempDir data;
    const auto lines = Drive("load 17\nstate\n", data, {"SPRITZEL_ASSETS_DIR=" + assets.path().string()});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["scene"], 0);
    bool named = false;
    for (const json& line : lines[0]["log"]) {
        named |= line.get<std::string>() == "arena 017: field \"spawnPoints\"[0]: expected [x, y, z]";
    }
    EXPECT_TRUE(named) << lines[0]["log"].dump();
}

} // namespace
