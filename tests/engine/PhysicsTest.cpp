// tests/engine/PhysicsTest.cpp: bodies, forces, gravity, freezes, teleports, scale, layers and queries.
#include "engine/physics.h"

#include "engine/math.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::ForceMode;
using engine::GameObject;
using engine::LayerBit;
using engine::PhysicsWorld;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::SphereCollider;

// Checks the physics world by building small scenes in code, advancing them a known number of
// fixed steps and comparing poses, velocities, counters and query results with figures worked out
// by hand. The fixture opens an empty scene and fetches the world, its helpers add a floor, balls
// and upright capsules, and a test then steps the world directly. Two tests build their own
// runtime instead and run it by time. Several tests repeat one setup on two paths, an ordinary
// Bullet body and a water particle, and read the world's counters to see which path was taken. The
// expected numbers rest on a step of 0.02 s, so 50 steps make one second.
constexpr float kStep = engine::Time::kFixedDeltaTime;
constexpr int kWaterLayer = 4; // ignores itself in the fixtures that use it, so its spheres are particles

// A world stepped directly, one fixed step at a time, over a scene built in code.
class PhysicsTest : public ::testing::Test {
protected:
    // Opens scene 0 with a builder that adds nothing, then fetches the world, since the tests
    // reach it through this pointer. One test calls this again by hand to start each of its cases
    // from a new scene.
    void SetUp() override {
        t.Open(0, [](engine::Scene&) { return true; });
        world = &t.runtime.Get<PhysicsWorld>();
    }

    engine::Scene& scene() { return t.scene(); }
    // Runs the two halves of a fixed step in pairs, without the runtime's frame loop. Tests read
    // transforms after this returns, so a count of n means n whole steps, second half included.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            world->FixedStep(kStep);
            world->AfterFixedStep();
        }
    }

    // Takes the height of the upper face, not of the centre: the box is 1 high and centred on its
    // object, so the object goes 0.5 lower. It spans -20 to 20 in x and z and has no Rigidbody,
    // which makes it static.
    GameObject& Floor(float top = 0.0f, int layer = 0) {
        GameObject& floor = scene().CreateObject("floor");
        floor.SetLayer(layer);
        floor.transform().SetPosition(glm::vec3(0.0f, top - 0.5f, 0.0f));
        floor.AddComponent<BoxCollider>().SetSize(glm::vec3(40.0f, 1.0f, 40.0f));
        return floor;
    }
    // Returns the body; its collider and object are reached through it. Passing trigger and
    // kWaterLayer does not make a particle by itself: the test must also have told the world that
    // the layer ignores itself, as the first test shows by switching that rule.
    Rigidbody& Ball(const glm::vec3& at, float radius = 0.5f, bool trigger = false, int layer = 0) {
        GameObject& ball = scene().CreateObject("ball");
        ball.SetLayer(layer);
        ball.transform().SetPosition(at);
        auto& sphere = ball.AddComponent<SphereCollider>();
        sphere.SetRadius(radius);
        sphere.SetIsTrigger(trigger);
        return ball.AddComponent<Rigidbody>();
    }
    // The capsule is 2 high about its origin, so a fighter placed 1 above a floor's top starts out
    // standing on it. Turning about y stays free; x and z are frozen so that it cannot topple.
    Rigidbody& Fighter(const glm::vec3& at, float mass = 2.0f) {
        GameObject& fighter = scene().CreateObject("fighter");
        fighter.transform().SetPosition(at);
        fighter.AddComponent<CapsuleCollider>(); // radius 0.5, height 2
        auto& body = fighter.AddComponent<Rigidbody>();
        body.SetMass(mass);
        body.SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
        return body;
    }

    test::TestRuntime t;
    // Borrowed from the runtime above, which owns it; null until SetUp has run.
    PhysicsWorld* world = nullptr;
};

// ----------------------------------------------------------------------------------------- Forces, gravity

TEST_F(PhysicsTest, EachForceModeChangesVelocityOnceByItsRule) {
    struct Case {
        ForceMode mode;
        glm::vec3 expected; // for (6, 0, -3) on a 1.5 kg body
    };
    const glm::vec3 push(6.0f, 0.0f, -3.0f);
    const float mass = 1.5f;
    for (const bool particle : {false, true}) {
        // The same ball, a trigger on the water layer, goes down both paths: with the rule off it
        // is simulated as a Bullet body, with the rule on as a particle. The particle counter
        // further down confirms which one ran.
        world->IgnoreLayerCollision(kWaterLayer, kWaterLayer, particle);
        // Worked for x = 6, mass 1.5 and a step of 0.02: Force gives 6 · 0.02 / 1.5 = 0.08,
        // Acceleration 0.12, Impulse 4 and VelocityChange 6. No two modes agree, so a mix-up
        // between them shows.
        for (const Case c :
             {Case{ForceMode::Force, push * kStep / mass}, Case{ForceMode::Acceleration, push * kStep},
              Case{ForceMode::Impulse, push / mass}, Case{ForceMode::VelocityChange, push}}) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << static_cast<int>(c.mode) << (particle ? " particle" : " body"));
            Rigidbody& body = Ball(glm::vec3(0.0f, 10.0f, 0.0f), 0.1f, true, kWaterLayer);
            body.SetUseGravity(false);
            body.SetMass(mass);
            // One step with no force first, so that the push meets a body that has already been
            // simulated and is still at rest.
            Steps(1);
            body.AddForce(push, c.mode);
            EXPECT_EQ(body.velocity(), glm::vec3(0.0f)) << "acts in the next step, not at once";
            Steps(1);
            EXPECT_NEAR(body.velocity().x, c.expected.x, 1e-6f);
            EXPECT_NEAR(body.velocity().z, c.expected.z, 1e-6f);
            // Exact zero is fair here: gravity is off and the push has no y part, so nothing ever
            // adds to this axis.
            EXPECT_EQ(body.velocity().y, 0.0f);
            const glm::vec3 afterOne = body.velocity();
            Steps(3);
            EXPECT_EQ(body.velocity(), afterOne) << "a force lasts one step";
            EXPECT_EQ(world->stats().particles, particle ? 1 : 0);
            // Removes the ball before the next case puts another in the same place; otherwise the
            // particle count would rise above 1.
            scene().DestroyImmediate(body.gameObject());
        }
    }
}

