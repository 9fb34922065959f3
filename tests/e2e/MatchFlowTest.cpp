// tests/e2e/MatchFlowTest.cpp: a real arena through the scenario driver: routing, the countdown with the
// joined feed, play, steering, and a broken arena file sending the game back to the menu.
#include "support/Program.h"
#include "support/ShippedArenas.h"
#include "support/SmallArena.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The lobby's figures come from the first level's file, so the first level can grow without these tests.
constexpr int kFirstLevel = 1;
constexpr double kFeedStepSeconds = 0.18; // one name of the joined feed after the other

TEST(MatchFlow, FreshArrivalOpensThePreMatchMenuAndPlayCountsDown) {
    test::TempDir data;
    const size_t lobby = static_cast<size_t>(test::ShippedLobby(kFirstLevel));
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
    EXPECT_EQ(counting["bots"].size(), lobby) << "one bot per spawn point";
    EXPECT_EQ(counting["prefs"]["playing"], 1) << "the camera follows from the countdown on";

    EXPECT_EQ(lines[3]["ui"]["texts"]["timerText"], "2");
    EXPECT_EQ(lines[4]["ui"]["texts"]["timerText"], "Go!");
    ASSERT_LT(static_cast<double>(lobby + 2) * kFeedStepSeconds, 2.2)
        << "a lobby this big is not full by Go!";
    const std::string feed = lines[4]["ui"]["texts"]["nameText"];
    EXPECT_EQ(feed, "<color=red>Lobby Full!</color>") << "every bot and the player joined before Go!";

    const json& playing = lines[5];
    EXPECT_TRUE(playing["match"]["playing"]);
    EXPECT_FALSE(playing["match"]["countBool"]);
    EXPECT_TRUE(playing["ui"]["panels"]["KillCounterTopPanel"]);
    EXPECT_FALSE(playing["ui"]["panels"]["timeCounterPanel"]);
    EXPECT_EQ(playing["ui"]["texts"]["KillText"], "0/" + std::to_string(lobby));
}

