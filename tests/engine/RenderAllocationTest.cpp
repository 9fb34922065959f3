// tests/engine/RenderAllocationTest.cpp: drawn frames plan without allocating, even as the water in view
// grows from nothing to a full lobby's.
#include "engine/math.h"
#include "engine/render.h"

#include "support/CountingAllocator.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using engine::PrimitiveType;

// Stands in for the window's device: takes the plan and keeps only what it was asked to draw.
class CountingDevice final : public engine::GraphicsDevice {
public:
    explicit CountingDevice(size_t& instances)
        : mInstances(instances) {}
    void Render(const engine::RenderFrame& frame, engine::RenderStats& stats) override {
        mInstances = frame.instances.size();
        stats.batches = static_cast<int>(frame.batches.size());
    }

private:
    size_t& mInstances;
};

TEST(RenderAllocation, FramesWhoseWaterComesIntoViewAllocateNothing) {
    constexpr int kDrops = 1500;
    test::TestRuntime test;
    size_t drawn = 0;
    test.runtime.Get<engine::RenderSystem>().SetDevice(std::make_unique<CountingDevice>(drawn));
    std::vector<engine::GameObject*> drops;
    test.Open(1, [&](engine::Scene& scene) {
        engine::GameObject& camera = scene.CreateObject("Camera");
        camera.tag = "MainCamera";
        camera.transform().SetPosition({0.0f, 10.0f, -10.0f});
        camera.transform().SetRotation(engine::Euler(45.0f, 0.0f, 0.0f));
        camera.AddComponent<engine::Camera>();
        auto& floor = scene.CreateObject("Floor").AddComponent<engine::MeshRenderer>();
        floor.mesh = engine::Primitive(PrimitiveType::Cube);
        floor.material = engine::Material::Create(engine::Rgb(0xFFFFFF));
        floor.transform().SetLocalScale({20.0f, 0.5f, 20.0f});
        const auto water = engine::Material::Create(engine::Rgb(0x36C5FF));
        for (int i = 0; i < kDrops; ++i) {
            engine::GameObject& drop = scene.CreateObject("Drop");
            drop.transform().SetPosition({0.0f, 0.0f, -500.0f}); // behind the camera: not planned
            auto& renderer = drop.AddComponent<engine::MeshRenderer>();
            renderer.mesh =
                engine::Primitive(i % 2 ? PrimitiveType::Billboard : PrimitiveType::LowPolySphere);
            renderer.material = water;
            drops.push_back(&drop);
        }
        return true;
    });
    test.Frames(2);
    ASSERT_EQ(drawn, 1u); // the floor alone

    // A hundred drops more come into view each frame, as a lobby's guns open up.
    test::allocations::Start();
    for (int frame = 0; frame * 100 < kDrops; ++frame) {
        for (int i = frame * 100; i < (frame + 1) * 100; ++i) {
            // A 40-wide grid, 15 cm apart, in the middle of the view.
            const glm::vec3 at(static_cast<float>(i % 40) * 0.15f - 3.0f, 1.0f,
                               static_cast<float>(i / 40) * 0.15f - 3.0f);
            drops[static_cast<size_t>(i)]->transform().SetPosition(at);
        }
        test.Frames(1);
    }
    EXPECT_EQ(test::allocations::Stop(), 0);
    EXPECT_EQ(drawn, static_cast<size_t>(kDrops) + 1);
}

} // namespace
