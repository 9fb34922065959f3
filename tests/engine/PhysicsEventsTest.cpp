// tests/engine/PhysicsEventsTest.cpp: contact and trigger events: order, counts, both sides, leaving during
// delivery, and the water path giving the same events as Bullet's bodies.
#include "engine/math.h"
#include "engine/physics.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::Collision;
using engine::Component;
using engine::GameObject;
using engine::PhysicsWorld;
using engine::Ref;
using engine::Rigidbody;
using engine::SphereCollider;

// Small scenes of boxes, balls and water drops are stepped one fixed step per frame, and every
// contact or trigger event heard is written as a line of text into one global log. The tests work
// out in which step an overlap must begin or end, then compare the log line by line, so both the
// number of events and their order are checked. The log outlives each scene and has to be cleared
// before every run. The last test flies the same drops twice, as Bullet bodies and as particles,
// and expects equal logs and nearly equal positions.
constexpr float kStep = engine::Time::kFixedDeltaTime;
constexpr int kWaterLayer = 4;

// Shared by all Recorders, so the order of its lines is the order of delivery across objects.
std::vector<std::string> gLog;

// Logs every event its object hears as "object.Kind(other)"; `react` runs after logging.
class Recorder : public Component {
public:
    // Empty unless a test sets it; a test uses it to change the scene in the middle of event
    // delivery.
    std::function<void(const char* kind, Collider& other)> react;

    void OnTriggerEnter(Collider& other) override { Note("TriggerEnter", other); }
    void OnTriggerStay(Collider& other) override { Note("TriggerStay", other); }
    void OnTriggerExit(Collider& other) override { Note("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override {
        // The contacts are copied into a vector so that a test can read them after the callback
        // has returned. Stay and Exit leave this record alone, so it describes the latest Enter.
        lastCollision = Seen{&c.gameObject(), c.rigidbody(), c.relativeVelocity(),
                             std::vector<engine::ContactPoint>(c.contacts().begin(), c.contacts().end())};
        Note("CollisionEnter", c.collider());
    }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c.collider()); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c.collider()); }

    struct Seen {
        GameObject* other = nullptr;
        // Null when the other side has no Rigidbody, as with a static floor.
        Rigidbody* body = nullptr;
        glm::vec3 relativeVelocity{0.0f};
        std::vector<engine::ContactPoint> contacts;
    };
    Seen lastCollision;

private:
    void Note(const char* kind, Collider& other) {
        gLog.push_back(gameObject().name + "." + kind + "(" + other.gameObject().name + ")");
        // Comes last because the reaction may deactivate or destroy this very object; a step that
        // needs the object must not be added after it.
        if (react) {
            react(kind, other);
        }
    }
};

class PhysicsEventsTest : public ::testing::Test {
protected:
    // The log is global, so lines from an earlier test would still be in it without the clear. The
    // tests fill the empty scene themselves.
    void SetUp() override {
        gLog.clear();
        t.Open(0, [](engine::Scene&) { return true; });
        world = &t.runtime.Get<PhysicsWorld>();
    }
    void Frames(int count) { t.Frames(count, kStep); } // one fixed step per frame

