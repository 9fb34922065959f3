// tests/bots/RandomMovementTest.cpp: the bots' fighter lists, behaviours and their timers, the last-bot
// rule, edge fall-back, contacts, speed pickups, wander-point volumes, and one seed giving one match.
#include "bots/RandomMovement.h"

#include "engine/math.h"
#include "engine/prefs.h"

#include "combat/BoosterText.h"
#include "content/Layers.h"
#include "game/SavedProgress.h"
#include "support/BotFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Ref;
using test::BotArena;

// Bots, players and wander points all go at this one y above floors given at y 0, so the distances
// between them lie flat and speeds can be checked in x and z alone.
constexpr float kH = BotArena::kStandHeight;
// The tests use 0 for roam, 1 for stalk and 2 for hunt; a bot holding 7 takes none of these
// branches and stays where it is even while the match plays.
constexpr int kStandStill = 7; // an AiOptions value that is no behaviour

// Past the fighter-list routine (2 s after the bots start) and still in the countdown.
void PassFighterLists(BotArena& arena) {
    // The lists are still empty at 1.9 s and filled by 2.1 s. The same routine also draws
    // AiOptions, target and targetToTrack, so a test that wants its own values must set them after
    // this call, or they are overwritten.
    arena.RunFor(2.1f);
}

// A second bot on a floor of its own that never moves, so that the one under test is not the last bot.
void AddBystander(BotArena& arena, const glm::vec3& floorCenter) {
    // With only one bot left in play, the last-bot rule would switch the tested bot to hunting and
    // spoil a roam test. Callers add the tested bot first, which makes it slot 0 and this one slot
    // 1, and they must still call StandStill on slot 1 once the fighter lists are in.
    arena.AddFloor(floorCenter, glm::vec2(10.0f, 10.0f));
    arena.AddBot(floorCenter + glm::vec3(0.0f, kH, 0.0f));
}

// Call this after PassFighterLists, because the list routine assigns AiOptions itself.
void StandStill(BotArena& arena, int slot) {
    arena.Movement(slot).AiOptions = kStandStill;
}

bool Contains(const std::vector<Ref<GameObject>>& list, const GameObject* object) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Ref<GameObject>& entry) { return entry.Get() == object; });
}

// Height is dropped so that a body settling on its floor does not count as distance or speed.
glm::vec2 Flat(const glm::vec3& v) {
    return {v.x, v.z};
}

// ------------------------------------------------------------------------------------------ Fighter lists

TEST(RandomMovement, FighterListsComeTwoSecondsAfterStart) {
    struct Case {
        const char* name;
        int mode1Selected;
        int mode2Selected;
        bool survive;
    };
    // The two flags map to classicOrSurvive as 1,0 to 1, then 0,1 to 2, and 0,0 back to 1, so
    // survive needs its own flag and classic is what remains.
    for (const Case c : {Case{"classic", 1, 0, false}, Case{"survive", 0, 1, true},
                         Case{"no mode stored plays classic", 0, 0, false}}) {
        SCOPED_TRACE(c.name);
        BotArena arena;
        engine::PlayerPrefs::SetInt(keys::kMode1Selected, c.mode1Selected);
        engine::PlayerPrefs::SetInt(keys::kMode2Selected, c.mode2Selected);
        arena.BuildLobby(3);
        // Running 1.9 s and then 0.2 s brackets the two-second mark: the first check fails if the
        // lists come early, the second if they come late.
        arena.RunFor(1.9f);
        EXPECT_TRUE(arena.Movement(1).alivePlayers.empty());
        arena.RunFor(0.2f);

        const auto& known = arena.Movement(1).alivePlayers;
        // Four fighters exist, the player and three bots, and a bot leaves itself out, which gives
        // 3. The player comes first and the other bots follow in slot order, so slot 1 sees the
        // player, bot 0 and bot 2.
        ASSERT_EQ(known.size(), 3u);
        EXPECT_EQ(known[0].Get(), &arena.Player());
        EXPECT_EQ(known[1].Get(), &arena.Bot(0));
        EXPECT_EQ(known[2].Get(), &arena.Bot(2));
        for (int slot = 0; slot < 3; ++slot) {
            const RandomMovement& bot = arena.Movement(slot);
            EXPECT_EQ(bot.classicOrSurvive, c.survive ? 2 : 1);
            if (c.survive) {
                EXPECT_EQ(bot.AiOptions, 2);
            } else {
                // Classic draws between roam and stalk, so either value is right; survive above
                // leaves no choice and gives hunt.
                EXPECT_TRUE(bot.AiOptions == 0 || bot.AiOptions == 1) << bot.AiOptions;
            }
            EXPECT_EQ(bot.points, arena.Match().enemyPoints);
            EXPECT_TRUE(Contains(bot.points, bot.target.Get()));
            EXPECT_TRUE(Contains(bot.alivePlayers, bot.targetToTrack.Get()));
            EXPECT_FALSE(Contains(bot.alivePlayers, &arena.Bot(slot)));
        }

        // Knocked-out bots leave the lists at the next step, playing or not; the player never does.
        arena.Gun(2).dead = true;
        arena.Frames(2);
        EXPECT_FALSE(Contains(arena.Movement(1).alivePlayers, &arena.Bot(2)));
        EXPECT_TRUE(Contains(arena.Movement(1).alivePlayers, &arena.Player()));
    }
}

