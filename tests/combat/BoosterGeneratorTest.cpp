// tests/combat/BoosterGeneratorTest.cpp: the pickup spawner: its 5-second ticks, the alternating kinds,
// the cap of two of a kind, ids shared by both kinds, labels removed by id when a pickup is taken, and
// pickups made ahead that play as new ones.
#include "engine/prefs.h"
#include "engine/ui.h"

#include "combat/BoosterText.h"
#include "support/ArenaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using test::ArenaFixture;

struct Lying {
    int water = 0;
    int speed = 0;
    bool operator==(const Lying&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Lying& lying) {
    return out << "{water " << lying.water << ", speed " << lying.speed << "}";
}

Lying PickupsIn(ArenaFixture& arena) {
    Lying lying;
    // Pickups made ahead and not yet dropped are not in the arena.
    arena.scene().ForEachObject([&](const engine::GameObject& object) {
        lying.water += object.isLive() && object.CompareTag("waterRangeBooster") ? 1 : 0;
        lying.speed += object.isLive() && object.CompareTag("speedUpBooster") ? 1 : 0;
    });
    return lying;
}

std::vector<engine::GameObject*> Pickups(ArenaFixture& arena) {
    std::vector<engine::GameObject*> found;
    arena.scene().ForEachObject([&](const engine::GameObject& object) {
        if (object.isLive() &&
            (object.CompareTag("waterRangeBooster") || object.CompareTag("speedUpBooster"))) {
            found.push_back(const_cast<engine::GameObject*>(&object));
        }
    });
    return found;
}

std::vector<int> LabelIds(ArenaFixture& arena) {
    std::vector<int> ids;
    engine::Transform& container = arena.labels().transform();
    for (int i = 0; i < container.childCount(); ++i) {
        if (const auto* label = container.GetChild(i).gameObject().GetComponent<DestroyBooster>()) {
            ids.push_back(label->id);
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The generator started in play; nothing but the player, who stands where no pickup falls.
struct Spawning {
    explicit Spawning(uint64_t seed = 7)
        : arena({.bots = 0, .seed = seed}) {
        arena.Frames(2);
        arena.match().playing = true;
        arena.boosterGenerator().BoosterGeneratorEngine();
        started = arena.time();
    }
    // Runs until `seconds` after the start of the ticks.
    void RunUntil(float seconds) { arena.RunFor(seconds - (arena.time() - started)); }
    ArenaFixture arena;
    float started = 0.0f;
};

TEST(BoosterGenerator, TicksEveryFiveSecondsAlternatingKindsAtMostTwoOfAKind) {
    for (const uint64_t seed : {7u, 8u, 9u, 10u}) {
        SCOPED_TRACE(seed);
        Spawning s(seed);
        s.RunUntil(4.95f);
        EXPECT_EQ(PickupsIn(s.arena), Lying{});
        s.RunUntil(5.05f);
        const Lying first = PickupsIn(s.arena);
        ASSERT_EQ(first.water + first.speed, 1) << "the first drop 5 s after the ticks start";
        const bool waterFirst = first.water == 1;
        // Counts after each tick, as {first kind, other kind}: the first kind drops on odd ticks.
        const int expected[][2] = {{1, 0}, {1, 1}, {2, 1}, {2, 2}, {2, 2}, {2, 2}};
        for (int tick = 1; tick <= 6; ++tick) {
            SCOPED_TRACE(tick);
            s.RunUntil(5.0f * static_cast<float>(tick) + 0.05f);
            const Lying lying = PickupsIn(s.arena);
            const Lying want = waterFirst ? Lying{expected[tick - 1][0], expected[tick - 1][1]}
                                          : Lying{expected[tick - 1][1], expected[tick - 1][0]};
            EXPECT_EQ(lying, want);
            EXPECT_EQ(engine::PlayerPrefs::GetInt("waterBoosterCount"), want.water);
            EXPECT_EQ(engine::PlayerPrefs::GetInt("speedBoosterCount"), want.speed);
        }
        EXPECT_EQ(LabelIds(s.arena), (std::vector<int>{0, 1, 2, 3})) << "one id sequence for both kinds";
    }
}

TEST(BoosterGenerator, PlacesPickupsAtItsPointsAtHeightSix) {
    Spawning s;
    const BoosterGenerator& generator = s.arena.boosterGenerator();
    s.RunUntil(4.99f);
    for (int tick = 1; tick <= 2; ++tick) {
        std::vector<engine::GameObject*> before = Pickups(s.arena);
        while (Pickups(s.arena).size() == before.size()) {
            s.arena.Frames(1);
        }
        for (engine::GameObject* pickup : Pickups(s.arena)) {
            if (std::find(before.begin(), before.end(), pickup) != before.end()) {
                continue;
            }
            const glm::vec3 at = pickup->transform().position();
            EXPECT_FLOAT_EQ(at.y, 6.0f) << "as dropped, before it settles";
            const auto& points = pickup->CompareTag("waterRangeBooster") ? generator.BoosterSpawnPoints
                                                                         : generator.SpeedBoosterSpawnPoints;
            const bool onAPoint = std::any_of(points.begin(), points.end(), [&](const glm::vec3& point) {
                return point.x == at.x && point.z == at.z;
            });
            EXPECT_TRUE(onAPoint) << "a point of its own kind";
        }
    }
}

TEST(BoosterGenerator, TicksOutsidePlayDropNothingButStillAlternate) {
    Spawning s;
    s.arena.match().playing = false;
    s.RunUntil(5.05f);
    EXPECT_EQ(PickupsIn(s.arena), Lying{});
    s.arena.match().playing = true;
    s.RunUntil(10.05f);
    s.RunUntil(15.05f);
    const Lying lying = PickupsIn(s.arena);
    EXPECT_EQ(lying.water, 1);
    EXPECT_EQ(lying.speed, 1) << "the skipped tick's kind comes round again";
}

TEST(BoosterGenerator, EveryStartAddsASeriesOfItsOwn) {
    Spawning s;
    s.arena.boosterGenerator().BoosterGeneratorEngine();
    s.RunUntil(5.05f);
    EXPECT_EQ(PickupsIn(s.arena), (Lying{1, 1})) << "two ticks at 5 s, one of each kind";
}

TEST(BoosterGenerator, StartClearsTheCountsOfTheLastArena) {
    test::ArenaFixture arena({.bots = 0});
    engine::PlayerPrefs::SetInt("waterBoosterCount", 2);
    engine::PlayerPrefs::SetInt("speedBoosterCount", 2);
    arena.Frames(1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("waterBoosterCount"), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("speedBoosterCount"), 0);
}

TEST(BoosterGenerator, TakingAPickupRemovesExactlyItsLabel) {
    // The player takes both kinds: speed through its movement, water through its gun.
    for (const std::string kind : {"waterRangeBooster", "speedUpBooster"}) {
        SCOPED_TRACE(kind);
        Spawning s;
        s.RunUntil(20.5f);
        ASSERT_EQ(LabelIds(s.arena), (std::vector<int>{0, 1, 2, 3}));
        std::vector<std::pair<int, engine::Ref<engine::GameObject>>> lying;
        engine::GameObject* target = nullptr;
        for (engine::GameObject* pickup : Pickups(s.arena)) {
            lying.emplace_back(PickupId(*pickup), pickup);
            if (pickup->CompareTag(kind)) {
                target = pickup;
            }
        }
        ASSERT_NE(target, nullptr);
        engine::Ref<engine::GameObject> taken = target;
        const glm::vec3 at = target->transform().position();
        s.arena.Place(s.arena.player(), glm::vec3(at.x, 3.0f, at.z));
        s.arena.Frames(3);
        EXPECT_FALSE(taken);
        // Two of a kind may share a point, and then both go; every other pickup keeps its label.
        std::vector<int> remaining;
        int takenOfKind = 0;
        for (const auto& [id, pickup] : lying) {
            if (pickup) {
                remaining.push_back(id);
            } else {
                ++takenOfKind;
            }
        }
        std::sort(remaining.begin(), remaining.end());
        EXPECT_EQ(LabelIds(s.arena), remaining);
        const char* countKey = kind == "waterRangeBooster" ? "waterBoosterCount" : "speedBoosterCount";
        EXPECT_EQ(engine::PlayerPrefs::GetInt(countKey), 2 - takenOfKind);
    }
}

// What a player sees of the pickups: each lying one's kind, place and id, and each label's id and place.
std::vector<std::string> Seen(ArenaFixture& arena) {
    std::vector<std::string> seen;
    const auto describe = [](const char* what, int id, const glm::vec3& at) {
        char line[128];
        std::snprintf(line, sizeof line, "%s %d at %.3f %.3f %.3f", what, id, at.x, at.y, at.z);
        return std::string(line);
    };
    for (engine::GameObject* pickup : Pickups(arena)) {
        seen.push_back(describe(pickup->tag.c_str(), PickupId(*pickup), pickup->transform().position()));
    }
    engine::Transform& container = arena.labels().transform();
    for (int i = 0; i < container.childCount(); ++i) {
        const engine::GameObject& label = container.GetChild(i).gameObject();
        if (const auto* marker = label.GetComponent<DestroyBooster>(); marker && label.activeInHierarchy()) {
            seen.push_back(describe("label", marker->id, label.transform().position()));
            // Its parts in play, and what they read.
            std::vector<const engine::Transform*> parts{&label.transform()};
            for (size_t part = 0; part < parts.size(); ++part) {
                const engine::GameObject& object = parts[part]->gameObject();
                const auto* text = object.GetComponent<engine::Text>();
                seen.push_back(std::to_string(marker->id) + " " + object.name +
                               (object.isLive() ? " live" : "") +
                               (object.HasProvisionalId() ? " still made ahead" : "") +
                               (text ? " reads " + text->text : ""));
                for (int child = 0; child < parts[part]->childCount(); ++child) {
                    parts.push_back(&parts[part]->GetChild(child));
                }
            }
        }
    }
    std::sort(seen.begin(), seen.end());
    return seen;
}

// Made ahead, a pickup and its label are put to use as new ones: the arena looks the same, moment by moment,
// as when each drop builds them; a match that outlasts the pickups made ahead, or one whose pickup made ahead
// is gone before its turn, builds the rest at the drop.
TEST(BoosterGenerator, PickupsMadeAheadPlayAsBuiltOnesAndRunningOutBuildsTheRest) {
    struct Case {
        int madeAhead; // of each kind
        bool firstGoesEarly;
    };
    const auto play = [](const Case& c) {
        Spawning s;
        if (c.madeAhead > 0) {
            s.arena.boosterGenerator().MakePickupsAhead(c.madeAhead);
        }
        if (c.firstGoesEarly) {
            s.arena.scene().ForEachObject([&](engine::GameObject& object) {
                if (object.name == "PickupsMadeAhead" && object.transform().childCount() > 0) {
                    s.arena.scene().DestroyImmediate(object.transform().GetChild(0).gameObject());
                }
            });
        }
        std::vector<std::vector<std::string>> moments;
        for (const float at : {5.5f, 10.5f, 20.5f}) {
            s.RunUntil(at);
            moments.push_back(Seen(s.arena));
        }
        // The player takes a pickup, and the next drops follow.
        engine::GameObject* target = Pickups(s.arena).front();
        const glm::vec3 at = target->transform().position();
        s.arena.Place(s.arena.player(), glm::vec3(at.x, 3.0f, at.z));
        s.arena.Frames(3);
        moments.push_back(Seen(s.arena));
        s.arena.Place(s.arena.player(), glm::vec3(0.0f, 3.0f, 0.0f));
        s.RunUntil(40.5f);
        moments.push_back(Seen(s.arena));
        return moments;
    };
    const std::vector<std::vector<std::string>> built = play({0, false});
    ASSERT_EQ(built.size(), 5u);
    EXPECT_FALSE(built[2].empty());
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{13, false}, Case{13, true}}) {
        SCOPED_TRACE(testing::Message()
                     << c.madeAhead << " made ahead" << (c.firstGoesEarly ? ", one gone" : ""));
        EXPECT_EQ(play(c), built);
    }
}

} // namespace
