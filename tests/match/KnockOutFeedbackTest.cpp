// tests/match/KnockOutFeedbackTest.cpp: what a player feels of a knock-out, of madness and of a fall, in a
// real arena: the pop and the kill feed, the shake, madness's banner, aura and ring, and the hard drop.
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/routine.h"
#include "engine/ui.h"

#include "combat/BulletSpawner.h"
#include "match/GameManager.h"
#include "screens/UIManager.h"
#include "support/MatchFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using engine::PlayerPrefs;
using test::MatchFixture;

// Returns the first object of that name the walk meets, or null. The walk goes on to the end, so
// the check on found is what keeps a later namesake from replacing it.
const engine::GameObject* Named(MatchFixture& f, const std::string& name) {
    const engine::GameObject* found = nullptr;
    f.scene().ForEachObject([&](const engine::GameObject& object) {
        if (!found && object.name == name) {
            found = &object;
        }
    });
    return found;
}

// A missing object reads the same as a hidden one, so a false here does not prove that the object
// exists.
bool Shown(MatchFixture& f, const std::string& name) {
    const engine::GameObject* object = Named(f, name);
    return object && object->activeInHierarchy();
}

std::string NameOf(MatchFixture& f, int slot) {
    return f.bot(slot).GetComponent<BulletSpawner>()->botName;
}

// Just off the floor under the player, where the camera sees it go.
void DropInSight(MatchFixture& f, int slot) {
    // Takes the player's x and z at the moment of the call, so call it right before the frames
    // that should see the fall.
    const glm::vec3 player = f.player().transform().position();
    f.bot(slot).transform().SetPosition({player.x, -4.0f, player.z});
}

// Notes the main camera's viewport each frame from a timed routine, where the match's scans run and ask
// the camera what is on screen.
class ViewportWatch final : public engine::Component {
public:
    int shakenFrames = 0;
    // Counts every frame in which a camera was found. Without it, zero shaken frames could just
    // mean that the routine never ran.
    int frames = 0;

protected:
    void Start() override { StartCoroutine(Watch()); }

private:
    // Never ends by itself; it resumes once a frame and looks up the main camera anew each time.
    // The viewport at rest is the whole window, so any other value counts as shaken.
    engine::Routine Watch() {
        while (true) {
            if (const engine::Camera* camera = engine::Camera::main(scene())) {
                ++frames;
                if (camera->rect != glm::vec4(0.0f, 0.0f, 1.0f, 1.0f)) {
                    ++shakenFrames;
                }
            }
            co_await engine::NextFrame();
        }
    }
};

// Each test starts in a running match with four bots, slots 0 to 3. The assertion in SetUp keeps a
// test body from running when play did not start.
class Feedback : public ::testing::Test {
protected:
    void SetUp() override {
        f.Open();
        f.StartPlaying();
        ASSERT_TRUE(f.match().playing);
    }
    MatchFixture f{4};
};

TEST(KnockOutFeed, SaysWhoKnockedOutWhom) {
    struct Case {
        // Stored under the victim's slot number: "player", the slot of a bot, or a value that
        // credits nobody, such as an empty string or "333".
        const char* credit;
        int killer; // the slot credited, -1 for the player, -2 for nobody
    };
    for (const Case c : {Case{"player", -1}, Case{"0", 0}, Case{"", -2}, Case{"333", -2}}) {
        SCOPED_TRACE(c.credit);
        // Every case gets a match of its own, so no feed line or fallen bot carries over from the
        // one before.
        MatchFixture g(4);
        g.Open();
        g.StartPlaying();
        EXPECT_FALSE(Shown(g, "KnockOutFeedPanel")) << "nothing to say before a knock-out";
        // Written before the drop, since the credit has to be in place when the fall is handled.
        PlayerPrefs::SetString("3", c.credit);
        g.Drop(3);
        g.Frames(1);
        const std::string victim = NameOf(g, 3);
        ASSERT_FALSE(victim.empty());
        // Only the player's own line colours the victim's name; a bot's line and an uncredited
        // fall are plain text.
        const std::string expected = c.killer == -1  ? "You knocked out <color=yellow>" + victim + "</color>"
                                     : c.killer >= 0 ? NameOf(g, c.killer) + " knocked out " + victim
                                                     : victim + " fell off";
        EXPECT_EQ(g.TextOf("knockOutFeedText"), expected);
        EXPECT_TRUE(Shown(g, "KnockOutFeedPanel"));
        g.Seconds(KnockOutFeed::kFeedSeconds + 0.1f);
        // Play goes on meanwhile, and a later knock-out may rightly hold the feed up with its own line.
        if (g.TextOf("knockOutFeedText") == expected) {
            EXPECT_FALSE(Shown(g, "KnockOutFeedPanel")) << "the line steps aside";
        }
    }
}