// ----------------------------------------------------------------------------------------------- Roam

TEST(RandomMovement, RoamChasesTheFirstVisibleFighterElseHeadsForItsWanderTarget) {
    BotArena arena;
    arena.AddFloor(glm::vec3(0.0f), glm::vec2(80.0f, 80.0f));
    arena.AddPlayer(glm::vec3(30.0f, kH, -30.0f));
    GameObject& wander = arena.AddWanderPoint(glm::vec3(0.0f, kH, -20.0f), false);
    // Bot 0 faces +z with both other bots ahead of it, while the player and the wander point lie
    // behind. Whether it moves toward +z or -z therefore tells a chase from wandering.
    arena.AddBot(glm::vec3(0.0f, kH, 0.0f));
    arena.AddBot(glm::vec3(0.0f, kH, 12.0f));
    arena.AddBot(glm::vec3(4.0f, kH, 14.0f));
    PassFighterLists(arena);
    RandomMovement& roamer = arena.Movement(0);
    roamer.AiOptions = 0;
    roamer.target = &wander;
    StandStill(arena, 1);
    StandStill(arena, 2);
    arena.Match().playing = true;

    const glm::vec3 start = arena.Bot(0).transform().position();
    arena.RunFor(0.5f);
    ASSERT_EQ(arena.Sight(0).visibleTargets.size(), 2u);
    EXPECT_EQ(arena.Sight(0).visibleTargets[0].Get(), &arena.Bot(1));
    const glm::vec3 moved = arena.Bot(0).transform().position() - start;
    EXPECT_NEAR(moved.z, 10.0f * 0.5f, 0.1f) << "toward the first fighter seen";
    // Heading for bot 2 at (4, 14) instead would carry it about 1.4 sideways over the same 5
    // units, far outside this tolerance.
    EXPECT_NEAR(moved.x, 0.0f, 0.05f) << "not toward the second";

    // Out of sight: after the next scan the bot turns for its wander target behind it.
    arena.Bot(1).transform().SetPosition(glm::vec3(30.0f, kH, 30.0f));
    arena.Bot(2).transform().SetPosition(glm::vec3(-30.0f, kH, 30.0f));
    // The sight list changes only at a scan, so the bot may go on chasing for a moment. The wait
    // covers that scan and the turn, and the start of the next measurement is taken only
    // afterwards.
    arena.RunFor(0.3f);
    EXPECT_TRUE(arena.Sight(0).visibleTargets.empty());
    const float turnZ = arena.Bot(0).transform().position().z;
    arena.RunFor(0.5f);
    EXPECT_NEAR(arena.Bot(0).transform().position().z - turnZ, -10.0f * 0.5f, 0.1f)
        << "toward the wander point";

    // Close to the goal it stops exactly on it, never beyond.
    arena.Bot(0).transform().SetPosition(wander.transform().position() + glm::vec3(0.05f, 0.0f, 0.05f));
    // The bot begins about 0.07 from the point, while a sixtieth of a second at speed 10 covers
    // about 0.17. A step that was not cut to the remaining distance would jump past the goal and
    // swing around it.
    arena.RunFor(1.0f);
    const glm::vec2 offset = Flat(arena.Bot(0).transform().position() - wander.transform().position());
    EXPECT_LT(glm::length(offset), 1e-3f);
}

// ------------------------------------------------------------------------------------ Stalk and hunt