TEST_F(PhysicsTest, FallFollowsSemiImplicitEulerOnBothPaths) {
    // Lets the second ball become a particle; the first stays on layer 0 and is not a trigger, so
    // it remains a Bullet body. They fall 5 apart and never meet.
    world->IgnoreLayerCollision(kWaterLayer, kWaterLayer);
    Rigidbody& solid = Ball(glm::vec3(0.0f, 100.0f, 0.0f));
    Rigidbody& water = Ball(glm::vec3(5.0f, 100.0f, 0.0f), 0.1f, true, kWaterLayer);
    Steps(50);
    // After n steps from rest: v = g·dt·n, y = y0 + g·dt²·n(n+1)/2.
    const float g = world->gravity().y;
    const float n = 50.0f;
    for (Rigidbody* body : {&solid, &water}) {
        EXPECT_NEAR(body->velocity().y, g * kStep * n, 1e-4f);
        // The velocity is updated before the position, so the first step already moves by g·dt².
        // With g = -9.81 and n = 50 the drop is 9.81 · 0.0004 · 1275 ≈ 5.003, against 4.905 for
        // the continuous fall. The tolerance of 0.001 tells the two apart.
        EXPECT_NEAR(body->transform().position().y, 100.0f + g * kStep * kStep * n * (n + 1.0f) / 2.0f,
                    1e-3f);
    }
}

TEST_F(PhysicsTest, BallLandsAndRestsOnTheFloor) {
    Floor(0.0f);
    Rigidbody& ball = Ball(glm::vec3(0.0f, 3.0f, 0.0f));
    // Free fall of 2.5 m takes √(2·2.5/9.81) ≈ 0.71 s: still falling at 0.6 s, resting well before 2 s.
    Steps(30);
    // After 30 steps the ball has dropped 9.81 · 0.0004 · 465 ≈ 1.82, to y ≈ 1.18, at about -5.9
    // per second, so both bounds hold with some room.
    EXPECT_GT(ball.transform().position().y, 0.9f);
    EXPECT_LT(ball.velocity().y, -5.0f);
    Steps(70);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(ball.velocity()), 0.0f, 0.05f);
}

TEST_F(PhysicsTest, DragAndGravitySwitchesAreHonoured) {
    Rigidbody& floating = Ball(glm::vec3(0.0f, 10.0f, 0.0f));
    floating.SetUseGravity(false);
    floating.SetDrag(5.0f);
    floating.SetVelocity(glm::vec3(4.0f, 0.0f, 0.0f));
    Steps(10);
    // Each step divides the velocity by 1 + 5 · 0.02 = 1.1. Ten steps leave 4 / 1.1^10 ≈ 1.54.
    EXPECT_NEAR(floating.velocity().x, 4.0f * std::pow(1.0f / (1.0f + 5.0f * kStep), 10.0f), 1e-3f);
    EXPECT_EQ(floating.transform().position().y, 10.0f);
}

// Floor drag holds a slide on a floor and lets go of a body that does not stand on it: one fighter slides on
// the floor, one rests on its rim with its centre out past the edge, one falls beside it; none has any other
// drag.
TEST_F(PhysicsTest, FloorDragStopsASlideButNotAFallOrASlipOffTheRim) {
    Floor(0.0f); // 40 wide: its edge at x = 20
    Rigidbody& sliding = Fighter(glm::vec3(0.0f, 1.0f, 0.0f));
    // The centre is 0.2 past the edge, so the foot meets the rim off its lowest point and the
    // contact pushes outwards as well as up. Placing it at z = 10 keeps it clear of the sliding
    // fighter.
    Rigidbody& slipping = Fighter(glm::vec3(20.2f, 1.0f, 10.0f)); // radius 0.5: its round foot on the rim
    Rigidbody& falling = Fighter(glm::vec3(30.0f, 20.0f, 0.0f));
    for (Rigidbody* body : {&sliding, &slipping, &falling}) {
        body->SetFloorDrag(50.0f);
    }
    // Two steps let the slider make contact with the floor before it is given speed. They also get
    // the falling one moving, so its speed can be taken as a baseline.
    Steps(2);
    sliding.SetVelocity(glm::vec3(10.0f, 0.0f, 0.0f));
    const float fallSpeed = -falling.velocity().y;
    Steps(10);
    EXPECT_LT(std::abs(sliding.velocity().x), 0.1f) << "the floor stops the slide";
    EXPECT_LT(sliding.transform().position().x, 1.0f);
    // Ten steps of gravity add 9.81 · 0.02 · 10 ≈ 1.96. Floor drag acting in the air would eat
    // into that gain.
    EXPECT_NEAR(-falling.velocity().y, fallSpeed + 9.81f * kStep * 10.0f, 0.05f) << "a fall keeps its speed";
    Steps(30);
    EXPECT_LT(slipping.transform().position().y, 0.0f) << "off the rim and falling";
    // Half a unit past the edge at x = 20 is the capsule's own radius, so by then no part of it is
    // above the floor.
    EXPECT_GT(slipping.transform().position().x, 20.5f);
}