    // A static trigger box without a Rigidbody. The default size of 2 puts its faces 1 from its
    // centre, the figure the step counts in the tests start from.
    GameObject& Gate(const glm::vec3& at, const glm::vec3& size = glm::vec3(2.0f)) {
        GameObject& gate = t.scene().CreateObject("gate");
        gate.transform().SetPosition(at);
        auto& box = gate.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetIsTrigger(true);
        gate.AddComponent<Recorder>();
        return gate;
    }
    // Gravity is off, so a ball moves in a straight line at the given velocity and the step of
    // each overlap can be worked out by hand. A water ball is a small trigger on the water layer;
    // it takes the particle path only while that layer ignores itself. A solid ball keeps the
    // collider's own radius and is no trigger.
    Rigidbody& Ball(const char* name, const glm::vec3& at, const glm::vec3& velocity, bool water = false) {
        GameObject& ball = t.scene().CreateObject(name);
        ball.SetLayer(water ? kWaterLayer : 0);
        ball.transform().SetPosition(at);
        auto& sphere = ball.AddComponent<SphereCollider>();
        sphere.SetIsTrigger(water);
        if (water) {
            sphere.SetRadius(0.2f);
        }
        auto& body = ball.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        body.SetVelocity(velocity);
        ball.AddComponent<Recorder>();
        return body;
    }
    // Repeats the whole group in order, not line by line: {a, b} twice gives a, b, a, b. Zero
    // times gives an empty list.
    static std::vector<std::string> Repeat(std::vector<std::string> lines, int times) {
        std::vector<std::string> out;
        for (int i = 0; i < times; ++i) {
            out.insert(out.end(), lines.begin(), lines.end());
        }
        return out;
    }
    static std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& part : parts) {
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    test::TestRuntime t;
    // Borrowed from the runtime above and valid only after SetUp.
    PhysicsWorld* world = nullptr;
};

// ------------------------------------------------------------------------------------- Order and counts

TEST_F(PhysicsEventsTest, TriggerPassageGivesEnterStaysExitToBothSidesInPairOrder) {
    for (const bool water : {false, true}) {
        SCOPED_TRACE(water ? "particle" : "body");
        gLog.clear();
        // Passing false in the first round makes the layer collide with itself, and true in the
        // second turns the particle path on.
        world->IgnoreLayerCollision(kWaterLayer, kWaterLayer, water);
        GameObject& gate = Gate(glm::vec3(0.0f));
        gate.AddComponent<Recorder>().SetEnabled(false); // disabled components hear events too
        // The ball's reach along x is 1 + its radius; it is tested where each step starts, 0.1 apart,
        // from x = -3.05: overlapping from the 17th step to the 46th when solid (radius 0.5).
        Rigidbody& ball = Ball("ball", glm::vec3(-3.05f, 0.0f, 0.0f), glm::vec3(5.0f, 0.0f, 0.0f), water);
        const int overlapping = water ? 24 : 30; // radius 0.2: x in [-1.2, 1.2], the 20th step to the 43rd
        Frames(60);
        // The first overlapping step gives the Enter and the others a Stay, hence one round fewer
        // than the steps. The solid ball logs 3 Enters, 29 rounds of 3 Stays and 3 Exits, 93
        // lines; the gate has two recorders, so its lines come doubled.
        const std::vector<std::string> expected =
            Concat({Repeat({"gate.TriggerEnter(ball)"}, 2),
                    {"ball.TriggerEnter(gate)"},
                    Repeat({"gate.TriggerStay(ball)", "gate.TriggerStay(ball)", "ball.TriggerStay(gate)"},
                           overlapping - 1),
                    Repeat({"gate.TriggerExit(ball)"}, 2),
                    {"ball.TriggerExit(gate)"}});
        EXPECT_EQ(gLog, expected);
        EXPECT_EQ(world->stats().particles, water ? 1 : 0);
        // Both objects go, so the second round does not meet the gate or ball of the first.
        t.scene().DestroyImmediate(gate);
        t.scene().DestroyImmediate(ball.gameObject());
    }
}