TEST(RandomMovement, StalkDrawsEverySevenSecondsAndHuntKeepsItsFighterWhileActive) {
    struct Case {
        const char* name;
        int aiOptions;
        int expectedDraws; // in 15 s of play with every fighter active
    };
    // Stalk draws at 7 s and 14 s, and the next draw at 21 s falls outside the 15 s run, hence 2.
    for (const Case c : {Case{"stalk", 1, 2}, Case{"hunt", 2, 0}}) {
        SCOPED_TRACE(c.name);
        BotArena arena;
        arena.BuildLobby(3);
        // Speed 0: the bot only turns, so no contact interrupts its count.
        arena.Movement(0).speed = 0.0f;
        PassFighterLists(arena);
        RandomMovement& bot = arena.Movement(0);
        bot.AiOptions = c.aiOptions;
        StandStill(arena, 1);
        StandStill(arena, 2);
        arena.Match().playing = true;

        std::vector<float> drawTimes;
        const int luck = bot.weightedLuckNumber;
        float previous = bot.timerForLooking;
        for (int frame = 1; frame <= 15 * 60; ++frame) {
            arena.Frames(1);
            // The timer grows until a draw sets it back, so a drop from one frame to the next
            // marks a draw. The frame number divided by 60 gives its time in seconds.
            if (bot.timerForLooking < previous) {
                drawTimes.push_back(static_cast<float>(frame) * BotArena::kFrameSeconds);
            }
            previous = bot.timerForLooking;
        }
        if (c.aiOptions == 1) {
            ASSERT_EQ(static_cast<int>(drawTimes.size()), c.expectedDraws);
            EXPECT_NEAR(drawTimes[0], 7.0f, 0.05f);
            EXPECT_NEAR(drawTimes[1] - drawTimes[0], 7.0f, 0.05f);
        } else {
            EXPECT_EQ(bot.weightedLuckNumber, luck) << "no pick while the fighter is active";
        }

        // A tracked fighter that is hidden is replaced at once, until an active one is drawn.
        GameObject* tracked = bot.targetToTrack.Get();
        ASSERT_NE(tracked, nullptr);
        tracked->SetActive(false);
        arena.Frames(10);
        ASSERT_TRUE(bot.targetToTrack);
        EXPECT_NE(bot.targetToTrack.Get(), tracked);
        EXPECT_TRUE(bot.targetToTrack->activeInHierarchy());
        if (c.aiOptions == 1) {
            // After 15 s the stalk timer stands near 1 s, counted from the draw at 14 s. A value
            // under 0.2 after 10 frames, about 0.17 s, shows that the replacement pick restarted
            // the count instead of waiting for the next seven-second draw.
            EXPECT_LT(bot.timerForLooking, 0.2f);
        } else if (bot.weightedLuckNumber < 5) {
            // Numbers 0 to 4 pick the player outright. If the player was the hidden fighter, such
            // a draw gives an inactive target and is drawn again, so a low number can only remain
            // when the player is active.
            EXPECT_EQ(bot.targetToTrack.Get(), &arena.Player());
        }
    }
}

TEST(RandomMovement, WeightedPickFavoursThePlayer) {
    // Each bot of a 3-bot lobby knows 3 fighters: the player wins 5 of 11 draws outright and a third
    // of the rest, 7 in 11 in all.
    int picks = 0;
    int playerPicks = 0;
    int highLuckPicks = 0;
    int highLuckPlayerPicks = 0;
    // Eleven slots, one for each number from 0 to 10; the range assertions in the loop come before
    // the number is used as an index.
    std::vector<int> luckSeen(11, 0);
    std::vector<int> otherPicks(11, 0);
    for (uint64_t seed = 1; seed <= 120; ++seed) {
        BotArena arena(seed);
        // Survive makes every bot a hunter, and a hunter keeps its fighter while that fighter is
        // active. The number read below therefore belongs to the very pick that set targetToTrack.
        engine::PlayerPrefs::SetInt(keys::kMode2Selected, 1);
        arena.BuildLobby(3);
        PassFighterLists(arena);
        for (int slot = 0; slot < 3; ++slot) {
            const RandomMovement& bot = arena.Movement(slot);
            ASSERT_GE(bot.weightedLuckNumber, 0);
            ASSERT_LE(bot.weightedLuckNumber, 10);
            ++luckSeen[static_cast<size_t>(bot.weightedLuckNumber)];
            const bool player = bot.targetToTrack.Get() == &arena.Player();
            ++picks;
            playerPicks += player ? 1 : 0;
            if (bot.weightedLuckNumber <= 4) {
                EXPECT_TRUE(player) << "luck " << bot.weightedLuckNumber;
            } else {
                ++highLuckPicks;
                highLuckPlayerPicks += player ? 1 : 0;
                otherPicks[static_cast<size_t>(bot.weightedLuckNumber)] += player ? 0 : 1;
            }
        }
    }
    for (int luck = 0; luck <= 10; ++luck) {
        // 120 seeds with 3 bots give 360 picks, so each number is expected about 33 times. For 5
        // to 10 about two thirds of those, some 22, should go to another bot, so a zero means the
        // number is never drawn or wrongly tied to the player.
        EXPECT_GT(luckSeen[static_cast<size_t>(luck)], 0) << "luck " << luck;
        if (luck >= 5) {
            EXPECT_GT(otherPicks[static_cast<size_t>(luck)], 0) << "luck " << luck << " draws among all";
        }
    }
    // The share is 5/11 + 6/11 * 1/3 = 7/11, about 0.636. Over 360 picks its standard deviation is
    // near 0.025, so 0.07 leaves room for chance yet still rules out an even pick among three
    // fighters, which would give 0.333.
    EXPECT_NEAR(static_cast<double>(playerPicks) / picks, 7.0 / 11.0, 0.07);
    EXPECT_NEAR(static_cast<double>(highLuckPlayerPicks) / highLuckPicks, 1.0 / 3.0, 0.1);
}

