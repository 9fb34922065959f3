// tests/engine/UiScenarioTest.cpp: the scenario driver's press and the state report's "ui" section, on the
// demo scene, in process.
#include "app/Game.h"
#include "app/ScenarioDriver.h"
#include "content/DemoScene.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Feeds short scripts to the scenario driver on the demo scene and checks its exit status and the
// JSON it prints. Each run builds a headless game, captures the output in memory and parses it
// line by line into this struct, which the tests then inspect.
struct DriverRun {
    int status = 0;
    std::vector<nlohmann::json> lines;
};

DriverRun Drive(const std::string& script) {
    // The directory is declared before the game and so is removed only after the game has been
    // destroyed.
    test::TempDir data;
    CommandLine options;
    options.headless = true;
    options.seed = 3;
    options.dataDir = data.path();
    Game game(options, content::kDemoScene);
    std::ostringstream out;
    ScenarioDriver driver(game, out);
    std::istringstream in(script);
    DriverRun run;
    run.status = driver.Run(in);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // Every output line must be JSON on its own. Anything else makes parse throw, which fails
        // the test.
        run.lines.push_back(nlohmann::json::parse(line));
    }
    return run;
}

TEST(UiScenario, PressClicksThroughTheUiAndStateListsIt) {
    // Both presses come without a frame between them and must still count as two clicks. Each
    // state command prints one line, which gives a before and an after.
    const DriverRun run = Drive("frames 2\nstate\npress PlayButton\npress PlayButton\nframes 1\nstate\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 2u);
    const auto& before = run.lines[0]["ui"];
    EXPECT_EQ(before["texts"]["ClickCountText"], "Tap PLAY");
    EXPECT_EQ(before["texts"]["nameText"], "9/10 <color=yellow>Sir Splashalot</color>  joined!");
    EXPECT_EQ(before["panels"]["DemoPanel"], true);
    EXPECT_EQ(before["panels"]["IndicatorPanel"], true);
    EXPECT_EQ(before["buttons"]["PlayButton"]["active"], true);
    EXPECT_EQ(before["buttons"]["PlayButton"]["interactable"], true);
    EXPECT_EQ(before["buttons"]["LockedButton"]["interactable"], false);
    EXPECT_EQ(before["images"]["secondChanceTimerImage"]["enabled"], true);
    const double fill = before["images"]["secondChanceTimerImage"]["fillAmount"].get<double>();
    EXPECT_GT(fill, 0.0);
    EXPECT_LT(fill, 1.0);
    const auto& after = run.lines[1]["ui"];
    EXPECT_EQ(after["texts"]["ClickCountText"], "Clicks: <color=yellow>2</color>");
    EXPECT_EQ(after["texts"]["playerNameText"], "guest2417"); // the field shows its text
}

TEST(UiScenario, PressOnALockedOrMissingButtonIsABadLine) {
    struct Case {
        const char* press;
        const char* errorPart;
    };
    // DemoPanel does exist in the scene, but as a panel, so press must look among buttons only.
    for (const Case c :
         {Case{"press LockedButton", "not interactable"}, Case{"press NoSuchButton", "no button named"},
          Case{"press DemoPanel", "no button named"}}) {
        SCOPED_TRACE(c.press);
        const DriverRun run = Drive(std::string("frames 1\n") + c.press + "\nstate\n");
        EXPECT_EQ(run.status, ScenarioDriver::kBadLineStatus);
        ASSERT_EQ(run.lines.size(), 1u);
        EXPECT_EQ(run.lines[0]["line"], 2);
        EXPECT_NE(run.lines[0]["error"].get<std::string>().find(c.errorPart), std::string::npos)
            << run.lines[0]["error"];
    }
}

} // namespace
