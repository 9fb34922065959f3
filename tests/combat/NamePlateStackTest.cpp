// tests/combat/NamePlateStackTest.cpp: the plates of one folder settle their overlaps nearest first, every
// frame, without touching the heap.
#include "combat/ScreenLabel.h"
#include "support/CountingAllocator.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct Plate {
    float distance;
    glm::vec2 center;
    bool onScreen;
};

TEST(NamePlateStack, TheNearestPlateWinsAnOverlapAndASteadyFrameAllocatesNothing) {
    test::TestRuntime test;
    std::array<NamePlateFit*, 4> fits{};
    // Half size 60 x 20 each: A and B overlap, C stands apart, D is off screen over A.
    const std::array<Plate, 4> plates = {Plate{20.0f, {0.0f, 0.0f}, true}, Plate{10.0f, {50.0f, 10.0f}, true},
                                         Plate{5.0f, {400.0f, 0.0f}, true}, Plate{1.0f, {0.0f, 0.0f}, false}};
    test.Open(1, [&](engine::Scene& scene) {
        engine::GameObject& folder = scene.CreateObject("emptyForNames");
        folder.AddComponent<NamePlateStack>();
        for (size_t i = 0; i < plates.size(); ++i) {
            engine::GameObject& panel = scene.CreateObject("NamePanel", &folder.transform());
            NamePlateFit& fit = panel.AddComponent<NamePlateFit>();
            fit.distance = plates[i].distance;
            fit.center = plates[i].center;
            fit.onScreen = plates[i].onScreen;
            fit.halfSize = {60.0f, 20.0f};
            fits[i] = &fit;
        }
        return true;
    });
    test.Frames(2);
    EXPECT_TRUE(fits[0]->covered) << "the farther of two overlapping plates hides";
    EXPECT_FALSE(fits[1]->covered);
    EXPECT_FALSE(fits[2]->covered);
    EXPECT_FALSE(fits[3]->covered) << "a plate off screen covers nothing and is not covered";

    fits[1]->center = {400.0f, 200.0f}; // moved away: the first shows again
    test::allocations::Start();
    test.Frames(30);
    EXPECT_EQ(test::allocations::Stop(), 0);
    EXPECT_FALSE(fits[0]->covered);
}

} // namespace