// ---------------------------------------------------------------------------------------- Last bot

TEST(RandomMovement, LastBotHuntsThePlayerOncePerLifetime) {
    BotArena arena;
    arena.BuildLobby(2);
    PassFighterLists(arena);
    RandomMovement& bot = arena.Movement(0);
    bot.AiOptions = 0;
    arena.Match().playing = true;
    arena.Frames(5);
    EXPECT_FALSE(bot.LastBotTargetPlayer) << "two bots left";

    arena.Match().playing = false;
    arena.Match().remainingBot = 1;
    arena.Frames(5);
    // The bot has already taken in the new count while play is frozen, so the flag staying false
    // comes from the freeze and not from an outdated count.
    EXPECT_EQ(bot.remainingBotCount, 1);
    EXPECT_FALSE(bot.LastBotTargetPlayer) << "not while play is frozen";

    arena.Match().playing = true;
    arena.Frames(2);
    EXPECT_TRUE(bot.LastBotTargetPlayer);
    EXPECT_EQ(bot.AiOptions, 2);
    EXPECT_EQ(bot.targetToTrack.Get(), &arena.Player());

    // An in-place replay draws roam or stalk again; being the last bot again changes nothing.
    bot.AiOptions = 0;
    bot.targetToTrack = &arena.Bot(1);
    // The count goes up to 2 and down to 1 again to give the rule a fresh chance to fire. Roam and
    // the tracked bot set by hand would both be overwritten if it did.
    arena.Match().remainingBot = 2;
    arena.Frames(2);
    arena.Match().remainingBot = 1;
    arena.Frames(5);
    EXPECT_EQ(bot.AiOptions, 0);
    EXPECT_EQ(bot.targetToTrack.Get(), &arena.Bot(1));
}

// --------------------------------------------------------------------------- Standing still, edges

TEST(RandomMovement, BotsWithoutOwnMovementAreStillCappedAndProbed) {
    struct Case {
        const char* name;
        bool playing;
        int aiOptions;
    };
    // Each case removes one condition for movement: the first has a behaviour but no play, the
    // second has play but no behaviour. The speed cap and the probes must work in both.
    for (const Case c : {Case{"countdown", false, 0}, Case{"no behaviour", true, kStandStill}}) {
        SCOPED_TRACE(c.name);
        BotArena arena;
        arena.AddFloor(glm::vec3(0.0f), glm::vec2(60.0f, 60.0f));
        arena.AddPlayer(glm::vec3(-25.0f, kH, -25.0f));
        arena.AddWanderPoint(glm::vec3(0.0f, kH, -20.0f), false);
        arena.AddBot(glm::vec3(0.0f, kH, 25.0f)); // facing +z, 5 from the edge ahead
        AddBystander(arena, glm::vec3(100.0f, 0.0f, 0.0f));
        PassFighterLists(arena);
        arena.Movement(0).AiOptions = c.aiOptions;
        StandStill(arena, 1);
        arena.Match().playing = c.playing;

        const glm::vec3 start = arena.Bot(0).transform().position();
        arena.RunFor(1.0f);
        EXPECT_LT(glm::length(Flat(arena.Bot(0).transform().position() - start)), 1e-3f) << "no own movement";
        // The floor ends at z 30 and the bot stands at 25, so the probe ahead reaches past 5 units
        // of floor. Detecting the gap does not start the fall-back here, as the bot has not moved.
        EXPECT_TRUE(arena.Movement(0).emptySpaceDetected1) << "the probe ahead is off the floor";
        EXPECT_FALSE(arena.Movement(0).emptySpaceDetected2);

        // The flat speed is 50 (a 30-40-50 triangle) and must come down to 20. The push points
        // away from the near edge, so the bot stays on its floor while the cap is checked.
        arena.Body(arena.Bot(0)).SetVelocity(glm::vec3(-30.0f, 0.0f, -40.0f));
        arena.Frames(2);
        EXPECT_NEAR(glm::length(Flat(arena.Body(arena.Bot(0)).velocity())), 20.0f, 0.5f);
    }
}