TEST_F(PhysicsTest, AFloorVelocityIsAWalkThatAPushFadesInto) {
    Floor(0.0f);
    Rigidbody& walker = Fighter(glm::vec3(0.0f, 1.0f, 0.0f));
    // Starts so high that it is still in the air at the last check: 30 steps drop it by about 1.8
    // from y = 20.
    Rigidbody& leaper = Fighter(glm::vec3(8.0f, 20.0f, 0.0f));
    for (Rigidbody* body : {&walker, &leaper}) {
        body->SetFloorDrag(50.0f);
        // The 7 in y is there to be dropped. If it were kept, the walker would be driven off the
        // floor, which the check on its vertical speed would catch.
        body->SetFloorVelocity(glm::vec3(0.0f, 7.0f, 3.0f));
    }
    EXPECT_EQ(walker.floorVelocity(), glm::vec3(0.0f, 0.0f, 3.0f)) << "level only";
    Steps(20);
    // Less a little the floor's friction takes in each step.
    EXPECT_NEAR(walker.velocity().z, 3.0f, 0.15f) << "it walks at its floor velocity";
    EXPECT_NEAR(walker.velocity().y, 0.0f, 0.05f);
    // Adds a push of 10 across the walk and leaves the walking speed itself at 3, so that the
    // fading of x can be told apart from the walk along z.
    walker.SetVelocity(glm::vec3(10.0f, 0.0f, 3.0f));
    Steps(10);
    EXPECT_LT(std::abs(walker.velocity().x), 0.1f) << "a push across the walk fades";
    EXPECT_NEAR(walker.velocity().z, 3.0f, 0.15f) << "into the walk";
    EXPECT_NEAR(leaper.velocity().z, 0.0f, 1e-4f) << "in the air the walk does nothing";
}

TEST_F(PhysicsTest, KinematicBodyIgnoresForcesAndPushesWhenMoved) {
    Floor(0.0f);
    GameObject& pusher = scene().CreateObject("pusher");
    pusher.transform().SetPosition(glm::vec3(-3.0f, 1.0f, 0.0f));
    pusher.AddComponent<BoxCollider>().SetSize(glm::vec3(1.0f, 2.0f, 4.0f));
    Rigidbody& kinematic = pusher.AddComponent<Rigidbody>();
    kinematic.SetIsKinematic(true);
    Rigidbody& ball = Ball(glm::vec3(0.0f, 0.5f, 0.0f));
    Steps(5);
    // Large enough to throw a dynamic body far off, so the exact comparison of positions after it
    // shows that the force had no effect at all.
    kinematic.AddForce(glm::vec3(1000.0f, 0.0f, 0.0f));
    Steps(5);
    EXPECT_EQ(pusher.transform().position(), glm::vec3(-3.0f, 1.0f, 0.0f)) << "no gravity, no force";
    for (int i = 0; i < 60; ++i) {
        // The target is built from the transform as it stands, so the moves add up only if the
        // transform has caught up after each step. Sixty moves of 0.1 carry the pusher from x = -3
        // to x = 3.
        kinematic.MovePosition(pusher.transform().position() + glm::vec3(0.1f, 0.0f, 0.0f));
        Steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 3.0f, 1e-4f) << "the transform follows the moves";
    // The pusher is 1 wide, so its front face ends at x = 3.5, and a ball driven ahead of it must
    // have its centre beyond that.
    EXPECT_GT(ball.transform().position().x, 3.0f) << "the ball was pushed ahead";
}

TEST_F(PhysicsTest, FrozenAxesStayFrozen) {
    Floor(0.0f);
    Rigidbody& fighter = Fighter(glm::vec3(0.0f, 1.0f, 0.0f));
    Rigidbody& flat = Ball(glm::vec3(5.0f, 4.0f, 0.0f));
    // Gravity stays on for this ball, so holding y = 4 exactly means the freeze also cancels
    // gravity's pull.
    flat.SetConstraints(RigidbodyConstraints::FreezePositionY);
    Steps(10);
    // A hit high on the side would topple an unconstrained capsule.
    Rigidbody& hit = Ball(glm::vec3(-1.5f, 1.8f, 0.0f), 0.3f);
    hit.SetUseGravity(false);
    hit.SetMass(5.0f);
    hit.SetVelocity(glm::vec3(12.0f, 0.0f, 0.0f));
    // The 7 along the frozen axis must vanish while the 1 along x survives: 40 steps · 0.02 · 1
    // moves the ball from x = 5 to 5.8.
    flat.SetVelocity(glm::vec3(1.0f, 7.0f, 0.0f));
    Steps(40);
    // The up vector does not change when the capsule turns about y, so this looks at the two
    // frozen axes and leaves the free one out of it.
    const glm::vec3 up = fighter.transform().up();
    EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "rotation x and z frozen";
    EXPECT_GT(fighter.transform().position().x, 0.1f) << "but it was pushed";
    EXPECT_EQ(flat.transform().position().y, 4.0f);
    EXPECT_EQ(flat.velocity().y, 0.0f);
    EXPECT_NEAR(flat.transform().position().x, 5.8f, 1e-3f);
}