TEST_F(Feedback, ThePlayersKnockOutPopsOverTheFallAndShakesTheView) {
    engine::Camera& camera = *engine::Camera::main(f.scene());
    // Taken before the drop, because a moment later the camera already holds the shaken viewport.
    const glm::vec4 rest = camera.rect;
    PlayerPrefs::SetString("1", "player");
    DropInSight(f, 1);
    f.Frames(2);
    ASSERT_TRUE(f.bot(1).GetComponent<BulletSpawner>()->dead) << f.bot(1).transform().position().y;
    EXPECT_EQ(f.TextOf("KnockOutPop"), "KO\n" + NameOf(f, 1));
    EXPECT_TRUE(Shown(f, "KnockOutPop"));
    EXPECT_TRUE(Shown(f, "KnockOutSplash"));
    EXPECT_NE(camera.rect, rest) << "the view shakes";
    // The shake only ever draws the view larger than the window, so no edge shows through.
    EXPECT_LE(camera.rect.x, rest.x);
    // The viewport is x, y, width, height, so x + z is the right edge and y + w the top. At rest
    // these are 0 and 1; a shaken view has to start at or below the first and end at or above the
    // second.
    EXPECT_LE(camera.rect.y, rest.y);
    EXPECT_GE(camera.rect.x + camera.rect.z, rest.x + rest.z);
    EXPECT_GE(camera.rect.y + camera.rect.w, rest.y + rest.w);
    f.Seconds(KnockOutFeed::kShakeSeconds + 0.05f);
    EXPECT_EQ(camera.rect, rest) << "and comes to rest";
    // Counted on top of the shake's time, so the pop's full duration has surely passed by now.
    f.Seconds(KnockOutFeed::kPopSeconds);
    EXPECT_FALSE(Shown(f, "KnockOutPop"));
    EXPECT_FALSE(Shown(f, "KnockOutSplash"));
}

TEST_F(Feedback, TheShakeIsOnlyDrawnAndNeverSeenByTheMatchsScans) {
    // Added before the drop, so the watch is already running when the shake begins.
    auto& watch = f.player().AddComponent<ViewportWatch>();
    PlayerPrefs::SetString("1", "player");
    DropInSight(f, 1);
    f.Frames(3);
    // Read between frames the viewport is shaken, while the routine must find it at rest. So the
    // shake has to go on after the routines have run and come off before they run again.
    ASSERT_NE(engine::Camera::main(f.scene())->rect, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f)) << "drawn shaken";
    f.Seconds(KnockOutFeed::kShakeSeconds);
    EXPECT_GT(watch.frames, 10);
    EXPECT_EQ(watch.shakenFrames, 0);
}

TEST_F(Feedback, ABotsKnockOutPopsWithoutShakingTheView) {
    engine::Camera& camera = *engine::Camera::main(f.scene());
    const glm::vec4 rest = camera.rect;
    // Credits bot 0. The pop appears for any knock-out, but the shake is kept for the player's
    // own.
    PlayerPrefs::SetString("2", "0");
    DropInSight(f, 2);
    f.Frames(2);
    EXPECT_TRUE(Shown(f, "KnockOutPop"));
    EXPECT_EQ(f.TextOf("KnockOutPop"), "KO\n" + NameOf(f, 2));
    EXPECT_EQ(camera.rect, rest);
}