TEST(RandomMovement, EdgeFallBackHeadsForTheWanderTargetAndRedrawsItEveryThreeSeconds) {
    // A floor smaller than the probes' reach: every probe misses it, so the bot falls back all along.
    BotArena arena;
    arena.AddFloor(glm::vec3(0.0f), glm::vec2(14.0f, 14.0f));
    arena.AddFloor(glm::vec3(100.0f, 0.0f, 0.0f), glm::vec2(10.0f, 10.0f));
    arena.AddPlayer(glm::vec3(100.0f, kH, 0.0f));
    for (const glm::vec3 point :
         {glm::vec3(-5.0f, kH, -5.0f), glm::vec3(5.0f, kH, -5.0f), glm::vec3(0.0f, kH, 5.5f)}) {
        arena.AddWanderPoint(point, false);
    }
    // The bot faces +x, and the three points lie 45, 90 and 135 degrees away from that. Whichever
    // is drawn, there is a clear turn to measure.
    arena.AddBot(glm::vec3(0.0f, kH, 0.0f), 0, engine::LookRotation(glm::vec3(1.0f, 0.0f, 0.0f)));
    AddBystander(arena, glm::vec3(-100.0f, 0.0f, 0.0f));
    PassFighterLists(arena);
    RandomMovement& bot = arena.Movement(0);
    bot.AiOptions = 0;
    StandStill(arena, 1);
    arena.Match().playing = true;

    // This keeps hold of the first point drawn even if bot.target changes later. The measurements
    // against it end 0.3 s into play, well before the first redraw at 3 s.
    const GameObject& target = *bot.target;
    const auto toTarget = [&] { return target.transform().position() - arena.Bot(0).transform().position(); };
    const float startDistance = glm::length(Flat(toTarget()));
    const float startAngle =
        engine::Angle(arena.Bot(0).transform().forward(), glm::vec3(toTarget().x, 0.0f, toTarget().z));
    arena.RunFor(0.3f);
    EXPECT_TRUE(bot.emptySpaceDetected1);
    EXPECT_TRUE(bot.emptySpaceDetected2);
    // At speed 10 the bot gains 3 units. The nearest point is 5.5 away, so it cannot arrive and
    // stop within the measured time.
    EXPECT_NEAR(startDistance - glm::length(Flat(toTarget())), 10.0f * 0.3f, 0.1f);
    EXPECT_LT(engine::Angle(arena.Bot(0).transform().forward(), glm::vec3(toTarget().x, 0.0f, toTarget().z)),
              startAngle - 5.0f);

    std::vector<float> redraws;
    float previous = bot.timerForLooking;
    for (int frame = 1; frame <= 10 * 60; ++frame) {
        arena.Frames(1);
        if (bot.timerForLooking < previous) {
            redraws.push_back(static_cast<float>(frame) * BotArena::kFrameSeconds);
        }
        previous = bot.timerForLooking;
    }
    // The count had already run 0.3 s before the loop, so the redraws at 3, 6 and 9 s of play fall
    // near 2.7, 5.7 and 8.7 s here, and the fourth comes after the loop. Only the gaps are
    // compared with 3 s, because the first time includes that head start.
    ASSERT_EQ(redraws.size(), 3u);
    EXPECT_NEAR(redraws[1] - redraws[0], 3.0f, 0.05f);
    EXPECT_NEAR(redraws[2] - redraws[1], 3.0f, 0.05f);
}

