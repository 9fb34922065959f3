// tests/engine/PhysicsAllocationTest.cpp: a steady lobby step, with water hitting fighters and pooled drops
// handed out and returned thousands of times a second, allocates nothing.
#include "engine/math.h"
#include "engine/physics.h"

#include "support/CountingAllocator.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::CapsuleCollider;
using engine::Collider;
using engine::Component;
using engine::GameObject;
using engine::PhysicsWorld;
using engine::Rigidbody;
using engine::SphereCollider;

// Ten capsules circle on a mesh floor while pooled sphere triggers are launched at them from the
// centre, by one lambda that runs a single fixed step per call. Drop and Fighter report through
// int pointers into the test's own counters, which must be set before the first step. The first
// 200 frames run uncounted and the next 200 with the allocation counter on; the event counts then
// show that the counted part had real work in it.
constexpr int kWaterLayer = 4;
// At 60 a frame each drop is reused after 10 frames, 0.2 s, in which a horizontal speed of 20
// covers the 4 units to the fighters' circle.
constexpr int kDrops = 600;

// A drop goes back to its pool when it hits a fighter, as the game's water does.
class Drop : public Component {
public:
    int* hits = nullptr;
    void OnTriggerEnter(Collider& other) override {
        if (other.gameObject().tag == "bot0") {
            ++*hits;
            gameObject().SetActive(false);
        }
    }
};

class Fighter : public Component {
public:
    int index = 0;
    int* stays = nullptr;
    void FixedUpdate() override {
        // Moved by writing its position, as the game's movement does.
        const float angle =
            0.628f * static_cast<float>(index) + 0.01f * static_cast<float>(runtime().time.frameCount());
        // Ten fighters 0.628 rad apart fill the circle; y is kept as it is, so gravity and the
        // floor decide the height.
        transform().SetPosition(
            glm::vec3(4.0f * std::cos(angle), transform().position().y, 4.0f * std::sin(angle)));
    }
    void OnCollisionStay(const engine::Collision&) override { ++*stays; }
};

TEST(PhysicsAllocation, SteadyStepsAndPoolChurnAllocateNothing) {
    test::allocations::CountBullet();
    test::TestRuntime t;
    t.Open(0, [](engine::Scene&) { return true; });
    // A layer that ignores itself sends its drops down the particle path, which the Bullet object
    // count at the end relies on.
    t.runtime.Get<PhysicsWorld>().IgnoreLayerCollision(kWaterLayer, kWaterLayer);
    engine::Scene& scene = t.scene();
    int hits = 0;
    int stays = 0;

    GameObject& floor = scene.CreateObject("floor");
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
    for (int z = 0; z <= 8; ++z) {
        for (int x = 0; x <= 8; ++x) {
            vertices.emplace_back(-20.0f + 5.0f * static_cast<float>(x), 0.0f,
                                  -20.0f + 5.0f * static_cast<float>(z));
        }
    }
    for (uint32_t z = 0; z < 8; ++z) {
        for (uint32_t x = 0; x < 8; ++x) {
            const uint32_t i = z * 9 + x;
            // Rows hold nine vertices, so cell (0, 0) gives triangles 0, 9, 1 and 1, 9, 10, both
            // wound to face up.
            indices.insert(indices.end(), {i, i + 9, i + 1, i + 1, i + 9, i + 10});
        }
    }
    floor.AddComponent<engine::MeshCollider>().SetMesh(vertices, indices);
    for (int i = 0; i < 10; ++i) {
        GameObject& fighter = scene.CreateObject("fighter" + std::to_string(i));
        fighter.tag = "bot0";
        fighter.transform().SetPosition(glm::vec3(0.0f, 1.5f, 0.0f));
        fighter.transform().SetLocalScale(glm::vec3(1.5f));
        fighter.AddComponent<CapsuleCollider>();
        auto& body = fighter.AddComponent<Rigidbody>();
        body.SetMass(2.0f);
        body.SetConstraints(engine::RigidbodyConstraints::FreezeRotationX |
                            engine::RigidbodyConstraints::FreezeRotationZ);
        auto& mover = fighter.AddComponent<Fighter>();
        mover.index = i;
        mover.stays = &stays;
    }
    std::vector<GameObject*> drops;
    for (int i = 0; i < kDrops; ++i) {
        GameObject& drop = scene.CreateObject("drop");
        drop.SetLayer(kWaterLayer);
        auto& sphere = drop.AddComponent<SphereCollider>();
        sphere.SetRadius(0.15f);
        sphere.SetIsTrigger(true);
        drop.AddComponent<Rigidbody>().SetMass(0.05f);
        drop.AddComponent<Drop>().hits = &hits;
        drop.SetActive(false);
        drops.push_back(&drop);
    }
    // Each frame 60 drops (3,000 a second) are handed out from the centre towards the fighters around it;
    // the oldest are returned first.
    size_t next = 0;
    const auto frame = [&](int number) {
        for (int k = 0; k < 60; ++k) {
            GameObject& drop = *drops[next];
            next = (next + 1) % drops.size();
            // Ends the flight of a drop that hit nothing; one that hit a fighter is already
            // inactive.
            drop.SetActive(false);
            const float angle = 0.137f * static_cast<float>(number * 60 + k);
            drop.transform().SetPosition(glm::vec3(0.0f, 1.0f + 0.01f * static_cast<float>(k), 0.0f));
            drop.SetActive(true);
            auto& body = *drop.GetComponent<Rigidbody>();
            body.SetVelocity(glm::vec3(20.0f * std::cos(angle), 2.0f, 20.0f * std::sin(angle)));
            body.AddForce(glm::vec3(0.0f, 0.0f, 1.0f));
        }
        t.runtime.Frame(engine::Time::kFixedDeltaTime);
    };
    // Takes the whole pool round 20 times, so that storage which grows with the load has grown
    // before counting starts.
    for (int i = 0; i < 200; ++i) {
        frame(i);
    }
    const int hitsBefore = hits;
    const int staysBefore = stays;
    test::allocations::Start();
    for (int i = 200; i < 400; ++i) {
        frame(i);
    }
    EXPECT_EQ(test::allocations::Stop(), 0);
    EXPECT_GT(hits - hitsBefore, 1000) << "the water must really hit the fighters";
    // One floor contact per fighter gives about 2,000 stays in 200 steps, so this asks for at
    // least half.
    EXPECT_GT(stays - staysBefore, 1000) << "and the fighters stand on the floor";
    // Ten fighters and the floor make the 11.
    EXPECT_EQ(t.runtime.Get<PhysicsWorld>().stats().bulletObjects, 11) << "drops never become Bullet bodies";
}

} // namespace
