// tests/bots/WanderingDestinationSetterTest.cpp: the setter aims each of the agent's path searches at where
// its target is at that moment, and only while it is enabled.
#include "bots/WanderingDestinationSetter.h"

#include "engine/navigation.h"

#include "support/NavFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(WanderingDestinationSetter, AimsEachSearchAtTheTargetOnlyWhileEnabled) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled after start");
        test::NavFixture f;
        f.Platform(0.0f, 0.0f, 20.0f, 20.0f);
        ASSERT_TRUE(f.Build().ok());
        engine::NavAgent& agent = f.Walker(0.0f, 0.0f);
        agent.repathSeconds = 0.0f; // only the mesh change below makes it search
        auto& setter = agent.gameObject().AddComponent<WanderingDestinationSetter>();
        engine::GameObject& prey = f.Marker(6.0f, 0.0f);
        setter.ChangeTarget(&prey);
        f.t.Frames(5);
        ASSERT_GT(agent.steeringTarget().x, 5.0f);
        if (!enabled) {
            setter.SetEnabled(false);
        }

        // The prey runs off between frames, before the setter's next Update; then the mesh changes, so the
        // agent's next fixed step searches first thing.
        prey.transform().SetPosition(glm::vec3(-6.0f, 1.0f, 6.0f));
        f.Platform(8.0f, 8.0f, 2.0f, 2.0f).transform().SetPosition(glm::vec3(8.0f, -0.4f, 8.0f));
        ASSERT_FALSE(f.mesh().Rescan().tilesBuilt.empty());
        const int searches = agent.pathSearches();
        f.t.runtime.Frame(engine::Time::kFixedDeltaTime);
        EXPECT_EQ(agent.pathSearches(), searches + 1);
        if (enabled) {
            EXPECT_LT(agent.steeringTarget().x, -5.0f) << "the search aimed at the prey's new place";
            EXPECT_GT(agent.steeringTarget().z, 5.0f);
        } else {
            EXPECT_GT(agent.steeringTarget().x, 5.0f) << "a disabled setter leaves the destination alone";
            EXPECT_EQ(agent.destination(), glm::vec3(6.0f, 1.0f, 0.0f));
        }
    }
}

TEST(WanderingDestinationSetter, WithoutATargetLeavesTheDestinationAlone) {
    test::NavFixture f;
    f.Platform(0.0f, 0.0f, 20.0f, 20.0f);
    ASSERT_TRUE(f.Build().ok());
    engine::NavAgent& agent = f.Walker(0.0f, 0.0f);
    agent.SetDestination(glm::vec3(-5.0f, 1.0f, 0.0f));
    auto& setter = agent.gameObject().AddComponent<WanderingDestinationSetter>();
    engine::GameObject& prey = f.Marker(6.0f, 0.0f);
    setter.ChangeTarget(&prey);
    f.scene().DestroyImmediate(prey);
    f.t.RunFor(1.5f);
    EXPECT_EQ(agent.destination(), glm::vec3(-5.0f, 1.0f, 0.0f));
    EXPECT_LT(agent.transform().position().x, -3.0f);
}

} // namespace