TEST(RandomMovement, EitherProbeMissingTheFloorStartsTheFallBack) {
    // At the edge, facing inland: only the probe behind misses, and the fall-back count runs.
    BotArena arena;
    arena.AddFloor(glm::vec3(0.0f), glm::vec2(60.0f, 60.0f));
    arena.AddPlayer(glm::vec3(-25.0f, kH, -25.0f));
    arena.AddWanderPoint(glm::vec3(0.0f, kH, -20.0f), false);
    arena.AddBot(glm::vec3(0.0f, kH, 25.0f), 0, engine::LookRotation(glm::vec3(0.0f, 0.0f, -1.0f)));
    AddBystander(arena, glm::vec3(100.0f, 0.0f, 0.0f));
    PassFighterLists(arena);
    RandomMovement& bot = arena.Movement(0);
    bot.AiOptions = 0;
    StandStill(arena, 1);
    arena.Match().playing = true;
    arena.RunFor(0.2f);
    EXPECT_FALSE(bot.emptySpaceDetected1);
    EXPECT_TRUE(bot.emptySpaceDetected2);
    // A roaming bot does not advance this timer otherwise, so its value is the time spent falling
    // back since play began.
    EXPECT_NEAR(bot.timerForLooking, 0.2f, 0.03f);
    // Ten units inland both probes find the floor again, and the count stops.
    arena.RunFor(1.0f);
    EXPECT_FALSE(bot.emptySpaceDetected2);
    const float stopped = bot.timerForLooking;
    arena.RunFor(0.5f);
    EXPECT_FLOAT_EQ(bot.timerForLooking, stopped);
}

// ------------------------------------------------------------------------------------------ Contacts

// A bot pressed against a kinematic player, its wander target off to the side.
struct ContactArena {
    // The bot faces the player from 2.95 away, close enough to touch, with the wander point at the
    // same z so that its own movement runs along x. The player is kinematic so that the pressing
    // bot cannot shove it away and end the contact.
    explicit ContactArena(float viewRadius) {
        arena.AddFloor(glm::vec3(0.0f), glm::vec2(60.0f, 60.0f));
        arena.AddPlayer(glm::vec3(0.0f, kH, 0.0f));
        arena.Body(arena.Player()).SetIsKinematic(true);
        side = &arena.AddWanderPoint(glm::vec3(20.0f, kH, -2.95f), false);
        arena.AddBot(glm::vec3(0.0f, kH, -2.95f));
        // This is set before PassFighterLists runs the first frames, so that 8 is the speed the
        // bot takes as its start value and returns to after a contact.
        arena.Movement(0).speed = 8.0f; // its start speed, apart from the controller's base of 10
        arena.Sight(0).viewRadius = viewRadius;
        arena.Sight(0).viewAngle = 90.0f;
        AddBystander(arena, glm::vec3(100.0f, 0.0f, 0.0f));
        PassFighterLists(arena);
        arena.Movement(0).AiOptions = 0;
        StandStill(arena, 1);
        arena.Movement(0).target = side;
        arena.Match().playing = true;
    }
    BotArena arena;
    // Points to an object in the arena's scene, so it is valid only while the arena lives and that
    // object is not destroyed.
    GameObject* side = nullptr;
};

TEST(RandomMovement, ContactWithThePlayerCrawlsAwayUnlessSightReportedFighters) {
    struct Case {
        const char* name;
        float viewRadius;
        float expectedRate;
    };
    // The player is 2.95 away: a view radius of 1 misses it and 15 includes it. The speed field
    // drops to 0.1 in both cases, yet with a fighter reported the bot still moves at its start
    // speed of 8.
    for (const Case c : {Case{"nobody in sight", 1.0f, 0.1f}, Case{"the player in sight", 15.0f, 8.0f}}) {
        SCOPED_TRACE(c.name);
        ContactArena contact(c.viewRadius);
        BotArena& arena = contact.arena;
        RandomMovement& bot = arena.Movement(0);
        EXPECT_TRUE(bot.collisionWithPlayer);
        EXPECT_FLOAT_EQ(bot.speed, 0.1f);
        EXPECT_EQ(arena.Sight(0).dontMoveToThatDirectionBool, c.viewRadius > 5.0f);

        const float startX = arena.Bot(0).transform().position().x;
        for (int step = 0; step < 2; ++step) {
            // Each frame lasts exactly one fixed step, so the distance covers a whole number of
            // steps. Two are enough, since the expected rates differ by a factor of 80 and the
            // tolerance is a tenth.
            arena.runtime().Frame(engine::Time::kFixedDeltaTime);
        }
        const float expected = c.expectedRate * 2.0f * engine::Time::kFixedDeltaTime;
        EXPECT_NEAR(arena.Bot(0).transform().position().x - startX, expected, expected * 0.1f);
    }
}