// A water particle is damped and held on its frozen axes by the factors Bullet uses for its bodies, so the
// same settings slow both paths alike: each free axis by 1 / (1 + drag·dt) per step, a frozen one to 0.
TEST_F(PhysicsTest, DragAndFrozenAxesActAlikeOnBothPaths) {
    world->IgnoreLayerCollision(kWaterLayer, kWaterLayer);
    struct Case {
        const char* name;
        float drag;
        float angularDrag;
        RigidbodyConstraints constraints;
        int frozenAxis;         // the position axis the constraints freeze, or -1
        int frozenRotationAxis; // the rotation axis they freeze, or -1
    };
    for (const Case c :
         {Case{"drag", 5.0f, 0.0f, RigidbodyConstraints::None, -1, -1},
          Case{"angular drag, frozen y", 0.0f, 3.0f, RigidbodyConstraints::FreezePositionY, 1, -1},
          Case{"drag, frozen x and rotation z", 2.0f, 1.0f,
               RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationZ, 0, 2}}) {
        SCOPED_TRACE(c.name);
        const glm::vec3 start(4.0f, 3.0f, -2.0f);
        const glm::vec3 spin(1.0f, -2.0f, 0.5f);
        // What is left after ten steps. Drag 5 keeps 1 / 1.1^10 ≈ 0.386, so a start of 4 ends near
        // 1.54; drag 2 keeps 1 / 1.04^10 ≈ 0.676. A drag of 0 gives exactly 1, which leaves the
        // speed alone.
        const float kept = std::pow(1.0f / (1.0f + c.drag * kStep), 10.0f);
        const float keptAngular = std::pow(1.0f / (1.0f + c.angularDrag * kStep), 10.0f);
        for (const bool particle : {false, true}) {
            SCOPED_TRACE(particle ? "particle" : "body");
            // The two runs differ in trigger flag and layer alone. Everything set below is shared,
            // so a difference in the results comes from the path taken.
            Rigidbody& body = Ball(glm::vec3(0.0f, 10.0f, 0.0f), 0.1f, particle, particle ? kWaterLayer : 0);
            body.SetUseGravity(false);
            body.SetDrag(c.drag);
            body.SetAngularDrag(c.angularDrag);
            body.SetConstraints(c.constraints);
            body.SetVelocity(start);
            body.SetAngularVelocity(spin);
            Steps(10);
            EXPECT_EQ(world->stats().particles, particle ? 1 : 0);
            for (int axis = 0; axis < 3; ++axis) {
                SCOPED_TRACE(axis);
                // Worked for the last case: x is frozen and must read 0, y ends at 3 · 0.676 ≈
                // 2.03 and z at -2 · 0.676 ≈ -1.35. The start speed on the frozen axis is not
                // zero, so the freeze has something to remove.
                EXPECT_NEAR(body.velocity()[axis], axis == c.frozenAxis ? 0.0f : start[axis] * kept, 1e-3f);
                EXPECT_NEAR(body.angularVelocity()[axis],
                            axis == c.frozenRotationAxis ? 0.0f : spin[axis] * keptAngular, 1e-3f);
            }
            scene().DestroyImmediate(body.gameObject());
        }
    }
}

// ------------------------------------------------------------------------------- Transforms and activity

TEST_F(PhysicsTest, WritingTheTransformTeleportsAndKeepsVelocity) {
    world->IgnoreLayerCollision(kWaterLayer, kWaterLayer);
    for (const bool particle : {false, true}) {
        SCOPED_TRACE(particle ? "particle" : "body");
        Rigidbody& body = Ball(glm::vec3(0.0f, 5.0f, 0.0f), 0.1f, particle, particle ? kWaterLayer : 0);
        body.SetUseGravity(false);
        body.SetVelocity(glm::vec3(1.0f, 0.0f, 0.0f));
        Steps(5);
        EXPECT_NEAR(body.transform().position().x, 5 * kStep, 1e-5f);
        // Written between steps, with no call to the body. The next step must start from here and
        // add its own 1 · 0.02, giving 20.02; falling back to the simulated pose would give about
        // 0.12.
        body.transform().SetPosition(glm::vec3(20.0f, 5.0f, 0.0f));
        Steps(1);
        EXPECT_NEAR(body.transform().position().x, 20.0f + kStep, 1e-5f);
        EXPECT_EQ(body.velocity(), glm::vec3(1.0f, 0.0f, 0.0f));
        scene().DestroyImmediate(body.gameObject());
    }
}

