// tests/bots/BotFieldOfViewTest.cpp: what a bot's sight lists, in which order, and when.
#include "bots/BotFieldOfView.h"

#include "engine/math.h"

#include "support/BotFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::GameObject;
using test::BotArena;

// Places fighters around the bot of slot 0 and checks what its sight lists. Each arena starts with
// the other fighters parked out of reach; a test moves them into place and then either calls
// FindVisibleTargets directly, for the geometry, or runs frames, so that the sight scans on its
// own timer. Results are compared as whole lists of object pointers, so order, repeats and
// unexpected entries all count.
constexpr float kH = BotArena::kStandHeight;

// The bot of slot 0 at the origin facing +z, the player, a second bot and optionally a wall, on one floor.
struct SightArena {
    // The player and the second bot are parked about 56.6 units away and behind the bot, far
    // beyond the radius of 15, so a test sees only the fighters it moves. Slots follow the order
    // of the AddBot calls, which makes the bot at the origin slot 0.
    SightArena() {
        arena.AddFloor(glm::vec3(0.0f), glm::vec2(100.0f, 100.0f));
        arena.AddPlayer(glm::vec3(-40.0f, kH, -40.0f));
        arena.AddBot(glm::vec3(0.0f, kH, 0.0f));
        arena.AddBot(glm::vec3(40.0f, kH, -40.0f));
        arena.Sight(0).viewRadius = 15.0f;
        arena.Sight(0).viewAngle = 60.0f;
        arena.Frames(1); // the sight starts and takes its slot
    }
    // Keeps the order and the repeats of visibleTargets, which the query-order test depends on.
    std::vector<GameObject*> Seen() {
        std::vector<GameObject*> seen;
        for (const auto& fighter : arena.Sight(0).visibleTargets) {
            seen.push_back(fighter.Get());
        }
        return seen;
    }
    BotArena arena;
};

// Each case gets its own arena, so neither a changed angle nor a wall carries over to the next.
// The table fixes three rules that are easy to break: a wall does not block the sight, the cone's
// edge itself is outside, and height counts towards the angle.
TEST(BotFieldOfView, ListsFightersInsideSphereAndConeOnly) {
    enum class Who { Player, OtherBot };
    struct Case {
        const char* name;
        Who who;
        glm::vec3 at;
        bool seen;
        bool wall = false;       // a solid box halfway
        bool onConeEdge = false; // the cone's half angle set exactly to this fighter's angle
        bool hidden = false;     // deactivated, as a knocked-out bot is
    };
    const glm::vec3 slanted(6.0f, kH, 8.0f); // 36.87 degrees off the bot's facing
    // A view angle of 60 reaches 30 degrees to each side, so the slanted fighter at 36.87 is
    // outside. The fighter above is about 10.4 away, well within the sphere, but some 73 degrees
    // off the facing.
    const Case cases[] = {
        {"ahead in reach", Who::Player, {0.0f, kH, 10.0f}, true},
        {"a bot ahead", Who::OtherBot, {0.0f, kH, 10.0f}, true},
        {"behind a wall", Who::Player, {0.0f, kH, 10.0f}, true, true},
        {"exactly on the cone's edge", Who::Player, slanted, false, false, true},
        {"outside the cone", Who::Player, slanted, false},
        {"behind", Who::Player, {0.0f, kH, -10.0f}, false},
        {"beyond the sphere", Who::Player, {0.0f, kH, 20.0f}, false},
        {"above, where height counts", Who::Player, {0.0f, kH + 10.0f, 3.0f}, false},
        {"a knocked-out bot", Who::OtherBot, {0.0f, kH, 10.0f}, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SightArena sight;
        BotArena& arena = sight.arena;
        GameObject& fighter = c.who == Who::Player ? arena.Player() : arena.Bot(1);
        fighter.transform().SetPosition(c.at);
        if (c.wall) {
            GameObject& wall = arena.scene().CreateObject("Wall");
            wall.transform().SetPosition(glm::vec3(0.0f, kH, 5.0f));
            wall.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(10.0f, 10.0f, 1.0f));
        }
        BotFieldOfView& eye = arena.Sight(0);
        // viewAngle is the full opening, so the fighter's angle is doubled: 36.87 gives about
        // 73.74. It is computed because a rounded literal could fall on either side of the edge.
        if (c.onConeEdge) {
            const glm::vec3 direction = engine::Normalized(c.at - arena.Bot(0).transform().position());
            eye.viewAngle = 2.0f * engine::Angle(arena.Bot(0).transform().forward(), direction);
        }
        // The fighter still stands in reach and inside the cone, so being inactive is the one
        // thing that can keep it off the list.
        if (c.hidden) {
            fighter.SetActive(false);
        }
        eye.FindVisibleTargets();
        EXPECT_EQ(sight.Seen(), c.seen ? std::vector<GameObject*>{&fighter} : std::vector<GameObject*>{});
        EXPECT_EQ(eye.dontMoveToThatDirectionBool, c.seen);

        if (c.onConeEdge) {
            // Opening the cone by 0.01 moves each side by only 0.005 degrees. That the fighter now
            // appears shows the edge alone had kept it out.
            eye.viewAngle += 0.01f;
            eye.FindVisibleTargets();
            EXPECT_EQ(sight.Seen(), std::vector<GameObject*>{&fighter}) << "just inside the edge";
        }
    }
}