TEST(RandomMovement, ContactsSlowAndTurnTheBotAndItsEndRestoresTheStartSpeed) {
    ContactArena contact(1.0f);
    BotArena& arena = contact.arena;
    RandomMovement& bot = arena.Movement(0);
    arena.Growth(0).callPowerUp(1); // scoring during the contact lowers the speed
    arena.Frames(1);
    // Moving the player across the floor ends the contact; the frames that follow let physics
    // report it.
    arena.Player().transform().SetPosition(glm::vec3(0.0f, kH, 25.0f));
    arena.Frames(3);
    EXPECT_FALSE(bot.collisionWithPlayer);
    EXPECT_FLOAT_EQ(bot.speed, 8.0f) << "the start value, not the controller's base nor the scored one";

    // Two bots pressed together face each other and crawl, without counting as the player's contact.
    BotArena pair;
    pair.AddFloor(glm::vec3(0.0f), glm::vec2(60.0f, 60.0f));
    pair.AddPlayer(glm::vec3(0.0f, kH, -25.0f));
    pair.AddBot(glm::vec3(-1.49f, kH, 0.0f));
    pair.AddBot(glm::vec3(1.49f, kH, 0.0f));
    // The bots are 2.98 apart and touch from the start. Half a second ends before the fighter
    // lists come and before any play, so slowing and turning on contact depend on neither.
    pair.RunFor(0.5f);
    for (int slot = 0; slot < 2; ++slot) {
        const RandomMovement& touching = pair.Movement(slot);
        EXPECT_FLOAT_EQ(touching.speed, 0.1f);
        EXPECT_FALSE(touching.collisionWithPlayer);
        const glm::vec3 toOther =
            pair.Bot(1 - slot).transform().position() - pair.Bot(slot).transform().position();
        // Both bots start facing +z and the partner lies along x, so each had to turn 90 degrees
        // to get within 2.
        EXPECT_LT(engine::Angle(pair.Bot(slot).transform().forward(), glm::vec3(toOther.x, 0.0f, toOther.z)),
                  2.0f);
    }
    pair.Bot(1).transform().SetPosition(glm::vec3(20.0f, kH, 0.0f));
    pair.Frames(3);
    EXPECT_FLOAT_EQ(pair.Movement(0).speed, 10.0f);
}

// ------------------------------------------------------------------------------------- Speed pickups

TEST(RandomMovement, SpeedPickupBoostsForSevenSecondsFromTheLatestOne) {
    BotArena arena;
    arena.AddFloor(glm::vec3(0.0f), glm::vec2(60.0f, 60.0f));
    arena.AddPlayer(glm::vec3(0.0f, kH, -25.0f));
    GameObject& botObject = arena.AddBot(glm::vec3(0.0f, kH, 0.0f));
    GameObject& labels = arena.scene().CreateObject("emptyBoosterItem");
    labels.tag = "emptyBoosterItem";
    const auto label = [&](int id) -> GameObject& {
        // A label is a child of the tagged container and shares its id with one pickup; that id
        // decides which label goes when the pickup is taken.
        GameObject& made = arena.scene().CreateObject("label" + std::to_string(id), &labels.transform());
        made.AddComponent<DestroyBooster>().id = id;
        return made;
    };
    const auto pickup = [&](int id) -> GameObject& {
        GameObject& made = arena.scene().CreateObject("speedPickup" + std::to_string(id));
        made.tag = "speedUpBooster";
        made.SetLayer(content::layers::kPickups);
        // The pickup appears on the bot itself, so its trigger overlaps the bot without any
        // movement being needed.
        made.transform().SetPosition(botObject.transform().position());
        made.AddComponent<engine::SphereCollider>().SetIsTrigger(true);
        made.AddComponent<SpeedText>().id = id;
        return made;
    };
    // These are kept as Ref so that the test can ask later whether the objects still exist; a
    // plain C++ reference would dangle once they are destroyed.
    const Ref<GameObject> firstLabel = &label(4);
    const Ref<GameObject> secondLabel = &label(5);
    engine::PlayerPrefs::SetInt(keys::kSpeedBoosterCount, 2);
    const Ref<GameObject> first = &pickup(4);
    arena.Frames(3);
    RandomMovement& bot = arena.Movement(0);
    EXPECT_FLOAT_EQ(bot.boosterMultiplier, 1.8f);
    EXPECT_TRUE(bot.speedUpBoosterObject->activeSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kSpeedBoosterCount), 1);
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstLabel) << "its own label goes";
    EXPECT_TRUE(secondLabel) << "another pickup's label stays";

    arena.RunFor(4.0f);
    const Ref<GameObject> second = &pickup(5);
    arena.RunFor(4.0f);
    EXPECT_FALSE(second);
    EXPECT_FALSE(secondLabel);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kSpeedBoosterCount), 0);
    // A boost timed from the first pickup would have ended after 7 s. Still being fast at 8 s
    // shows that the second one replaced that end time.
    EXPECT_FLOAT_EQ(bot.boosterMultiplier, 1.8f) << "8 s after the first pickup, 4 s after the second";
    // This brings the time since the second pickup to 7.2 s, just past the end of its boost.
    arena.RunFor(3.2f);
    EXPECT_FLOAT_EQ(bot.boosterMultiplier, 1.0f);
    EXPECT_FALSE(bot.speedUpBoosterObject->activeSelf());
}

