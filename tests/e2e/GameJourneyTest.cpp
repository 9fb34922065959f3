// tests/e2e/GameJourneyTest.cpp: one player's journey through the real program, from the first run to a
// restarted survive match, with the saved progress checked at every step and read back by a second run.
#include "support/Program.h"
#include "support/ShippedArenas.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using nlohmann::json;

std::vector<json> Drive(const std::string& script, const test::TempDir& data) {
    const auto run = test::RunScript(script, {"--seed", "5", "--data-dir", data.path().string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return run.Lines();
}

// A script that remembers which state line each step prints, so the checks read as the journey does.
class Journey {
public:
    void Then(const std::string& lines) { mScript += lines; }
    size_t State() {
        mScript += "state\n";
        return mStates++;
    }
    const std::string& script() const { return mScript; }
    size_t states() const { return mStates; }

private:
    std::string mScript;
    size_t mStates = 0;
};

// A panel the scene does not have fails the check instead of reading as hidden.
bool Shown(json& state, const std::string& panel) {
    json& panels = state["ui"]["panels"];
    EXPECT_TRUE(panels.contains(panel)) << "no panel " << panel;
    return panels.value(panel, false);
}

bool ButtonShown(json& state, const std::string& button) {
    json& buttons = state["ui"]["buttons"];
    EXPECT_TRUE(buttons.contains(button)) << "no button " << button;
    return buttons.contains(button) && buttons[button].value("active", false);
}

TEST(GameJourney, FromTheFirstRunThroughAWinAndHomeToARestartedSurviveMatch) {
    test::TempDir data;
    Journey journey;
    journey.Then("frames 1\n");
    const size_t firstRun = journey.State();
    journey.Then("press mainMenuPlayButton\nframes 2\n");
    const size_t levelOne = journey.State();
    journey.Then("press preMatchPlayButton\nwait 3.2\n");
    const size_t fighting = journey.State();
    // The driver has no AI: every bot of the first level is pushed off the arena instead.
    const int lobby = test::ShippedLobby(1);
    std::string pushOff;
    for (int slot = 0; slot < lobby; ++slot) {
        pushOff += "place bot:" + std::to_string(slot) + " 0 -30 0\n";
    }
    journey.Then(pushOff + "wait 3.2\n");
    const size_t medal = journey.State();
    journey.Then("wait 4.5\n");
    const size_t winCard = journey.State();
    journey.Then("press scorePanelNextLevelButton\nframes 1\n");
    const size_t levelTwo = journey.State();
    journey.Then("press preMatchHomeButton\n");
    const size_t leaving = journey.State();
    journey.Then("frames 1\n");
    const size_t home = journey.State();
    journey.Then("press mainMenuModeButton\npress Mode2Button\n");
    const size_t choosing = journey.State();
    journey.Then("press CloseButton\nframes 1\n");
    const size_t surviveChosen = journey.State();
    journey.Then("press mainMenuPlayButton\nframes 2\n");
    const size_t surviveArena = journey.State();
    journey.Then("press preMatchPlayButton\nwait 3.2\n");
    const size_t surviving = journey.State();
    journey.Then("press gamePlayPauseButton\nframes 1\n");
    const size_t paused = journey.State();
    journey.Then("press pauseMenuRestartButton\nframes 1\n");
    const size_t restarted = journey.State();
    journey.Then("press adterIntContinueButton\nframes 2\n");
    const size_t countingAgain = journey.State();
    journey.Then("quit\n");

    std::vector<json> lines = Drive(journey.script(), data);
    ASSERT_EQ(lines.size(), journey.states()) << (lines.empty() ? json() : lines.back()).dump();

    // First run: the menu creates every first-run key.
    json& first = lines[firstRun];
    EXPECT_EQ(first["scene"], 0);
    json& fresh = first["prefs"];
    const std::string name = fresh["playername"].get<std::string>();
    EXPECT_TRUE(std::regex_match(name, std::regex("guest2[0-9]{3}"))) << name;
    EXPECT_EQ(fresh["levelClassic"], 1);
    EXPECT_EQ(fresh["levelSurvive"], 1);
    EXPECT_EQ(fresh["preMatchPlayerModel"], 19);
    EXPECT_EQ(fresh["mode1Selected"], 1);
    EXPECT_EQ(fresh["mode2Selected"], 0);
    EXPECT_EQ(fresh["homeButtonClicked"], 0);
    EXPECT_EQ(fresh["waterBoosterSelected"], 0);
    EXPECT_EQ(fresh["speedBoosterSelected"], 0);
    EXPECT_EQ(fresh["medal"], 0);
    EXPECT_EQ(fresh["degree"], -1);
    EXPECT_TRUE(Shown(first, "mainMenuPanel"));
    EXPECT_EQ(first["ui"]["texts"]["playerNameText"], name);
    EXPECT_EQ(first["ui"]["texts"]["rankText"], "Bronze") << "no rank earned yet, so no numeral";
    EXPECT_EQ(first["ui"]["texts"]["LevelText"], "LEVEL 1");

    // Play loads the saved classic level. It stores the name field's text, so a field that did not show
    // the stored name would blank the player's name here.
    json& arrival = lines[levelOne];
    EXPECT_EQ(arrival["scene"], 1);
    EXPECT_EQ(arrival["match"]["LEVEL"], 1);
    EXPECT_EQ(arrival["match"]["classicOrSurvive"], 1);
    EXPECT_TRUE(Shown(arrival, "preMatchPanel"));
    EXPECT_EQ(arrival["prefs"]["playername"], name);
    EXPECT_EQ(arrival["prefs"]["restart"], 0);
    EXPECT_EQ(arrival["prefs"]["nextLevel"], 0);
    EXPECT_EQ(arrival["ui"]["texts"]["NameText"], "<color=white>#1</color> " + name);

    json& play = lines[fighting];
    ASSERT_TRUE(play["match"]["playing"]) << "the countdown is over";
    EXPECT_EQ(play["prefs"]["playing"], 1);
    ASSERT_EQ(play["bots"].size(), static_cast<size_t>(lobby));
    // The player's water may already have reached some bots; their falls are the player's knock-outs.
    int credited = 0;
    for (int slot = 0; slot < lobby; ++slot) {
        credited += play["prefs"][std::to_string(slot)] == "player" ? 1 : 0;
    }

    // Win: the level counter moves on at once, the rank's first step plays over the win card.
    json& won = lines[medal];
    EXPECT_TRUE(won["match"]["gameWinBool"]);
    EXPECT_FALSE(won["match"]["playing"]);
    EXPECT_EQ(won["match"]["remainingBot"], 0);
    EXPECT_EQ(won["match"]["killCount"], credited);
    EXPECT_EQ(won["ui"]["texts"]["KillText"], std::to_string(lobby) + "/" + std::to_string(lobby));
    EXPECT_EQ(won["prefs"]["playing"], 0);
    EXPECT_EQ(won["prefs"]["levelClassic"], 2);
    EXPECT_EQ(won["prefs"]["levelSurvive"], 1) << "a classic win leaves survive's level alone";
    EXPECT_EQ(won["prefs"]["killCountForLeaderboard"], credited);
    EXPECT_EQ(won["prefs"]["killCountFor15KillBooster"], credited);
    EXPECT_EQ(won["prefs"]["medal"], 0);
    EXPECT_EQ(won["prefs"]["degree"], 0) << "level 1 is a medal level: Bronze I";
    EXPECT_TRUE(Shown(won, "MedalPanel0"));
    EXPECT_TRUE(Shown(won, "ScorePanel"));
    EXPECT_FALSE(Shown(won, "KillCounterTopPanel"));

    json& card = lines[winCard];
    EXPECT_FALSE(Shown(card, "MedalPanel0")) << "the medal animation closes after 4.5 s";
    EXPECT_TRUE(Shown(card, "ScorePanel"));
    EXPECT_TRUE(Shown(card, "levelClearedPanel"));
    EXPECT_TRUE(Shown(card, "KingPanel"));
    EXPECT_FALSE(Shown(card, "killedByPanel"));
    EXPECT_FALSE(Shown(card, "rankPanel"));
    EXPECT_TRUE(ButtonShown(card, "scorePanelNextLevelButton"));
    EXPECT_FALSE(ButtonShown(card, "scorePanelRestartGameButton"));
    EXPECT_EQ(card["ui"]["texts"]["killCountText"], std::to_string(credited));

    // Going on: the next scene, entered as a next level, opens the pre-match menu without delay.
    json& next = lines[levelTwo];
    EXPECT_EQ(next["scene"], 2);
    EXPECT_EQ(next["match"]["LEVEL"], 2);
    EXPECT_EQ(next["prefs"]["nextLevel"], 1);
    EXPECT_TRUE(Shown(next, "preMatchPanel"));
    EXPECT_FALSE(next["match"]["gameWinBool"]) << "a new scene starts a new match";

    EXPECT_EQ(lines[leaving]["prefs"]["homeButtonClicked"], 1);
    json& menu = lines[home];
    EXPECT_EQ(menu["scene"], 0);
    EXPECT_EQ(menu["prefs"]["homeButtonClicked"], 0) << "the menu takes the home mark once";
    EXPECT_EQ(menu["prefs"]["mode1Selected"], 1) << "back from a classic match, classic stays";
    EXPECT_EQ(menu["prefs"]["mode2Selected"], 0);
    EXPECT_EQ(menu["ui"]["texts"]["LevelText"], "LEVEL 2");
    EXPECT_EQ(menu["ui"]["texts"]["rankText"], "Bronze I");
    EXPECT_EQ(menu["ui"]["texts"]["playerNameText"], name);
    EXPECT_EQ(menu["prefs"]["preMatchPlayerModel"], 19) << "a match keeps the look the player had";

    json& modes = lines[choosing];
    EXPECT_TRUE(Shown(modes, "modePanel"));
    EXPECT_FALSE(Shown(modes, "mainMenuPanel"));
    EXPECT_EQ(modes["prefs"]["mode1Selected"], 0);
    EXPECT_EQ(modes["prefs"]["mode2Selected"], 1);
    json& chosen = lines[surviveChosen];
    EXPECT_FALSE(Shown(chosen, "modePanel"));
    EXPECT_TRUE(Shown(chosen, "mainMenuPanel"));
    EXPECT_EQ(chosen["ui"]["texts"]["LevelText"], "LEVEL 1") << "the menu shows the survive level now";

    json& survive = lines[surviveArena];
    EXPECT_EQ(survive["scene"], 1) << "the saved survive level";
    EXPECT_EQ(survive["match"]["classicOrSurvive"], 2);
    EXPECT_EQ(survive["match"]["LEVEL"], 1);
    EXPECT_TRUE(Shown(survive, "preMatchPanel"));
    EXPECT_EQ(survive["ui"]["texts"]["timeText"], "2:00");
    EXPECT_EQ(survive["prefs"]["levelClassic"], 2);

    json& clock = lines[surviving];
    EXPECT_TRUE(clock["match"]["playing"]);
    EXPECT_TRUE(Shown(clock, "timePanel"));
    EXPECT_FALSE(Shown(clock, "killTextPanel"));

    json& pause = lines[paused];
    EXPECT_TRUE(Shown(pause, "pausePanel"));
    EXPECT_FALSE(Shown(pause, "KillCounterTopPanel"));
    EXPECT_EQ(pause["timeScale"], 0);

    // Restart reloads the arena at normal speed behind the restart panel, in the same mode.
    json& again = lines[restarted];
    EXPECT_EQ(again["scene"], 1);
    EXPECT_EQ(again["timeScale"], 1);
    EXPECT_EQ(again["prefs"]["restart"], 1);
    EXPECT_TRUE(Shown(again, "afterIntAdPanel"));
    EXPECT_FALSE(Shown(again, "preMatchPanel"));
    EXPECT_FALSE(Shown(again, "pausePanel"));
    EXPECT_EQ(again["match"]["classicOrSurvive"], 2);
    EXPECT_FALSE(again["match"]["playing"]);

    // Its button starts the match at once, skipping the pre-match menu, and the routing marks are spent.
    json& counting = lines[countingAgain];
    EXPECT_TRUE(counting["match"]["countBool"]);
    EXPECT_TRUE(Shown(counting, "timeCounterPanel"));
    EXPECT_FALSE(Shown(counting, "afterIntAdPanel"));
    EXPECT_FALSE(Shown(counting, "preMatchPanel"));
    EXPECT_EQ(counting["bots"].size(), static_cast<size_t>(lobby))
        << "survive's first level is the same arena";
    EXPECT_EQ(counting["prefs"]["restart"], 0);
    EXPECT_EQ(counting["prefs"]["nextLevel"], 0);

    // A second run on the same data finds the progress as the first run left it.
    const std::vector<std::string> progress = {
        "levelClassic",       "levelSurvive", "playername", "mode1Selected",
        "mode2Selected",      "medal",        "degree",     "killCountForLeaderboard",
        "preMatchPlayerModel"};
    std::vector<json> rerun = Drive("state\nframes 1\nstate\n", data);
    ASSERT_EQ(rerun.size(), 2u);
    json& before = rerun[0]["prefs"];
    for (const std::string& key : progress) {
        EXPECT_EQ(before[key], counting["prefs"][key]) << key;
    }
    EXPECT_EQ(before["levelClassic"], 2);
    EXPECT_EQ(before["levelSurvive"], 1);
    EXPECT_EQ(before["playername"], name);
    EXPECT_EQ(before["mode2Selected"], 1);
    EXPECT_EQ(before["degree"], 0);
    // A launch is not a way back through the home button, so the menu opens in classic mode.
    json& relaunched = rerun[1];
    EXPECT_EQ(relaunched["scene"], 0);
    EXPECT_EQ(relaunched["prefs"]["mode1Selected"], 1);
    EXPECT_EQ(relaunched["prefs"]["levelClassic"], 2) << "the menu start keeps a saved level";
    EXPECT_EQ(relaunched["ui"]["texts"]["LevelText"], "LEVEL 2");
    EXPECT_EQ(relaunched["ui"]["texts"]["rankText"], "Bronze I");
    EXPECT_EQ(relaunched["ui"]["texts"]["playerNameText"], name);
}

} // namespace