// Wherever the fighter goes down, the pop's name is read whole: it never runs off the screen's edge.
TEST_F(Feedback, TheKnockOutPopStaysWhollyOnScreen) {
    struct Case {
        const char* name;
        glm::vec3 fromPlayer;
    };
    for (const Case c : {Case{"far right", {40.0f, 0.0f, 0.0f}}, Case{"far left", {-40.0f, 0.0f, 0.0f}},
                         Case{"far ahead", {0.0f, 0.0f, 60.0f}}}) {
        SCOPED_TRACE(c.name);
        const glm::vec3 player = f.player().transform().position();
        // Each case uses another bot, chosen by direction (right 0, left 1, ahead 2), because one
        // that has already dropped cannot be used again.
        const int slot = c.fromPlayer.x > 0.0f ? 0 : c.fromPlayer.x < 0.0f ? 1 : 2;
        PlayerPrefs::SetString(std::to_string(slot), "333");
        f.bot(slot).transform().SetPosition({player.x + c.fromPlayer.x, -4.0f, player.z + c.fromPlayer.z});
        f.Frames(2);
        ASSERT_TRUE(Shown(f, "KnockOutPop"));
        // Brings the pop's rectangle up to date with its text and place before it is measured.
        f.runtime().Get<engine::UiSystem>().Layout();
        const engine::Rect screen{glm::vec2(0.0f), glm::vec2(f.runtime().Get<engine::Screen>().width(),
                                                             f.runtime().Get<engine::Screen>().height())};
        const engine::Rect pop = Named(f, "KnockOutPop")->GetComponent<engine::RectTransform>()->screenRect();
        EXPECT_GE(pop.min.x, screen.min.x - 0.5f);
        EXPECT_LE(pop.max.x, screen.max.x + 0.5f);
        EXPECT_GE(pop.min.y, screen.min.y - 0.5f);
        EXPECT_LE(pop.max.y, screen.max.y + 0.5f);
    }
}

TEST_F(Feedback, TheSecondChanceOpensOverAClearMatch) {
    PlayerPrefs::SetString("2", "0");
    DropInSight(f, 2);
    f.Frames(2);
    // Both must be up beforehand, or finding them gone after the offer opens would prove nothing.
    ASSERT_TRUE(Shown(f, "KnockOutFeedPanel"));
    ASSERT_TRUE(Shown(f, "KnockOutPop"));
    // Slot -1 is the player, whose fall leads to the second chance offer. The offer comes after a
    // delay, hence the 0.9 seconds.
    f.Drop(-1);
    f.Seconds(0.9f);
    ASSERT_TRUE(f.PanelShown("secondChancePanel"));
    EXPECT_FALSE(Shown(f, "KnockOutFeedPanel"));
    EXPECT_FALSE(Shown(f, "KnockOutPop"));
}

// Climbs to the topmost ancestor and checks its tag. An object without a parent is its own root.
bool OnTheCanvas(const engine::GameObject& object) {
    const engine::Transform* root = &object.transform();
    while (root->parent()) {
        root = root->parent();
    }
    return root->gameObject().CompareTag("canvas");
}

struct Plates {
    int shown = 0;     // drawn on the canvas
    int offCanvas = 0; // made outside it, so never drawn at all
};

Plates PlatesOf(MatchFixture& f) {
    Plates plates;
    f.scene().ForEachObject([&](const engine::GameObject& object) {
        if (object.name != "NamePanel") {
            return;
        }
        if (!OnTheCanvas(object)) {
            // A plate counts as shown by its first child, not by itself, so the panel may stay
            // active while its content is hidden. The child count is checked first because a plate
            // may have no children.
            ++plates.offCanvas;
        } else if (object.transform().childCount() > 0 &&
                   object.transform().GetChild(0).gameObject().activeInHierarchy()) {
            ++plates.shown;
        }
    });
    return plates;
}