// The ball d is made before c on purpose: the expected order then follows creation and would
// differ if pairs were sorted by name.
TEST_F(PhysicsEventsTest, PairsInOneStepGoInColliderCreationOrder) {
    // Two balls made before the gate and two after: pairs sort by (lower id, higher id).
    Ball("a", glm::vec3(-1.0f, 0.0f, 3.02f), glm::vec3(0.0f, 0.0f, -5.0f));
    Ball("b", glm::vec3(1.0f, 0.0f, 3.02f), glm::vec3(0.0f, 0.0f, -5.0f));
    Gate(glm::vec3(0.0f), glm::vec3(4.0f, 2.0f, 2.0f));
    Ball("d", glm::vec3(1.0f, 0.0f, -3.02f), glm::vec3(0.0f, 0.0f, 5.0f));
    Ball("c", glm::vec3(-1.0f, 0.0f, -3.02f), glm::vec3(0.0f, 0.0f, 5.0f));
    // Each comes within reach of the gate (1 + 0.5) after 16 steps, tested at the start of the 17th.
    Frames(16);
    // At the start of the 16th step the balls are 3.02 - 1.5 = 1.52 away, still out of reach; at
    // the 17th they are at 1.42.
    EXPECT_TRUE(gLog.empty());
    Frames(1);
    // Within a pair the side created first hears first: a and b before the gate, but the gate
    // before d and c.
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.TriggerEnter(gate)", "gate.TriggerEnter(a)",
                                              "b.TriggerEnter(gate)", "gate.TriggerEnter(b)",
                                              "gate.TriggerEnter(d)", "d.TriggerEnter(gate)",
                                              "gate.TriggerEnter(c)", "c.TriggerEnter(gate)"}));
}

TEST_F(PhysicsEventsTest, CollisionCarriesTheOtherSideContactsAndVelocity) {
    GameObject& floor = t.scene().CreateObject("floor");
    floor.tag = "ground";
    // Half the box's height below zero, so the top face lies at y = 0.
    floor.transform().SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
    floor.AddComponent<BoxCollider>().SetSize(glm::vec3(20.0f, 1.0f, 20.0f));
    auto& floorEars = floor.AddComponent<Recorder>();
    Rigidbody& ball = Ball("ball", glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f));
    ball.SetUseGravity(true);
    auto& ballEars = *ball.GetComponent<Recorder>();
    // The fall takes about 0.55 s, some 28 steps, so the rest of the 60 leave time for resting
    // contact.
    Frames(60);
    // Two Enters and at least one Stay for each side; it must hold before the log is indexed.
    ASSERT_GE(gLog.size(), 4u);
    EXPECT_EQ(gLog[0], "floor.CollisionEnter(ball)");
    EXPECT_EQ(gLog[1], "ball.CollisionEnter(floor)");
    EXPECT_EQ(gLog.back(), "ball.CollisionStay(floor)") << "resting contact stays";

    EXPECT_EQ(ballEars.lastCollision.other, &floor);
    EXPECT_EQ(ballEars.lastCollision.other->tag, "ground");
    EXPECT_EQ(ballEars.lastCollision.body, nullptr) << "the floor is static";
    ASSERT_FALSE(ballEars.lastCollision.contacts.empty());
    // The normal points towards the object that hears the event, so the floor's copy below has the
    // opposite sign.
    EXPECT_NEAR(ballEars.lastCollision.contacts[0].normal.y, 1.0f, 1e-3f) << "pushes the ball up";
    EXPECT_NEAR(ballEars.lastCollision.contacts[0].point.y, 0.0f, 0.05f);
    // Falling 1.5 m: about 5.4 m/s on impact; the floor moves up relative to the ball.
    EXPECT_GT(ballEars.lastCollision.relativeVelocity.y, 4.5f);
    // The relative velocity is the other side's minus one's own: 0 - (-5.4) for the ball, -5.4 - 0
    // for the floor.
    EXPECT_EQ(floorEars.lastCollision.body, &ball);
    ASSERT_FALSE(floorEars.lastCollision.contacts.empty());
    EXPECT_NEAR(floorEars.lastCollision.contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_LT(floorEars.lastCollision.relativeVelocity.y, -4.5f);

    gLog.clear();
    // Moved far out of reach in one jump, so the next step must give the Exit alone, with no
    // further Stay.
    ball.transform().SetPosition(glm::vec3(0.0f, 5.0f, 0.0f));
    Frames(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"floor.CollisionExit(ball)", "ball.CollisionExit(floor)"}));
}