TEST_F(PhysicsTest, RotationWriteTurnsTheBodyAboutItsCollider) {
    // A capsule centred one unit above its origin, lying along x after a 90° turn about z.
    Floor(0.0f);
    GameObject& log = scene().CreateObject("log");
    log.transform().SetPosition(glm::vec3(0.0f, 3.0f, 0.0f));
    auto& capsule = log.AddComponent<CapsuleCollider>();
    capsule.SetCenter(glm::vec3(0.0f, 1.0f, 0.0f));
    capsule.SetHeight(4.0f);
    Rigidbody& body = log.AddComponent<Rigidbody>();
    // With all rotation frozen the log keeps the lying pose it is given next and neither rolls nor
    // tips on landing.
    body.SetConstraints(RigidbodyConstraints::FreezeRotation);
    // Written after the body was added but before the first step. The capsule's centre swings from
    // above the origin to one unit beside it, while the origin keeps its place.
    log.transform().SetRotation(engine::Euler(0.0f, 0.0f, 90.0f));
    Steps(100);
    // Resting on its side, turned about the collider's center: the capsule's axis lies at its radius above
    // the floor, the origin stays under where it was, and the center sits one unit beside it.
    const glm::vec3 center = log.transform().TransformPoint(capsule.center());
    EXPECT_NEAR(center.y, 0.5f, 0.02f);
    EXPECT_NEAR(std::abs(center.x), 1.0f, 1e-3f);
    EXPECT_NEAR(log.transform().position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(log.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, GrowingScaleResizesTheShape) {
    Floor(0.0f);
    Rigidbody& fighter = Fighter(glm::vec3(0.0f, 1.0f, 0.0f));
    Steps(30);
    EXPECT_NEAR(fighter.transform().position().y, 1.0f, 0.02f);
    // Grown three times: the capsule is 6 high, so it rests with its origin 3 above the floor.
    for (int i = 1; i <= 20; ++i) {
        // The scale climbs from 1.1 to 3.0, one tenth a step. Each growth pushes the foot about
        // 0.1 into the floor, which the contact has to undo, so the fighter is lifted in small
        // amounts rather than in one jump.
        fighter.transform().SetLocalScale(glm::vec3(1.0f + 0.1f * static_cast<float>(i)));
        Steps(1);
    }
    Steps(60);
    EXPECT_NEAR(fighter.transform().position().y, 3.0f, 0.05f);
    std::vector<Collider*> found;
    // The probe covers x from 1.2 to 1.4 at the capsule's middle, out of reach of the old radius
    // of 0.5 and far above the floor. One hit therefore means that the query sees the resized
    // shape.
    world->OverlapSphere(glm::vec3(1.3f, 3.0f, 0.0f), 0.1f, LayerBit(0), found);
    ASSERT_EQ(found.size(), 1u) << "the grown radius (1.5) reaches x = 1.3";
    EXPECT_EQ(&found[0]->gameObject(), &fighter.gameObject());
}

TEST_F(PhysicsTest, DeactivatedBodyLeavesAndReturnsWhereItsTransformIs) {
    Floor(0.0f);
    Rigidbody& ball = Ball(glm::vec3(0.0f, 0.5f, 0.0f));
    Steps(5);
    ball.gameObject().SetActive(false);
    // Taken right after the switch, with no step between, as the baseline for the count once the
    // ball is back.
    const int withoutBall = world->stats().bulletObjects;
    std::vector<Collider*> found;
    // The probe straddles the floor's top and the bottom of the ball's old place, so a ball left
    // behind would make two hits.
    world->OverlapSphere(glm::vec3(0.0f, 0.05f, 0.0f), 0.1f, LayerBit(0), found);
    EXPECT_EQ(found.size(), 1u) << "only the floor is left";
    ball.transform().SetPosition(glm::vec3(4.0f, 6.0f, 0.0f));
    Steps(20);
    EXPECT_EQ(ball.transform().position(), glm::vec3(4.0f, 6.0f, 0.0f)) << "an inactive body does not move";
    ball.gameObject().SetActive(true);
    Steps(1);
    EXPECT_EQ(world->stats().bulletObjects, withoutBall + 1);
    // One step of gravity lowers the ball by about 0.004. Being under 6 at all shows that it is
    // simulated again, and from the position written while it was inactive.
    EXPECT_LT(ball.transform().position().y, 6.0f);
    EXPECT_NEAR(ball.transform().position().x, 4.0f, 1e-5f);
}

// A static collider that leaves keeps its Bullet object in the world, out of play, for the next one to take.
TEST_F(PhysicsTest, AStaticColliderThatLeftIsOutOfPlayAndItsSuccessorHoldsAtOnce) {
    struct Case {
        const char* name;
        bool sphere; // the successor's kind; the first is a box
    };
    for (const Case c : {Case{"a box after a box", false}, Case{"a sphere after a box", true}}) {
        SCOPED_TRACE(c.name);
        // The fixture's own call covers just the start of the test. Calling it here opens a new
        // scene for the second case too, so the balls and ledges of the first do not take part.
        SetUp();
        GameObject& ledge = scene().CreateObject("ledge");
        ledge.transform().SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        ledge.AddComponent<BoxCollider>().SetSize(glm::vec3(4.0f, 1.0f, 4.0f));
        Rigidbody& ball = Ball(glm::vec3(0.0f, 0.5f, 0.0f));
        Steps(30);
        ASSERT_NEAR(ball.transform().position().y, 0.5f, 0.05f);

        ledge.SetActive(false);
        ASSERT_GE(world->stats().parked, 1) << "the ledge's object waits in the world";
        engine::RaycastHit hit;
        EXPECT_FALSE(
            world->Raycast(glm::vec3(3.0f, 5.0f, 0.0f), -engine::kUp, 20.0f, engine::kAllLayers, hit))
            << "rays pass where the ledge was";
        std::vector<Collider*> found;
        // The centre lies inside the ledge's old box, which reached 2 to each side, and is more
        // than 2 away from the ball's centre. A hit could therefore come only from the ledge.
        world->OverlapSphere(glm::vec3(1.5f, -0.5f, 1.5f), 0.2f, engine::kAllLayers, found);
        EXPECT_TRUE(found.empty()) << "overlaps find nothing there";

        // The successor takes the parked object in the same frame, under the ball at rest.
        GameObject& next = scene().CreateObject("next");
        if (c.sphere) {
            // A radius of 2 around y = -2 puts the sphere's top at y = 0, level with the box it
            // replaces, so the resting ball has support at the same height in both cases.
            next.transform().SetPosition(glm::vec3(0.0f, -2.0f, 0.0f));
            next.AddComponent<SphereCollider>().SetRadius(2.0f);
        } else {
            next.transform().SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
            next.AddComponent<BoxCollider>().SetSize(glm::vec3(4.0f, 1.0f, 4.0f));
        }
        // The lowest point over all the steps is kept because a ball that sinks and is then pushed
        // back up would look right at the end.
        float lowest = ball.transform().position().y;
        for (int i = 0; i < 30; ++i) {
            Steps(1);
            lowest = std::min(lowest, ball.transform().position().y);
        }
        // Bullet pairs a resting ball anew only once it leaves its broadphase bounds (0.05 of slack); the
        // successor must hold it before that.
        EXPECT_GT(lowest, 0.48f) << "the ball rests on the successor from the first step";

        next.SetActive(false);
        Steps(30);
        // Thirty steps of free fall take the ball about 1.8 down from 0.5, to y ≈ -1.3.
        EXPECT_LT(ball.transform().position().y, -1.0f) << "a parked object holds nothing up";
    }
}

TEST_F(PhysicsTest, ReservedBulletObjectsGoToTheirOwnColliderAndLeaveWithAnObjectNeverUsed) {
    // The object is switched off before its collider is added, so the ledge is never in play until
    // a test activates it. Both ledges share one place, which is harmless while they are inactive.
    auto inactiveLedge = [&](const char* name) -> GameObject& {
        GameObject& ledge = scene().CreateObject(name);
        ledge.SetActive(false);
        ledge.transform().SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        ledge.AddComponent<BoxCollider>().SetSize(glm::vec3(4.0f, 1.0f, 4.0f));
        return ledge;
    };
    GameObject& used = inactiveLedge("used");
    GameObject& unused = inactiveLedge("unused");
    world->ReserveFor(used);
    world->ReserveFor(unused);
    Steps(1);
    ASSERT_EQ(world->stats().parked, 2);
    // A reserved object counts as parked and not among the Bullet objects, so the two counters
    // together show where it is. Activating the ledge moves one from the first to the second.
    ASSERT_EQ(world->stats().bulletObjects, 0) << "reserved objects are out of play";

    Rigidbody& ball = Ball(glm::vec3(0.0f, 0.5f, 0.0f));
    used.SetActive(true);
    Steps(30);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f) << "the reserved ledge holds the ball";
    EXPECT_EQ(world->stats().parked, 1) << "it took its own reservation";

    scene().DestroyImmediate(unused);
    GameObject& other = scene().CreateObject("other");
    other.transform().SetPosition(glm::vec3(10.0f, 0.0f, 0.0f));
    other.AddComponent<BoxCollider>();
    Steps(1);
    EXPECT_EQ(world->stats().parked, 0) << "the gone object's reservation is let go at the next build";
    // The used ledge, the ball and the new box, which stands 10 away so that it does not touch the
    // others.
    EXPECT_EQ(world->stats().bulletObjects, 3);
}

TEST_F(PhysicsTest, SameSceneAndInputsGiveTheSamePoses) {
    // Builds a whole runtime of its own on every call, so nothing can carry over from the first
    // run to the second. The pose and the Euler angles of each object are appended in the scene's
    // own order, which must match as well.
    const auto run = [](std::vector<glm::vec3>& poses) {
        test::TestRuntime runtime;
        runtime.runtime.Get<PhysicsWorld>().IgnoreLayerCollision(kWaterLayer, kWaterLayer);
        runtime.Open(0, [](engine::Scene& scene) {
            GameObject& floor = scene.CreateObject("floor");
            floor.transform().SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
            floor.AddComponent<BoxCollider>().SetSize(glm::vec3(30.0f, 1.0f, 30.0f));
            for (int i = 0; i < 12; ++i) {
                GameObject& box = scene.CreateObject("box" + std::to_string(i));
                // Centres are 1.1 apart in height and the boxes are 1 high and turned about y
                // only, so none overlap at the start. The small shifts in x and z make the pile
                // topple into many contacts, where a difference in order would soon show.
                box.transform().SetPosition(glm::vec3(0.3f * static_cast<float>(i % 3),
                                                      1.0f + 1.1f * static_cast<float>(i),
                                                      0.2f * static_cast<float>(i % 2)));
                box.transform().SetRotation(engine::Euler(0.0f, 17.0f * static_cast<float>(i), 0.0f));
                box.AddComponent<BoxCollider>();
                box.AddComponent<Rigidbody>().SetVelocity(glm::vec3(0.0f, 0.0f, i % 2 ? 0.5f : -0.5f));
            }
            // Water thrown through the pile.
            for (int i = 0; i < 6; ++i) {
                GameObject& drop = scene.CreateObject("drop" + std::to_string(i));
                drop.SetLayer(kWaterLayer);
                drop.transform().SetPosition(glm::vec3(-6.0f, 1.0f + 2.0f * static_cast<float>(i), 0.0f));
                auto& sphere = drop.AddComponent<SphereCollider>();
                sphere.SetRadius(0.2f);
                sphere.SetIsTrigger(true);
                auto& body = drop.AddComponent<Rigidbody>();
                body.SetDrag(0.3f);
                body.SetVelocity(glm::vec3(4.0f, 3.0f, 0.1f * static_cast<float>(i)));
                body.SetAngularVelocity(glm::vec3(0.0f, 2.0f, 1.0f));
            }
            return true;
        });
        runtime.RunFor(3.0f);
        runtime.scene().ForEachObject([&](GameObject& object) {
            poses.push_back(object.transform().position());
            poses.push_back(object.transform().eulerAngles());
        });
    };
    std::vector<glm::vec3> first;
    std::vector<glm::vec3> second;
    run(first);
    run(second);
    // Two vectors for each of 19 objects: the floor, 12 boxes and 6 drops. The count comes first
    // so that two empty lists cannot pass as equal.
    ASSERT_EQ(first.size(), 38u);
    // Compares floats exactly, with no tolerance: the runs must agree to the last digit and not
    // just look alike.
    EXPECT_EQ(first, second);
}

// ------------------------------------------------------------------------------------ Layers and queries

TEST_F(PhysicsTest, IgnoredLayersPassThroughEachOther) {
    struct Case {
        int ballLayer;
        int floorLayer;
        bool ignored;
    };
    for (const Case c : {Case{0, 0, false}, Case{3, 0, false}, Case{3, 5, true}, Case{5, 5, true}}) {
        SCOPED_TRACE(testing::Message() << c.ballLayer << " on " << c.floorLayer);
        test::TestRuntime runtime;
        runtime.Open(0, [](engine::Scene&) { return true; });
        PhysicsWorld& physics = runtime.runtime.Get<PhysicsWorld>();
        physics.IgnoreLayerCollision(3, 5);
        physics.IgnoreLayerCollision(5, 5);
        EXPECT_EQ(physics.GetIgnoreLayerCollision(c.ballLayer, c.floorLayer), c.ignored);
        GameObject& floor = runtime.scene().CreateObject("floor");
        floor.SetLayer(c.floorLayer);
        floor.transform().SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        floor.AddComponent<BoxCollider>().SetSize(glm::vec3(10.0f, 1.0f, 10.0f));
        GameObject& ball = runtime.scene().CreateObject("ball");
        ball.SetLayer(c.ballLayer);
        ball.transform().SetPosition(glm::vec3(0.0f, 1.0f, 0.0f));
        ball.AddComponent<SphereCollider>();
        ball.AddComponent<Rigidbody>();
        // One second decides both outcomes: a ball held by the floor has landed from y = 1 and
        // come to rest at its radius, while one that passes through is near y = -4.
        runtime.RunFor(1.0f);
        if (c.ignored) {
            EXPECT_LT(ball.transform().position().y, -1.0f);
        } else {
            EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
        }
    }
}

TEST_F(PhysicsTest, ChangingTheMatrixOrTheLayerRefilters) {
    Floor(0.0f, 2);
    Rigidbody& ball = Ball(glm::vec3(0.0f, 0.5f, 0.0f), 0.5f, false, 1);
    Steps(10);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    // The rule changes while the ball is resting on the floor, so a contact that already exists
    // has to be dropped, not just new ones refused.
    world->IgnoreLayerCollision(1, 2);
    Steps(10);
    // Ten steps of free fall are 9.81 · 0.0004 · 55 ≈ 0.22, which takes the ball to about 0.28.
    EXPECT_LT(ball.transform().position().y, 0.3f) << "falls through once the layers ignore each other";
    ball.transform().SetPosition(glm::vec3(0.0f, 0.5f, 0.0f));
    // Writing the transform keeps the velocity, so without this the ball would come back still
    // moving at its falling speed.
    ball.SetVelocity(glm::vec3(0.0f));
    // Layers 1 and 2 go on ignoring each other; the ball is held again purely because it has left
    // layer 1. This also checks that a layer changed on an existing body takes effect.
    ball.gameObject().SetLayer(3);
    Steps(10);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f) << "layer 3 still meets the floor";
}

