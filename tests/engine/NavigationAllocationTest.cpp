// tests/engine/NavigationAllocationTest.cpp: ten agents on patrol, replanning on their timers and after a
// moving target, walk steady frames without a heap allocation.
#include "engine/navigation.h"
#include "engine/physics.h"

#include "support/CountingAllocator.h"
#include "support/NavFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NavigationAllocation, SteadyAgentFramesAllocateNothing) {
    test::allocations::CountBullet();
    test::NavFixture f;
    // Walkers pass through each other here: a new high of touching pairs grows the physics world's pair
    // table, which is the physics facility's concern, not this one's.
    f.t.runtime.Get<engine::PhysicsWorld>().IgnoreLayerCollision(test::NavFixture::kFighter,
                                                                 test::NavFixture::kFighter);
    f.Grid(8.0f, /*holeInMiddle=*/true);
    ASSERT_TRUE(f.Build().ok());
    std::vector<engine::GameObject*> corners = {&f.Marker(-9.0f, -9.0f), &f.Marker(9.0f, -9.0f),
                                                &f.Marker(9.0f, 9.0f), &f.Marker(-9.0f, 9.0f)};
    std::vector<engine::NavAgent*> agents;
    for (int i = 0; i < 10; ++i) {
        engine::NavAgent& agent =
            f.Walker(-9.0f + 2.0f * static_cast<float>(i), -9.0f, "walker" + std::to_string(i));
        agent.repathSeconds = 0.25f; // many searches in the counted frames
        auto& patrol = agent.gameObject().AddComponent<engine::Patrol>();
        for (int k = 0; k < 4; ++k) {
            patrol.targets.emplace_back(corners[static_cast<size_t>((i + k) % 4)]);
        }
        agents.push_back(&agent);
    }
    // One agent chases a marker that moves every frame, through its search callback.
    engine::GameObject& hare = f.Marker(0.0f, 9.0f);
    engine::NavAgent& chaser = *agents[0];
    chaser.GetComponent<engine::Patrol>()->SetEnabled(false);
    chaser.AddBeforeSearch([&] { chaser.SetDestination(hare.transform().position()); });
    f.t.RunFor(2.0f);

    int searches = 0;
    for (engine::NavAgent* agent : agents) {
        searches -= agent->pathSearches();
    }
    test::allocations::Start();
    for (int frame = 0; frame < 300; ++frame) {
        hare.transform().SetPosition(glm::vec3(-9.0f + 0.06f * static_cast<float>(frame % 300), 1.0f, 9.0f));
        f.t.Frames(1);
    }
    const long allocations = test::allocations::Stop();
    for (engine::NavAgent* agent : agents) {
        searches += agent->pathSearches();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(searches, 100) << "the frames counted include path searches";
    int walking = 0;
    for (engine::NavAgent* agent : agents) {
        walking += agent->state() == engine::NavAgent::State::Walking;
    }
    EXPECT_GT(walking, 5);
}

} // namespace
