// tests/services/ServicesDemoTest.cpp: the services as the program installs them, driven through scene 997's
// buttons: the clip earns a reward, the scores and events outlive the run, and services.json switches.
#include "content/ServicesDemo.h"

#include "engine/offline/offline_game_services.h"
#include "engine/offline/offline_services.h"
#include "engine/ui.h"

#include "app/Game.h"
#include "services/ServiceSettings.h"
#include "services/ServiceTestKit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Runs the whole game headlessly in the services demo scene, on a data directory that the caller
// owns, so two DemoRuns on one directory act as two launches of the program. The constructor steps
// two frames before a test looks at anything. Presses go through the UI system and are followed by
// one frame. The tests then judge the services from the outside: by label texts, leaderboard rows,
// captured log lines and the event file on disk.
struct DemoRun {
    explicit DemoRun(const std::filesystem::path& dataDir) {
        CommandLine options;
        options.dataDir = dataDir;
        options.seed = 3;
        game = std::make_unique<Game>(options, content::kServicesDemoScene);
        Frames(2);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            game->Frame(Game::kHeadlessFrameSeconds);
        }
    }
    // ASSERT_EQ returns from this helper only: a failed press is reported and skips the frame, but
    // the calling test carries on.
    void Press(const char* name) {
        ASSERT_EQ(game->runtime().Get<engine::UiSystem>().PressButton(name), engine::PressResult::Clicked)
            << name;
        Frames(1);
    }
    std::string Text(const char* name) {
        engine::GameObject* object = game->runtime().scene.Find(name);
        return object ? object->GetComponent<engine::Text>()->text : std::string("(missing)");
    }
    std::vector<engine::LeaderboardRow> Rows() {
        // The cast is to a reference, so a provider of another type throws std::bad_cast instead
        // of giving a null pointer.
        return dynamic_cast<engine::offline::OfflineGameServices&>(
                   game->runtime().Get<engine::Services>().gameServices())
            .Rows();
    }
    std::unique_ptr<Game> game;
};

TEST(ServicesDemo, TheProgramsServicesWorkThroughTheScenesButtonsAndKeepTheirResults) {
    test::TempDir dir;
    // Made before the game, because the login line is written while DemoRun is being constructed.
    test::LogCapture log;
    {
        // The inner scope destroys this game before the second one opens the same directory.
        DemoRun run(dir.path());
        EXPECT_TRUE(log.Has("Login Sucess"));
        run.Press("watchVideoButton");
        EXPECT_EQ(run.Text("videoStatusText"), "Playing...");
        EXPECT_NE(run.game->runtime().scene.Find("rewardedCountdown"), nullptr)
            << "the game's look draws the clip";
        run.Frames(185);
        EXPECT_EQ(run.Text("videoStatusText"), "Rewards earned: 1");
        run.Press("knockOutButton");
        run.Press("knockOutButton");
        run.Press("winLevelButton");
        // One score update for each of the three presses above: two knock-outs and one won level.
        EXPECT_EQ(log.Count("Update Score Success"), 3);
        run.Press("star2");
        run.Press("submitButton");
        EXPECT_EQ(
            log.With("url opener: no display to open the mailto link on: mailto:support@quillfen.com").size(),
            1u);
    }
    DemoRun next(dir.path());
    const auto rows = next.Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The second run pressed nothing, so 2 knock-outs and 1 win can only come from what the first
    // run stored.
    EXPECT_EQ(rows[0].bestScore, 2);
    EXPECT_EQ(rows[1].bestScore, 1);
    // The second game is still running, so its events are flushed before the file is read.
    next.game->runtime().Get<engine::Services>().Flush();
    std::vector<std::string> events;
    for (const auto& line : test::ReadJsonLines(dir / engine::offline::kEventLogFileName)) {
        events.push_back(line["source"].get<std::string>() + " " + line["event"].get<std::string>());
    }
    // Two sessionStarted entries, one per run, with the first run's events kept between them: the
    // second launch adds to the file and does not replace it.
    EXPECT_EQ(events, (std::vector<std::string>{"analytics sessionStarted", "attribution q7k2mx",
                                                "analytics rated", "analytics sessionStarted"}));
}

TEST(ServicesDemo, ThePlayerWithNoVideoAvailableSeesSoAndTheButtonDoesNothing) {
    test::TempDir dir;
    // Written before DemoRun is made, since the switch has to be in place when the game starts.
    test::WriteFile(dir / ServiceSettings::kFileName, R"({"switches": {"ads": "unavailable"}})");
    test::LogCapture log;
    DemoRun run(dir.path());
    EXPECT_EQ(run.Text("videoStatusText"), "<color=red>No video available</color>");
    run.Press("watchVideoButton");
    // Longer than the 185 frames after which the other test sees its reward, so a clip that had
    // started would have shown itself.
    run.Frames(200);
    EXPECT_EQ(run.game->runtime().scene.Find(engine::offline::OfflineAds::kCanvasName), nullptr);
    EXPECT_TRUE(log.With("AdManager: ").empty());
    // Puts default settings back, so that the unavailable ads do not carry over into later tests
    // of the same process.
    ServiceSettings::Use(ServiceSettings{});
}

} // namespace