TEST_F(PhysicsTest, OverlapSphereHonoursTheMaskAndReturnsCreationOrder) {
    world->IgnoreLayerCollision(kWaterLayer, kWaterLayer);
    // A static wall, a body, a static trigger and a particle are created in turn, so the expected
    // order mixes the kinds. Results gathered kind by kind and left unsorted would fail.
    GameObject& wall = scene().CreateObject("wall");
    wall.SetLayer(2);
    wall.transform().SetPosition(glm::vec3(2.0f, 0.0f, 0.0f));
    wall.AddComponent<BoxCollider>().SetSize(glm::vec3(1.0f, 4.0f, 4.0f));
    Rigidbody& fighter = Fighter(glm::vec3(-1.0f, 0.0f, 0.0f));
    fighter.SetUseGravity(false);
    fighter.gameObject().SetLayer(1);
    GameObject& pickup = scene().CreateObject("pickup");
    pickup.SetLayer(1);
    pickup.transform().SetPosition(glm::vec3(0.0f, 1.2f, 0.0f));
    auto& pickupVolume = pickup.AddComponent<BoxCollider>();
    pickupVolume.SetIsTrigger(true);
    Rigidbody& drop = Ball(glm::vec3(0.0f, -1.0f, 0.0f), 0.2f, true, kWaterLayer);
    drop.SetUseGravity(false);
    Ball(glm::vec3(9.0f, 0.0f, 0.0f), 0.5f, false, 1).SetUseGravity(false); // out of reach

    struct Case {
        uint32_t mask;
        std::vector<std::string> expected;
    };
    for (const Case& c :
         {Case{engine::kAllLayers, {"wall", "fighter", "pickup", "ball"}},
          Case{LayerBit(1), {"fighter", "pickup"}},
          Case{LayerBit(2) | LayerBit(kWaterLayer), {"wall", "ball"}}, Case{LayerBit(7), {}}}) {
        SCOPED_TRACE(c.mask);
        std::vector<Collider*> found{nullptr}; // cleared by the query
        // No step has run since the scene was built, so the query must see new colliders by
        // itself. The reach of 1.6 just takes in the wall, whose near face is at x = 1.5.
        world->OverlapSphere(glm::vec3(0.0f), 1.6f, c.mask, found);
        std::vector<std::string> names;
        for (const Collider* collider : found) {
            names.push_back(collider->gameObject().name);
        }
        EXPECT_EQ(names, c.expected);
    }
    // Without a step in between, a transform write is seen at once.
    wall.transform().SetPosition(glm::vec3(20.0f, 0.0f, 0.0f));
    std::vector<Collider*> found;
    world->OverlapSphere(glm::vec3(0.0f), 1.6f, LayerBit(2), found);
    EXPECT_TRUE(found.empty());
}

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderOnTheMask) {
    world->IgnoreLayerCollision(kWaterLayer, kWaterLayer);
    Floor(0.0f, 8);
    GameObject& crate = scene().CreateObject("crate");
    crate.SetLayer(2);
    crate.transform().SetPosition(glm::vec3(0.0f, 2.0f, 0.0f));
    crate.AddComponent<BoxCollider>();
    Rigidbody& drop = Ball(glm::vec3(0.0f, 6.0f, 0.0f), 0.25f, true, kWaterLayer);
    drop.SetUseGravity(false);

    struct Case {
        uint32_t mask;
        float maxDistance;
        const char* expected; // null: no hit
        float distance;
    };
    const glm::vec3 from(0.0f, 10.0f, 0.0f);
    // Distances are from y = 10 down to each upper face: the ball's at 6.25 gives 3.75, the
    // crate's at 2.5 gives 7.5 and the floor's at 0 gives 10. The limit of 9.5 stops just short of
    // the floor.
    for (const Case& c : {Case{engine::kAllLayers, engine::kInfiniteDistance, "ball", 3.75f},
                          Case{LayerBit(8) | LayerBit(2), engine::kInfiniteDistance, "crate", 7.5f},
                          Case{LayerBit(8), engine::kInfiniteDistance, "floor", 10.0f},
                          Case{LayerBit(8), 9.5f, nullptr, 0.0f},
                          Case{LayerBit(3), engine::kInfiniteDistance, nullptr, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.maxDistance);
        engine::RaycastHit hit;
        // The direction has length 2 on purpose. Distances must still come out in world units, so
        // the ray has to be normalised; otherwise the crate would be reported at 3.75 instead of
        // 7.5.
        const bool found = world->Raycast(from, glm::vec3(0.0f, -2.0f, 0.0f), c.maxDistance, c.mask, hit);
        // An assert, not an expect: if a hit were reported where none is expected, the code below
        // would compare a name with a null pointer.
        ASSERT_EQ(found, c.expected != nullptr);
        if (found) {
            EXPECT_EQ(hit.collider->gameObject().name, c.expected);
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
            EXPECT_NEAR(hit.point.y, 10.0f - c.distance, 1e-3f);
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
        }
    }
    engine::RaycastHit sideways;
    EXPECT_FALSE(world->Raycast(from, glm::vec3(1.0f, 0.0f, 0.0f), engine::kInfiniteDistance,
                                engine::kAllLayers, sideways));
}

TEST_F(PhysicsTest, MeshFloorCarriesBodiesAndAnswersRays) {
    // A 10 × 10 floor of two triangles at height 1, scaled twice as wide.
    GameObject& floor = scene().CreateObject("mesh");
    floor.transform().SetPosition(glm::vec3(0.0f, 1.0f, 0.0f));
    floor.transform().SetLocalScale(glm::vec3(2.0f, 1.0f, 2.0f));
    const std::vector<glm::vec3> vertices{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Both triangles wind so that their normals point up, the side on which the fighter lands and
    // from which the ray comes.
    const std::vector<uint32_t> indices{0, 2, 1, 0, 3, 2};
    floor.AddComponent<engine::MeshCollider>().SetMesh(vertices, indices);
    // At (8, 8) there is floor only once the scale is applied: the vertices reach 5, the scaled
    // mesh 10. Standing there puts the capsule's origin 1 above the mesh, at y = 2.
    Rigidbody& fighter = Fighter(glm::vec3(8.0f, 3.0f, 8.0f));
    Steps(80);
    EXPECT_NEAR(fighter.transform().position().y, 2.0f, 0.03f) << "stands on the scaled part of the floor";
    engine::RaycastHit hit;
    // Aims at the opposite corner region from the fighter, again beyond the unscaled vertices.
    // From y = 5 to the mesh at y = 1 is a distance of 4.
    ASSERT_TRUE(world->Raycast(glm::vec3(-9.0f, 5.0f, 9.0f), glm::vec3(0.0f, -1.0f, 0.0f),
                               engine::kInfiniteDistance, engine::kAllLayers, hit));
    EXPECT_EQ(&hit.collider->gameObject(), &floor);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    // One unit past the scaled edge at x = -10, so the mesh must end there too.
    EXPECT_FALSE(world->Raycast(glm::vec3(-11.0f, 5.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f),
                                engine::kInfiniteDistance, engine::kAllLayers, hit));
}

} // namespace