TEST_F(PhysicsEventsTest, GrowingSphereStartsTouchingWhatItReaches) {
    for (const bool water : {false, true}) {
        SCOPED_TRACE(water ? "particle" : "body");
        gLog.clear();
        world->IgnoreLayerCollision(kWaterLayer, kWaterLayer, water);
        GameObject& wall = t.scene().CreateObject("wall");
        wall.transform().SetPosition(glm::vec3(2.0f, 0.0f, 0.0f));
        wall.AddComponent<BoxCollider>(); // its face at x = 1.5
        wall.AddComponent<Recorder>();
        // Radius 0.5 (solid) or 0.2 (water): a scale of 2.5 reaches 1.25 or 0.5, of 4 reaches 2 or 0.8;
        // the water needs 8 (1.6).
        Rigidbody& ball = Ball("ball", glm::vec3(0.0f), glm::vec3(0.0f), water);
        // The ball has no velocity, so after these frames only the change of scale can bring the
        // two together.
        Frames(2);
        ball.transform().SetLocalScale(glm::vec3(2.5f));
        Frames(2);
        EXPECT_TRUE(gLog.empty());
        ball.transform().SetLocalScale(glm::vec3(water ? 8.0f : 4.0f));
        // A single frame: the new size must count in the very next step.
        Frames(1);
        // A water ball is a trigger and a solid one is not, so the same touch is reported under
        // different names.
        const std::string kind = water ? "Trigger" : "Collision";
        EXPECT_EQ(gLog,
                  (std::vector<std::string>{"wall." + kind + "Enter(ball)", "ball." + kind + "Enter(wall)"}));
        t.scene().DestroyImmediate(wall);
        t.scene().DestroyImmediate(ball.gameObject());
    }
}

// ----------------------------------------------------------------------------------------- Leaving early