TEST(BotFieldOfView, KeepsTheQueryOrderAndListsAFighterOncePerCollider) {
    SightArena sight;
    BotArena& arena = sight.arena;
    // The bot is nearer, but the player's collider came first.
    arena.Player().transform().SetPosition(glm::vec3(0.0f, kH, 12.0f));
    arena.Bot(1).transform().SetPosition(glm::vec3(0.0f, kH, 5.0f));
    // This second collider is made after the bot's, so the expected order is player, bot, player.
    arena.Player().AddComponent<engine::SphereCollider>();
    arena.Sight(0).FindVisibleTargets();
    EXPECT_EQ(sight.Seen(), (std::vector<GameObject*>{&arena.Player(), &arena.Bot(1), &arena.Player()}));
}

TEST(BotFieldOfView, ScansEveryFifthOfASecondAndKeepsTheResultBetweenScans) {
    SightArena sight;
    BotArena& arena = sight.arena;
    arena.Player().transform().SetPosition(glm::vec3(0.0f, kH, 10.0f));
    const BotFieldOfView& eye = arena.Sight(0);
    // Scans are 0.2 seconds apart: 0.15 stays short of the first one, and the 0.1 added below
    // passes it.
    arena.RunFor(0.15f);
    EXPECT_TRUE(eye.visibleTargets.empty()) << "no scan before the first period";
    EXPECT_FALSE(eye.dontMoveToThatDirectionBool);
    arena.RunFor(0.1f);
    EXPECT_EQ(sight.Seen(), std::vector<GameObject*>{&arena.Player()});

    arena.Player().transform().SetPosition(glm::vec3(0.0f, kH, -10.0f));
    // The player is already behind the bot, but a single frame brings no new scan, so the old
    // entry stays.
    arena.Frames(1);
    EXPECT_EQ(sight.Seen(), std::vector<GameObject*>{&arena.Player()}) << "until the next scan";
    arena.RunFor(0.2f);
    EXPECT_TRUE(eye.visibleTargets.empty());
    EXPECT_FALSE(eye.dontMoveToThatDirectionBool);

    // Over a long run the scans keep to the period, 5 per second, at a frame length that does not divide it.
    int scans = 0;
    arena.Player().transform().SetPosition(glm::vec3(0.0f, kH, 10.0f));
    // The run lasts 10 seconds, which at 5 scans per second makes 50. The list is emptied before
    // each frame, so finding it filled afterwards means that this frame scanned. A period is 6.6
    // frames long; a timer that started afresh at each scan would take 7 frames every time and
    // reach only about 47.
    for (int frame = 0; frame < 10 * 33; ++frame) {
        arena.Sight(0).visibleTargets.clear();
        arena.runtime().Frame(1.0f / 33.0f);
        scans += eye.visibleTargets.empty() ? 0 : 1;
    }
    EXPECT_NEAR(scans, 50, 1);
}

TEST(BotFieldOfView, ScoringEmptiesTheListAndTheNextScanReachesFarther) {
    SightArena sight;
    BotArena& arena = sight.arena;
    // 12.5 away: its capsule (radius 1.5) is out of a 10 sphere and inside a 12 one.
    arena.Player().transform().SetPosition(glm::vec3(0.0f, kH, 12.5f));
    arena.Bot(1).transform().SetPosition(glm::vec3(0.0f, kH, 5.0f));
    BotFieldOfView& eye = arena.Sight(0);
    // With the arena's radius of 15 the player would be listed from the start, and the growth
    // would show nothing.
    eye.viewRadius = 10.0f;
    arena.RunFor(0.25f);
    ASSERT_EQ(sight.Seen(), std::vector<GameObject*>{&arena.Bot(1)});

    arena.Growth(0).callPowerUp(1);
    EXPECT_FLOAT_EQ(eye.viewRadius, 10.0f + arena.Match().additionalFieldOfView);
    // The list is emptied by the score itself, before any frame runs; the next scan fills it
    // again.
    EXPECT_TRUE(eye.visibleTargets.empty());
    arena.RunFor(0.2f);
    // The player comes first although the bot is nearer, in the same query order as above.
    EXPECT_EQ(sight.Seen(), (std::vector<GameObject*>{&arena.Player(), &arena.Bot(1)}));
}

} // namespace