TEST(MatchFlow, TheFeedNamesEveryBotThenThePlayer) {
    test::TempDir data;
    const int lobby = test::ShippedLobby(kFirstLevel);
    std::string script = "frames 1\npref string playername Ada\nload 1\nframes 1\npress preMatchPlayButton\n";
    // A state every 5 frames, until a little after every bot, the player and "Lobby Full!" had their turn.
    const int states = static_cast<int>(std::ceil((lobby + 2) * kFeedStepSeconds * 60.0 / 5.0)) + 2;
    for (int i = 0; i < states; ++i) {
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
    const std::string everyone = "/" + std::to_string(lobby + 1) + " ";
    const std::regex bot("^[0-9]+" + everyone + "<color=yellow>[^<]+</color>  joined!$");
    const size_t player = static_cast<size_t>(lobby);
    ASSERT_GE(feed.size(), player + 2);
    for (size_t i = 0; i < player; ++i) {
        SCOPED_TRACE("bot " + std::to_string(i));
        EXPECT_TRUE(std::regex_match(feed[i], bot)) << feed[i];
        EXPECT_EQ(feed[i].substr(0, feed[i].find(' ') + 1), std::to_string(i + 1) + everyone);
    }
    EXPECT_EQ(feed[player], std::to_string(lobby + 1) + everyone + "<color=yellow>Ada</color>  joined!");
    EXPECT_EQ(feed[player + 1], "<color=red>Lobby Full!</color>");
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

// The player's water pushes a bot placed right in front of it, on the line its stream flies (right of the
// centre), 12 units from the edge, off it; the player starts far enough back not to run off the edge itself.
// On a small floor with a small lobby, so that the bot is over the edge before it walks out of the stream
// and no other bot's water comes between.
TEST(MatchFlow, PushingABotOffCreditsThePlayerGrowsItAndFreezesPlay) {
    test::TempDir data;
    const test::SmallArena arena(30.0, 3);
    std::string script = "frames 1\nload 1\nframes 1\npress preMatchPlayButton\nwait 3.1\nplace player 0 3 " +
                         std::to_string(arena.size() - 24.0) + "\nplace bot:0 2 3 " +
                         std::to_string(arena.size() - 12.0) + "\n";
    for (int i = 0; i < 24; ++i) {
        script += "wait 0.25\nstate\n";
    }
    const auto lines = Drive(script, data, {arena.Env()});
    const auto knockedOut = std::find_if(lines.begin(), lines.end(),
                                         [](const json& line) { return line["match"]["killCount"] == 1; });
    ASSERT_NE(knockedOut, lines.end()) << "the bot never fell";
    EXPECT_EQ((*knockedOut)["prefs"]["0"], "player") << "the player hit it last";
    EXPECT_FALSE((*knockedOut)["match"]["playing"]) << "the kill freeze";
    EXPECT_EQ((*knockedOut)["match"]["remainingBot"], 2);
    ASSERT_GE(lines.end() - knockedOut, 8) << "the script ends before the freeze is over";
    const json& after = *(knockedOut + 7);
    EXPECT_TRUE(after["match"]["playing"]) << "play resumes after 1.5 s";
    EXPECT_NEAR(after["player"]["localScale"][0].get<double>(), 3.5, 1e-3) << "a bot without kills adds 0.5";
    EXPECT_NEAR(after["player"]["mass"].get<double>(), 2.3, 1e-3);
    EXPECT_NEAR(after["match"]["firstPower"].get<double>(), 800.0, 1e-3) << "the start values stay";
}

// The second chance through the rewarded clip: the offer stands still while it plays, Continue revives the
// player with a new countdown, and the next fall ends the match without a second offer.
TEST(MatchFlow, ARewardedClipRevivesThePlayerOnce) {
    test::TempDir data;
    const auto lines = Drive("frames 1\nload 1\nframes 1\npress preMatchPlayButton\nwait 3.1\n"
                             "place player 0 -30 0\nwait 1\nstate\n"
                             "press secondChanceButton\nwait 1\nstate\nwait 2.5\nstate\n"
                             "press secondChanceContinueButton\nframes 1\nstate\nwait 3.2\nstate\n"
                             "place player 0 -30 0\nwait 1.2\nstate\n",
                             data);
    ASSERT_EQ(lines.size(), 6u);
    const json& offer = lines[0];
    EXPECT_TRUE(offer["match"]["dead"]);
    EXPECT_TRUE(offer["ui"]["panels"]["secondChancePanel"]);

    const json& watching = lines[1];
    EXPECT_TRUE(watching["ui"]["panels"].value("rewardedClip", false));
    const double timerWhileWatching = watching["match"]["secondChanceTimer"];
    EXPECT_DOUBLE_EQ(lines[2]["match"]["secondChanceTimer"].get<double>(), 5.0)
        << "reset once the clip completes";
    EXPECT_GT(timerWhileWatching, 4.0) << "the offer's time stands still while the clip plays";
    EXPECT_FALSE(lines[2]["ui"]["panels"].value("rewardedClip", false));
    EXPECT_TRUE(lines[2]["ui"]["buttons"]["secondChanceContinueButton"]["active"]);

    const json& revived = lines[3];
    EXPECT_FALSE(revived["match"]["dead"]);
    EXPECT_TRUE(revived["player"]["active"]);
    EXPECT_TRUE(revived["match"]["countBool"]) << "a new countdown";
    EXPECT_FALSE(revived["ui"]["panels"]["secondChancePanel"]);
    EXPECT_TRUE(lines[4]["match"]["playing"]);

    const json& lost = lines[5];
    EXPECT_TRUE(lost["match"]["dead"]);
    EXPECT_FALSE(lost["ui"]["panels"]["secondChancePanel"]) << "no second offer";
    EXPECT_TRUE(lost["ui"]["panels"]["ScorePanel"]);
    EXPECT_TRUE(lost["ui"]["panels"]["killedByPanel"]);
    // The lose menu names the bot that hit the player last, or the player.
    std::string killer = "Yourself";
    if (lost["prefs"].contains("player")) {
        const int slot = std::stoi(lost["prefs"]["player"].get<std::string>());
        killer = lost["bots"][static_cast<size_t>(slot)]["components"]["BulletSpawner"]["botName"];
    }
    EXPECT_EQ(lost["ui"]["texts"]["killedByText"], killer);
}

double Distance(const json& a, const json& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = a[i].get<double>() - b[i].get<double>();
        sum += d * d;
    }
    return std::sqrt(sum);
}

// Down at 4 s, the clip, Continue: whatever happened while the player was down (here a bot the player had
// hit last falls as the player does, booked to the player with its kill freeze), the revival's "Go!" brings
// the whole lobby back.
TEST(MatchFlow, TheRevivalsGoSetsTheWholeLobbyGoing) {
    const std::string script =
        "frames 1\npress mainMenuPlayButton\nframes 2\npress preMatchPlayButton\nwait 4\n"
        "pref string 0 player\nplace bot:0 60 -3 0\nplace player 0 -30 0\nwait 1\npress secondChanceButton\n"
        "wait 3.5\nstate\npress secondChanceContinueButton\nwait 3.05\nstate\nwait 1\nstate\n";
    for (const int seed : {12, 19, 31, 35}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        test::TempDir data;
        const auto run =
            test::RunScript(script, {"--seed", std::to_string(seed), "--data-dir", data.path().string()});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const auto lines = run.Lines();
        ASSERT_EQ(lines.size(), 3u);
        const json& down = lines[0];
        EXPECT_TRUE(down["match"]["dead"]);
        EXPECT_FALSE(down["match"]["playing"]) << "a player who is down is not in play";
        EXPECT_EQ(down["match"]["killCount"], 1) << "the bot's fall is booked while the player is down";

        const json& go = lines[1];
        const json& later = lines[2];
        ASSERT_TRUE(go["match"]["playing"]);
        for (size_t i = 0; i < go["bots"].size(); ++i) {
            if (!go["bots"][i]["active"] || !later["bots"][i]["active"]) {
                continue;
            }
            SCOPED_TRACE("bot " + std::to_string(i));
            // A bot pressed against another fighter crawls, as contact has it do.
            const auto crawls = [&](const json& state) {
                return state["bots"][i]["components"]["RandomMovement"]["speed"].get<double>() < 1.0;
            };
            if (!crawls(go) && !crawls(later)) {
                EXPECT_GT(Distance(go["bots"][i]["position"], later["bots"][i]["position"]), 1.0)
                    << "it moves";
            }
            EXPECT_GT(Distance(go["bots"][i]["plate"]["position"], later["bots"][i]["plate"]["position"]),
                      1.0)
                << "its plate follows it";
        }
        // The player runs, unless it stood up pressed against a bot and crawls, as contact has it do.
        const bool pressed = go["player"]["components"]["MoveSpinner"]["collisionWithBot"] ||
                             later["player"]["components"]["MoveSpinner"]["collisionWithBot"];
        if (!pressed) {
            EXPECT_GT(Distance(go["player"]["position"], later["player"]["position"]), 2.0)
                << "the player runs";
        }
        const double cap = later["player"]["components"]["MoveSpinner"]["maxSpeed"];
        for (const json* state : {&go, &later}) {
            EXPECT_LT(Distance((*state)["player"]["velocity"], json::array({0, 0, 0})), 2.0 * cap)
                << "the velocity cap holds";
        }
    }
}

// Every fighter's plate shows that fighter: texts under "ui" are keyed by object name, and every plate's
// name text has the same one.
TEST(MatchFlow, EachPlateShowsItsOwnFightersNameAndFlag) {
    test::TempDir data;
    const auto lines =
        Drive("frames 1\npref string playername Ada\nload 1\nframes 1\npress preMatchPlayButton\n"
              "wait 3.2\nstate\n",
              data);
    ASSERT_EQ(lines.size(), 1u);
    const json& state = lines[0];
    EXPECT_EQ(state["player"]["plate"]["name"], "Ada");
    EXPECT_TRUE(state["player"]["plate"]["active"]);
    ASSERT_EQ(state["bots"].size(), static_cast<size_t>(test::ShippedLobby(kFirstLevel)));
    std::vector<std::string> shown;
    for (const json& bot : state["bots"]) {
        const json& gun = bot["components"]["BulletSpawner"];
        EXPECT_EQ(bot["plate"]["name"], gun["botName"]);
        EXPECT_EQ(bot["plate"]["flag"], gun["flag"]);
        EXPECT_FALSE(gun["flag"].get<std::string>().empty()) << "every bot plays under a country's flag";
        shown.push_back(bot["plate"]["position"].dump());
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::unique(shown.begin(), shown.end()), shown.end())
        << "each plate stands over its own fighter";
}

// A damaged saved level (0, negative, a text) plays level 1: the menu's Play once loaded the menu itself
// as the arena, over and over.
TEST(MatchFlow, ADamagedSavedLevelPlaysLevelOne) {
    for (const char* stored :
         {"pref int levelClassic 0", "pref int levelClassic -7", "pref string levelClassic ten"}) {
        SCOPED_TRACE(stored);
        test::TempDir data;
        const auto lines = Drive(
            std::string(stored) + "\nload 0\nframes 1\npress mainMenuPlayButton\nframes 2\nstate\n", data);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["scene"], 1);
        EXPECT_EQ(lines[0]["prefs"]["levelClassic"], 1) << "the store is mended too";
    }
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