// ------------------------------------------------------------------------------------ Wander points

TEST(RandomMovement, BotsRedrawWanderTargetsWhileABotIsInTheirVolumeOrWhenTheyAreGone) {
    BotArena arena;
    arena.AddFloor(glm::vec3(0.0f), glm::vec2(80.0f, 80.0f));
    arena.AddPlayer(glm::vec3(30.0f, kH, 30.0f));
    GameObject& ahead = arena.AddWanderPoint(glm::vec3(0.0f, kH, 8.0f));
    const Ref<GameObject> behind = &arena.AddWanderPoint(glm::vec3(0.0f, kH, -20.0f));
    arena.AddBot(glm::vec3(0.0f, kH, 0.0f));
    // The second bot stands outside both volumes and does not move, so a change of its target can
    // only come from the walker entering the volume they both aim at.
    arena.AddBot(glm::vec3(10.0f, kH, -10.0f));
    PassFighterLists(arena);
    RandomMovement& walker = arena.Movement(0);
    RandomMovement& bystander = arena.Movement(1);
    walker.AiOptions = 0;
    StandStill(arena, 1);
    walker.target = &ahead;
    bystander.target = &ahead;
    arena.Match().playing = true;

    const ChangeTarget& volume = *ahead.GetComponent<ChangeTarget>();
    bool flagged = false;
    // The point is 8 away and a second at speed 10 covers 10, so 60 frames are enough; the limit
    // keeps the test from hanging if the volume never reports.
    for (int frame = 0; frame < 60 && !flagged; ++frame) {
        arena.Frames(1);
        flagged = volume.changeTargetBool;
    }
    ASSERT_TRUE(flagged) << "the walker reaches the point";
    arena.Frames(10);
    // With only two points, the one whose volume is free is the only target that does not get
    // drawn again.
    EXPECT_EQ(walker.target.Get(), behind.Get());
    EXPECT_EQ(bystander.target.Get(), behind.Get()) << "wherever the bot heading there is";
    arena.RunFor(1.0f);
    EXPECT_FALSE(volume.changeTargetBool) << "the walker has left";

    // The flag on the first point had to clear before this, or that point would itself be drawn
    // away from once it is the only one left.
    arena.scene().Destroy(*behind);
    arena.Frames(2);
    EXPECT_EQ(walker.target.Get(), &ahead);
    EXPECT_EQ(bystander.target.Get(), &ahead);
}

// ------------------------------------------------------------------------------------------ Determinism

TEST(RandomMovement, OneSeedPlaysOneMatch) {
    const auto play = [](uint64_t seed) {
        BotArena arena(seed);
        arena.BuildLobby(6);
        arena.RunFor(3.0f);
        arena.Match().playing = true;
        arena.RunFor(20.0f);
        std::vector<float> poses;
        for (int slot = 0; slot < arena.BotCount(); ++slot) {
            const engine::Transform& pose = arena.Bot(slot).transform();
            const glm::vec3 p = pose.position();
            const glm::quat q = pose.rotation();
            // Position and rotation make 7 values for each bot, 42 for the six.
            poses.insert(poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return poses;
    };
    // The floats are compared exactly, so one random draw or physics step out of order in 23 s
    // shows up. Both matches run in the same process, so state left behind by the first would also
    // make them differ.
    EXPECT_EQ(play(11), play(11));
}

} // namespace