// Tells whether the indicator is switched on and its panel visible, not whether any arrow is up at
// the moment. Any missing piece gives false.
bool ArrowsDrawn(MatchFixture& f) {
    const engine::GameObject* panel = Named(f, "IndicatorPanel");
    const auto* arrows = panel ? panel->GetComponent<engine::OffScreenIndicator>() : nullptr;
    return arrows && arrows->enabled() && panel->activeInHierarchy();
}

// A menu is the one thing on screen to answer: the name plates, the edge arrows and the pause button leave
// from under its shade, and come back as play goes on, after a revival too.
TEST_F(Feedback, AMenuClearsThePlatesArrowsAndPauseButtonAndPlayBringsThemBack) {
    struct Step {
        const char* name;
        // Moves the one shared match forward. Each step starts where the last one ended, so the
        // steps cannot be reordered or run alone.
        std::function<void()> act;
        bool menu;
        bool arrows; // only while playing, whatever the menus
        bool pause;  // only while a press would pause
    };
    // An assertion inside a step's lambda only leaves that lambda; the checks in the loop below
    // still run. The fall is watched at 0.3 and then at 0.9 seconds, before and after the offer
    // opens. During the revival's countdown the pause button is back while the arrows still wait
    // for play.
    const Step steps[] = {
        {"in play", [] {}, false, true, true},
        {"paused",
         [&] {
             f.Press("gamePlayPauseButton");
             f.Frames(1);
         },
         true, false, false},
        {"playing again",
         [&] {
             f.Press("pauseMenuContinueButton");
             f.Frames(1);
         },
         false, true, true},
        {"the fall, before the offer",
         [&] {
             f.Drop(-1);
             f.Seconds(0.3f);
             ASSERT_FALSE(f.PanelShown("secondChancePanel"));
         },
         false, false, false},
        {"the second chance",
         [&] {
             f.Seconds(0.6f);
             ASSERT_TRUE(f.PanelShown("secondChancePanel"));
         },
         true, false, false},
        {"the clip watched",
         [&] {
             f.screens().openSecondChanceContinue();
             f.Frames(1);
         },
         true, false, false},
        {"the revival's countdown",
         [&] {
             f.Press("secondChanceContinueButton");
             f.Frames(1);
             ASSERT_FALSE(f.PanelShown("secondChancePanel"));
         },
         false, false, true},
        {"playing after it", [&] { f.Seconds(3.1f); }, false, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        const Plates plates = PlatesOf(f);
        // Checked at every step, since a plate made outside the canvas would be missed by the
        // count of shown ones.
        EXPECT_EQ(plates.offCanvas, 0) << "every fighter's plate is made in the plates' folder";
        if (step.menu) {
            EXPECT_EQ(plates.shown, 0);
        } else {
            EXPECT_GT(plates.shown, 0);
        }
        EXPECT_EQ(Shown(f, "gamePlayPauseButton"), step.pause);
        EXPECT_EQ(ArrowsDrawn(f), step.arrows);
    }
}

TEST_F(Feedback, TheWinsCloseUpHasNoKnockOutPopOrFeedOverIt) {
    // Dropping all four bots wins the match. Nobody is credited, so the pops come from the falls
    // alone.
    for (int slot = 0; slot < 4; ++slot) {
        PlayerPrefs::SetString(std::to_string(slot), "333");
        DropInSight(f, slot);
        f.Frames(2);
    }
    ASSERT_TRUE(Shown(f, "KnockOutPop"));
    // Runs on frame by frame until the top panel goes, as the close-up begins. The limit of 120
    // frames makes a panel that stays end in a failed check instead of an endless loop.
    for (int frame = 0; frame < 120 && f.PanelShown("KillCounterTopPanel"); ++frame) {
        f.Frames(1);
    }
    ASSERT_TRUE(f.match().gameWinBool);
    ASSERT_FALSE(f.PanelShown("ScorePanel")) << "still the close-up";
    EXPECT_FALSE(Shown(f, "KnockOutPop"));
    EXPECT_FALSE(Shown(f, "KnockOutFeedPanel"));
    EXPECT_FALSE(Shown(f, "gamePlayPauseButton")) << "nothing left to pause";
}

TEST_F(Feedback, MadnessShowsItsBannersAuraAndTimeLeft) {
    // Charges the booster by hand: the saved count, the match's own count, and then the button
    // that is pressed below. Being charged must not yet show the aura or the ring.
    PlayerPrefs::SetInt("killCountFor15KillBooster", 15);
    f.match().tempCountFor15KillBooster = 15;
    f.screens().ShowMadnessCharged(true);
    f.Frames(1);
    EXPECT_FALSE(Shown(f, "MadnessAura"));
    EXPECT_FALSE(Shown(f, "TimeLeftRing"));
    f.Press("PowerUpFor15KillButton");
    f.Frames(2);
    ASSERT_TRUE(f.match().getMadBool);
    EXPECT_EQ(f.TextOf("MadnessBanner"), "MADNESS!");
    EXPECT_TRUE(Shown(f, "MadnessBanner"));
    EXPECT_TRUE(Shown(f, "MadnessAura"));
    ASSERT_TRUE(Shown(f, "TimeLeftRing"));
    const auto* ring = Named(f, "TimeLeftRing")->GetComponent<engine::Image>();
    // Madness lasts 10 seconds, so two frames after the press the ring is still almost full.
    EXPECT_GT(ring->fillAmount, 0.97f);
    f.Seconds(KnockOutFeed::kBannerSeconds);
    EXPECT_FALSE(Shown(f, "MadnessBanner")) << "a banner, not a label";
    // Together with the banner's time this makes 5 seconds, half of the 10, so the ring should
    // stand near 0.5. The next wait carries it just past the end.
    f.Seconds(5.0f - KnockOutFeed::kBannerSeconds);
    EXPECT_NEAR(ring->fillAmount, 0.5f, 0.03f) << "the ring shows the time left";
    f.Seconds(5.1f);
    ASSERT_FALSE(f.match().getMadBool);
    // The same banner object is used again for the closing line, so it is visible once more after
    // having gone.
    EXPECT_EQ(f.TextOf("MadnessBanner"), "Madness over");
    EXPECT_TRUE(Shown(f, "MadnessBanner"));
    EXPECT_FALSE(Shown(f, "MadnessAura"));
    EXPECT_FALSE(Shown(f, "TimeLeftRing"));
}

TEST(FallFeel, AFighterBelowTheFallHeightDropsFasterThanGravity) {
    struct Case {
        int slot; // -1 the player
    };
    for (const Case c : {Case{1}, Case{-1}}) {
        SCOPED_TRACE(c.slot);
        MatchFixture g(4);
        g.Open();
        g.StartPlaying();
        // The bot and the player are both tried, as the harder pull has to act on each.
        engine::GameObject& fighter = c.slot < 0 ? g.player() : g.bot(c.slot);
        auto& body = *fighter.GetComponent<engine::Rigidbody>();
        fighter.transform().SetPosition({40.0f, -1.6f, 40.0f});
        // A known starting speed makes the result comparable with plain gravity; the limit of 5
        // below is about twice what gravity alone would reach.
        body.SetVelocity({0.0f, -1.0f, 0.0f});
        g.Seconds(0.15f);
        // Gravity alone: 1 + 9.81 × 0.15, about 2.5 m/s.
        EXPECT_LT(body.velocity().y, -5.0f);
    }
}

// The counterpart of the test above: the extra pull must not touch a fighter who is standing. The
// limits leave room for small settling movements on the floor.
TEST_F(Feedback, AFighterOnTheFloorIsNotPulled) {
    auto& body = *f.bot(1).GetComponent<engine::Rigidbody>();
    f.Seconds(0.5f);
    EXPECT_GT(body.velocity().y, -1.0f);
    EXPECT_GT(f.bot(1).transform().position().y, -0.5f);
}

} // namespace
