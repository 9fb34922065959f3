// tests/engine/ParticleAllocationTest.cpp: a particle system built on a hidden object, given its room as it
// is made, first shows and fills up to its limit in play without allocating.
#include "engine/render.h"

#include "support/CountingAllocator.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace {

TEST(ParticleAllocation, AHiddenSystemGivenItsRoomFirstShowsWithoutAllocating) {
    test::TestRuntime test;
    engine::GameObject* ring = nullptr;
    engine::ParticleSystem* sparkles = nullptr;
    test.Open(1, [&](engine::Scene& scene) {
        engine::GameObject& fighter = scene.CreateObject("Fighter");
        ring = &scene.CreateObject("Ring", &fighter.transform());
        sparkles = &ring->AddComponent<engine::ParticleSystem>();
        sparkles->playOnAwake = false;
        sparkles->rateOverTime = 0.0f;
        sparkles->startLifetime = {5.0f, 5.0f};
        sparkles->maxParticles = 300;
        sparkles->ReserveParticles();
        ring->SetActive(false);
        // Other effects shown at load and one hidden again: the render system's list of systems has room
        // to spare, as an arena's has by the time play begins.
        for (int i = 0; i < 3; ++i) {
            scene.CreateObject("Other").AddComponent<engine::ParticleSystem>().playOnAwake = false;
        }
        return true;
    });
    test.Frames(1);
    test.scene().Find("Other")->SetActive(false);
    test.Frames(1);

    test::allocations::Start();
    ring->SetActive(true);
    sparkles->Play();
    sparkles->Emit(sparkles->maxParticles + 20);
    test.Frames(1);
    EXPECT_EQ(test::allocations::Stop(), 0);
    EXPECT_EQ(sparkles->particleCount(), sparkles->maxParticles);
}

} // namespace