TEST_F(PhysicsEventsTest, LeavingDuringDeliveryEndsThePairForTheOtherSide) {
    enum class Actor : uint8_t { Ball, Gate };
    enum class Action : uint8_t { Deactivate, Destroy, DestroyImmediate, DisableCollider };
    struct Case {
        Actor actor;
        Action action;
        // Compared with the full log, so a second Exit or a late Stay would also fail the case.
        std::vector<std::string> expected; // over the whole passage
    };
    const std::vector<Case> cases{
        // The gate (made first) hears each event first; the ball leaves in its own Enter.
        {Actor::Ball,
         Action::Deactivate,
         {"gate.TriggerEnter(ball)", "ball.TriggerEnter(gate)", "gate.TriggerExit(ball)"}},
        {Actor::Ball,
         Action::DestroyImmediate,
         {"gate.TriggerEnter(ball)", "ball.TriggerEnter(gate)", "gate.TriggerExit(ball)"}},
        {Actor::Ball,
         Action::DisableCollider,
         {"gate.TriggerEnter(ball)", "ball.TriggerEnter(gate)", "gate.TriggerExit(ball)"}},
        // Destroy waits for the end of the frame: the ball's other component still hears the Enter, and the
        // pair ends when the ball goes.
        {Actor::Ball,
         Action::Destroy,
         {"gate.TriggerEnter(ball)", "ball.TriggerEnter(gate)", "ball.TriggerEnter(gate)",
          "gate.TriggerExit(ball)"}},
        // The gate removes the ball before the ball has heard of the pair: the ball hears nothing.
        {Actor::Gate, Action::Deactivate, {"gate.TriggerEnter(ball)", "gate.TriggerExit(ball)"}},
        {Actor::Gate, Action::DestroyImmediate, {"gate.TriggerEnter(ball)", "gate.TriggerExit(ball)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "actor " << static_cast<int>(c.actor) << " action " << static_cast<int>(c.action));
        gLog.clear();
        GameObject& gate = Gate(glm::vec3(0.0f));
        Rigidbody& ball = Ball("ball", glm::vec3(-3.05f, 0.0f, 0.0f), glm::vec3(5.0f, 0.0f, 0.0f));
        GameObject& ballObject = ball.gameObject();
        ballObject.AddComponent<Recorder>(); // hears nothing once its object has left
        // Turns empty when the ball is destroyed, which lets the clean-up below tell the
        // destroying cases from the others.
        Ref<GameObject> ballRef(&ballObject);
        // The ball has two Recorders and the reaction goes on the first. Where the ball leaves at
        // once, the second one's missing line shows that delivery to it has stopped.
        Ref<Recorder> actor(c.actor == Actor::Ball ? ballObject.GetComponent<Recorder>()
                                                   : gate.GetComponent<Recorder>());
        actor->react = [&, action = c.action](const char* kind, Collider&) {
            // Removing the ball makes the gate hear an Exit, which calls the gate's reaction
            // again; without this test it would act on a ball that has already left.
            if (std::string(kind) != "TriggerEnter") {
                return;
            }
            switch (action) {
            case Action::Deactivate:
                ballObject.SetActive(false);
                break;
            case Action::Destroy:
                t.scene().Destroy(ballObject);
                break;
            case Action::DestroyImmediate:
                t.scene().DestroyImmediate(ballObject);
                break;
            case Action::DisableCollider:
                ballObject.GetComponent<SphereCollider>()->SetEnabled(false);
                break;
            }
        };
        // Covers the whole passage: the overlap would run from the 17th step to the 46th if nobody
        // left.
        Frames(60);
        EXPECT_EQ(gLog, c.expected);
        EXPECT_EQ(world->stats().pairs, 0);
        // The actor may have been destroyed along with the ball. If it lives, its reaction must be
        // removed, or the Enter after reactivation would send the ball away again.
        if (actor) {
            actor->react = nullptr;
        }
        if (c.action == Action::Deactivate) {
            // Back inside the gate: a fresh pair.
            gLog.clear();
            ballObject.transform().SetPosition(glm::vec3(0.0f));
            // Activated only after the move, so the first step already finds it inside the gate.
            // All three Recorders hear the new Enter, the ball's second one included.
            ballObject.SetActive(true);
            Frames(1);
            EXPECT_EQ(gLog, (std::vector<std::string>{"gate.TriggerEnter(ball)", "ball.TriggerEnter(gate)",
                                                      "ball.TriggerEnter(gate)"}));
        }
        // In the destroying cases the ball is already gone and must not be destroyed twice.
        if (ballRef) {
            t.scene().DestroyImmediate(ballObject);
        }
        t.scene().DestroyImmediate(gate);
        Frames(1);
    }
}

TEST_F(PhysicsEventsTest, LeavingOutsideDeliveryEndsPairsAfterUpdate) {
    // A component that deactivates the ball in its Update, and notes where the frame is.
    struct Switch : Component {
        GameObject* target = nullptr;
        bool fire = false;
        void Update() override {
            // Reads and clears the flag in one go, so the switch acts in one Update only, although
            // two frames follow.
            if (std::exchange(fire, false)) {
                target->SetActive(false);
                gLog.push_back("deactivated");
            }
        }
        // Written every frame as a marker that shows on which side of LateUpdate the Exit falls.
        void LateUpdate() override { gLog.push_back("late"); }
    };
    GameObject& gate = Gate(glm::vec3(0.0f));
    Rigidbody& ball = Ball("ball", glm::vec3(0.0f), glm::vec3(0.0f));
    auto& lever = t.scene().CreateObject("lever").AddComponent<Switch>();
    lever.target = &ball.gameObject();
    // Long enough for the pair to be past its Enter, so the frames under test begin with a Stay.
    Frames(3);
    gLog.clear();
    lever.fire = true;
    Frames(2);
    // The step comes before Update, so the pair still gives a Stay in the frame that ends it. The
    // gate's Exit falls between the two LateUpdates, and the inactive ball hears none.
    EXPECT_EQ(gLog, (std::vector<std::string>{"gate.TriggerStay(ball)", "ball.TriggerStay(gate)",
                                              "deactivated", "late", "gate.TriggerExit(ball)", "late"}));
    (void)gate;
}

TEST_F(PhysicsEventsTest, UnloadingTheSceneTellsNobody) {
    Gate(glm::vec3(0.0f));
    Ball("ball", glm::vec3(0.0f), glm::vec3(0.0f));
    Frames(2);
    // A pair must exist before the unload, or the silence checked below would prove nothing.
    ASSERT_FALSE(gLog.empty());
    gLog.clear();
    t.runtime.RegisterScene(1, "next", [](engine::Scene&) { return true; });
    t.runtime.LoadScene(1);
    Frames(2);
    EXPECT_TRUE(gLog.empty());
    // The next scene is empty, so whatever is still counted here would be left over from the old
    // one.
    EXPECT_EQ(world->stats().bulletObjects, 0);
    EXPECT_EQ(world->stats().pairs, 0);
}

// ------------------------------------------------------------------------------------------- Water path

// Drops flying through a fighter, a pickup volume, a ball and over a mesh floor; returns every event and
// the drops' final positions. With `particles` the water layer ignores itself, so the drops take the
// particle path; otherwise they are Bullet bodies (set apart so that they never touch each other).
struct WaterRun {
    std::vector<std::string> log;
    std::vector<glm::vec3> positions;
    // Read at the end of the flight; it shows which path the run really took.
    int particles = 0;
};

// Each call builds its own runtime and clears the log, so that the two runs differ only in the
// layer setting.
WaterRun FlyWater(bool particles) {
    gLog.clear();
    WaterRun run;
    test::TestRuntime t;
    t.Open(0, [](engine::Scene&) { return true; });
    PhysicsWorld& world = t.runtime.Get<PhysicsWorld>();
    world.IgnoreLayerCollision(kWaterLayer, kWaterLayer, particles);
    engine::Scene& scene = t.scene();

    GameObject& floor = scene.CreateObject("floor");
    floor.transform().SetPosition(glm::vec3(0.0f, -3.0f, 0.0f));
    const std::vector<glm::vec3> vertices{{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
    const std::vector<uint32_t> indices{0, 2, 1, 0, 3, 2};
    floor.AddComponent<engine::MeshCollider>().SetMesh(vertices, indices);
    floor.AddComponent<Recorder>();
    GameObject& fighter = scene.CreateObject("fighter");
    fighter.transform().SetPosition(glm::vec3(0.0f, 0.0f, 4.0f));
    fighter.transform().SetRotation(engine::Euler(0.0f, 0.0f, 20.0f));
    fighter.transform().SetLocalScale(glm::vec3(1.5f));
    fighter.AddComponent<CapsuleCollider>();
    // Kinematic, so the fighter stays where it is placed and both runs meet the same target.
    fighter.AddComponent<Rigidbody>().SetIsKinematic(true);
    fighter.AddComponent<Recorder>();
    GameObject& pickup = scene.CreateObject("pickup");
    pickup.transform().SetPosition(glm::vec3(1.0f, 0.5f, 9.0f));
    pickup.transform().SetRotation(engine::Euler(0.0f, 35.0f, 0.0f));
    auto& volume = pickup.AddComponent<BoxCollider>();
    volume.SetSize(glm::vec3(2.0f, 1.0f, 1.5f));
    volume.SetIsTrigger(true);
    pickup.AddComponent<Recorder>();
    GameObject& post = scene.CreateObject("post");
    post.transform().SetPosition(glm::vec3(-2.2f, 1.4f, 13.0f));
    post.AddComponent<SphereCollider>().SetRadius(0.8f);
    post.AddComponent<Recorder>();

    // These pointers stay valid to the end, as drops are deactivated during the flight but not
    // destroyed.
    std::vector<Rigidbody*> drops;
    for (int i = 0; i < 12; ++i) {
        GameObject& drop = scene.CreateObject("drop" + std::to_string(i));
        drop.SetLayer(kWaterLayer);
        // The drops start 0.6 apart in x with a diameter of 0.5, from -3.3 to 3.3, at three
        // heights in turn.
        drop.transform().SetPosition(
            glm::vec3(-3.3f + 0.6f * static_cast<float>(i), 0.3f * static_cast<float>(i % 3), 0.0f));
        auto& sphere = drop.AddComponent<SphereCollider>();
        sphere.SetRadius(0.25f);
        sphere.SetIsTrigger(true);
        auto& body = drop.AddComponent<Rigidbody>();
        body.SetMass(0.1f);
        // Mixes three kinds of motion: odd drops fly without gravity or drag, 2, 6 and 10 have
        // gravity only, and 0, 4 and 8 have both.
        body.SetUseGravity(i % 2 == 0);
        body.SetDrag(i % 4 == 0 ? 0.5f : 0.0f);
        body.SetVelocity(glm::vec3(0.0f, 1.0f, 9.0f + 0.37f * static_cast<float>(i)));
        body.AddForce(glm::vec3(0.0f, 0.0f, 3.0f * static_cast<float>(i))); // a one-step push, as guns give
        drop.AddComponent<Recorder>();
        drops.push_back(&body);
    }
    for (int frame = 0; frame < 120; ++frame) {
        t.Frames(1, kStep);
        if (frame == 40) {
            drops[3]->gameObject().SetActive(false); // returned to its pool
        }
        if (frame == 60) {
            drops[3]->transform().SetPosition(
                glm::vec3(0.0f, 0.0f, 4.0f)); // handed out again, in the fighter
            drops[3]->SetVelocity(glm::vec3(0.0f, 0.0f, 6.0f));
            // Activated after its position and velocity are set, so it starts inside the fighter
            // without having flown in.
            drops[3]->gameObject().SetActive(true);
        }
        if (frame == 80) {
            // This drop stays active during the jump, so an overlap has to be found without an
            // approach or a reactivation.
            drops[5]->transform().SetPosition(glm::vec3(1.0f, 0.5f, 9.0f)); // teleported into the pickup
        }
    }
    // Copied, because the next flight clears the shared log.
    run.log = gLog;
    for (Rigidbody* drop : drops) {
        run.positions.push_back(drop->transform().position());
    }
    run.particles = world.stats().particles;
    return run;
}

TEST(PhysicsWaterPath, GivesTheSameEventsAndMotionAsBulletBodies) {
    const WaterRun bullet = FlyWater(false);
    const WaterRun water = FlyWater(true);
    EXPECT_EQ(bullet.particles, 0);
    // Confirms that the two runs took different paths; otherwise equal logs would mean nothing.
    // The drop that was returned and handed out again is counted too.
    EXPECT_EQ(water.particles, 12);
    // Counts lines by the hearing side: "fighter.TriggerEnter" matches
    // "fighter.TriggerEnter(drop3)" but not "drop3.TriggerEnter(fighter)".
    const auto count = [](const std::vector<std::string>& log, const std::string& what) {
        return std::count_if(log.begin(), log.end(),
                             [&](const std::string& line) { return line.find(what) != std::string::npos; });
    };
    // The flight must meet every kind of target, or the comparison proves little.
    for (const char* target : {"fighter.TriggerEnter", "pickup.TriggerEnter", "post.TriggerEnter",
                               "floor.TriggerEnter", "fighter.TriggerExit"}) {
        EXPECT_GT(count(bullet.log, target), 0) << target;
    }
    // Compares the whole sequence, so the same events in another order would fail.
    EXPECT_EQ(water.log, bullet.log);
    ASSERT_EQ(water.positions.size(), bullet.positions.size());
    for (size_t i = 0; i < water.positions.size(); ++i) {
        // Motion is computed separately on each path, so positions are held to a small distance
        // and not to exact equality.
        EXPECT_NEAR(glm::distance(water.positions[i], bullet.positions[i]), 0.0f, 1e-4f) << "drop " << i;
    }
}

} // namespace
