// bench/PhysicsBench.cpp: one physics step of a full lobby (an arena floor, 10 capsule fighters of mass 2
// moved by writing their positions, N small water spheres flying ballistically through them), three ways:
//   (a) RawBulletWithWater: raw Bullet, the spheres as Bullet bodies filtered to meet only fighters and
//   floor; (b) RawBulletFighters:  raw Bullet, fighters and floor only; (c) Facility: engine::PhysicsWorld,
//   the spheres on its water path, with event delivery.
// Targets: (c) ≤ 0.35 × (a) at N = 2000; (c) at N = 0 within 1.2 × (b); no allocation in a steady step.
// The summary after the runs sets them side by side. Allocations count operator new and Bullet's own.
//
// For instruction counts run one variant alone under callgrind, e.g.
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*StepMany*' bench/PhysicsBench
//   --steps=facility:2000
// (variants: water, fighters, facility) and divide the total by the steps it reports.
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/scene_runtime.h"

#include "AllocationCounter.h"
#include "RawBulletScene.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Puts two lobbies through the same motions: one drives Bullet directly, the other goes through
// the engine. Both take a drop count in the constructor and offer Step, which is all the templates
// need to run either. A step writes the fighters to the next point on their circle, throws again
// the drops that left the arena, and only then advances the simulation. Each measurement builds a
// fresh lobby and warms it up first. The reporter keeps times and allocation counts under the
// benchmark names, and main prints the comparison after the last run.
constexpr float kStep = engine::Time::kFixedDeltaTime;
constexpr int kFighters = 10;
constexpr float kFighterRadius = 0.75f; // a capsule of radius 0.5 and height 2 at scale 1.5
constexpr float kFighterHeight = 3.0f;
constexpr float kFighterMass = 2.0f;
constexpr float kRingRadius = 6.0f;
constexpr float kDropRadius = 0.15f;
constexpr float kDropMass = 0.05f;
constexpr float kArenaHalf = 20.0f;
constexpr int kWaterLayer = 4;
constexpr int kWarmUpSteps = 100;

// The same flight for every variant: a seeded generator per scene, drops thrown from near the centre
// in every direction, thrown again once they leave the arena or fall below it.
class Thrower {
public:
    struct Throw {
        glm::vec3 position;
        glm::vec3 velocity;
    };
    // Speeds lie between 15 and 20 m/s and climbs between 1 and 3 m/s. From a height of 1.5 m with
    // a climb of 2 m/s, a drop falls past y = -1 after about 0.95 s at a gravity of 9.81.
    Throw Next() {
        const float angle = 6.2831853f * Uniform();
        const float speed = 15.0f + 5.0f * Uniform();
        Throw t;
        t.position = glm::vec3(Uniform() - 0.5f, 1.0f + Uniform(), Uniform() - 0.5f);
        t.velocity = glm::vec3(speed * std::cos(angle), 1.0f + 2.0f * Uniform(), speed * std::sin(angle));
        return t;
    }
    // Spreads the first drops along their flight, so that the stream is steady from the start.
    static Throw Advance(Throw t, float seconds, const glm::vec3& gravity) {
        // Constant acceleration in closed form; position comes first because it needs the velocity
        // from before the flight. With y = 1.5, climb 2, gravity -9.81 and 1 s, y becomes -1.405
        // and the climb -7.81.
        t.position += t.velocity * seconds + 0.5f * gravity * seconds * seconds;
        t.velocity += gravity * seconds;
        return t;
    }
    // A 64-bit linear congruential generator that relies on unsigned wrap-around. The top 24 bits
    // are used because the low bits of such a generator repeat soon, and 24 bits fit a float
    // exactly, so the result can be 0 but never reaches 1.
    float Uniform() {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(mState >> 40) / static_cast<float>(1u << 24);
    }
    // The floor lies at height 0 and drops pass through it, so the limit of -1 lets them sink a
    // metre before they are thrown again. The sideways limits form a square, not a circle.
    static bool Gone(const glm::vec3& p) {
        return std::abs(p.x) > kArenaHalf || std::abs(p.z) > kArenaHalf || p.y < -1.0f;
    }

private:
    uint64_t mState = 12345;
};

// Computed from the step count rather than from the last position, so rounding errors do not add
// up. Fighters stand 36 degrees apart and circle at 0.5 rad/s, or 3 m/s on the 6 m ring.
// Neighbours are about 3.7 m apart, more than their 1.5 m width. Index 0 at step 0 gives (6, 1.5,
// 0), with the capsule's foot on the floor.
glm::vec3 FighterPosition(int index, int step) {
    const float angle =
        6.2831853f * static_cast<float>(index) / kFighters + 0.5f * kStep * static_cast<float>(step);
    return glm::vec3(kRingRadius * std::cos(angle), 0.5f * kFighterHeight, kRingRadius * std::sin(angle));
}

// A 40 × 40 m floor of 16 × 16 quads at height 0.
void FloorMesh(std::vector<glm::vec3>& vertices, std::vector<uint32_t>& indices) {
    constexpr int kQuads = 16;
    const float size = 2.0f * kArenaHalf / kQuads;
    // Inclusive bounds: 16 quads need 17 vertices a side, 289 in all, spaced 2.5 m apart.
    for (int z = 0; z <= kQuads; ++z) {
        for (int x = 0; x <= kQuads; ++x) {
            vertices.emplace_back(-kArenaHalf + size * static_cast<float>(x), 0.0f,
                                  -kArenaHalf + size * static_cast<float>(z));
        }
    }
    for (uint32_t z = 0; z < kQuads; ++z) {
        for (uint32_t x = 0; x < kQuads; ++x) {
            // Vertices lie row by row with x running fastest. The first quad gives the triangles
            // (0, 17, 1) and (1, 17, 18), wound so that their normals point up.
            const uint32_t i = z * (kQuads + 1) + x;
            indices.insert(indices.end(), {i, i + kQuads + 1, i + 1, i + 1, i + kQuads + 1, i + kQuads + 2});
        }
    }
}

// ------------------------------------------------------------------------------------------ Raw Bullet

class RawBulletLobby {
public:
    explicit RawBulletLobby(int drops) {
        std::vector<glm::vec3> vertices;
        std::vector<uint32_t> indices;
        FloorMesh(vertices, indices);
        mScene.SetFloor(vertices, indices, RawScene::kFighterGroup | RawScene::kDropGroup);
        mScene.SetFighterShape(kFighterRadius, kFighterHeight, kFighterMass);
        for (int i = 0; i < kFighters; ++i) {
            mScene.AddFighter(
                btTransform(btQuaternion::getIdentity(), RawScene::ToBt(FighterPosition(i, 0))));
        }
        mScene.SetDropShape(kDropRadius, kDropMass);
        const glm::vec3 gravity(0.0f, -9.81f, 0.0f);
        for (int i = 0; i < drops; ++i) {
            // The head start of up to 1.2 s is longer than some flights last; a drop placed beyond
            // its end, say at y = -3.2, is thrown again in the first Step.
            const Thrower::Throw t = Thrower::Advance(mThrower.Next(), 1.2f * mThrower.Uniform(), gravity);
            mScene.AddDrop(t.position, t.velocity, RawScene::kFloorGroup | RawScene::kFighterGroup, false);
        }
    }

    void Step() {
        ++mSteps;
        const auto fighters = mScene.fighters();
        for (int i = 0; i < kFighters; ++i) {
            btRigidBody& fighter = *fighters[static_cast<size_t>(i)];
            btTransform pose = fighter.getWorldTransform();
            // Only x and z are driven. FighterPosition returns y = 1.5, and the offset puts back
            // the height the simulation reached: a body at 1.46 gets 1.5 + (1.46 - 1.5) = 1.46.
            // Gravity and floor contacts thus stay part of the work.
            pose.setOrigin(RawScene::ToBt(FighterPosition(i, mSteps)) +
                           btVector3(0.0f, pose.getOrigin().y() - 0.5f * kFighterHeight, 0.0f));
            fighter.setWorldTransform(pose);
            // Bullet keeps a separate pose for interpolation, which has to follow the jump too.
            fighter.setInterpolationWorldTransform(pose);
        }
        for (const auto& drop : mScene.drops()) {
            const btVector3& p = drop->getWorldTransform().getOrigin();
            if (Thrower::Gone(glm::vec3(p.x(), p.y(), p.z()))) {
                // The body is reused, so the drop count stays constant. Velocity must be replaced
                // as well, or the drop would carry its falling speed into the new flight.
                const Thrower::Throw t = mThrower.Next();
                drop->setWorldTransform(btTransform(btQuaternion::getIdentity(), RawScene::ToBt(t.position)));
                drop->setInterpolationWorldTransform(drop->getWorldTransform());
                drop->setLinearVelocity(RawScene::ToBt(t.velocity));
            }
        }
        mScene.Step(kStep);
    }

private:
    using RawScene = bench::RawBulletScene;
    RawScene mScene;
    Thrower mThrower;
    int mSteps = 0;
};

// ------------------------------------------------------------------------------------------- Facility

// What game components would do with the events: count them.
struct FighterEars : engine::Component {
    int stays = 0;
    int hits = 0;
    void OnCollisionStay(const engine::Collision&) override { ++stays; }
    void OnTriggerEnter(engine::Collider&) override { ++hits; }
};
struct DropEars : engine::Component {
    int hits = 0;
    void OnTriggerEnter(engine::Collider& other) override {
        hits += other.gameObject().tag == "bot0" ? 1 : 0;
    }
};

// Steps the physics world directly instead of calling the runtime's Frame, so the rest of a frame
// stays out of the measurement. The world, transforms and bodies it points to come from mRuntime,
// a member that lives as long as those pointers.
class FacilityLobby {
public:
    explicit FacilityLobby(int drops) {
        mRuntime.RegisterScene(0, "lobby", [](engine::Scene&) { return true; });
        mRuntime.OpenFirstScene(0);
        mWorld = &mRuntime.Get<engine::PhysicsWorld>();
        // Matches the raw variant, where a drop's mask leaves out its own group; without it drops
        // would also be tested against each other.
        mWorld->IgnoreLayerCollision(kWaterLayer, kWaterLayer);
        engine::Scene& scene = mRuntime.scene;

        std::vector<glm::vec3> vertices;
        std::vector<uint32_t> indices;
        FloorMesh(vertices, indices);
        scene.CreateObject("floor").AddComponent<engine::MeshCollider>().SetMesh(vertices, indices);
        for (int i = 0; i < kFighters; ++i) {
            engine::GameObject& fighter = scene.CreateObject("fighter");
            fighter.tag = "bot0";
            fighter.transform().SetPosition(FighterPosition(i, 0));
            fighter.transform().SetLocalScale(glm::vec3(1.5f));
            fighter.AddComponent<engine::CapsuleCollider>();
            auto& body = fighter.AddComponent<engine::Rigidbody>();
            body.SetMass(kFighterMass);
            body.SetConstraints(engine::RigidbodyConstraints::FreezeRotationX |
                                engine::RigidbodyConstraints::FreezeRotationZ);
            fighter.AddComponent<FighterEars>();
            mFighters.push_back(&fighter.transform());
        }
        for (int i = 0; i < drops; ++i) {
            engine::GameObject& drop = scene.CreateObject("water");
            drop.SetLayer(kWaterLayer);
            const Thrower::Throw t =
                Thrower::Advance(mThrower.Next(), 1.2f * mThrower.Uniform(), mWorld->gravity());
            drop.transform().SetPosition(t.position);
            auto& sphere = drop.AddComponent<engine::SphereCollider>();
            sphere.SetRadius(kDropRadius);
            // As a trigger a drop reports what it enters without pushing it, the counterpart of
            // CF_NO_CONTACT_RESPONSE in the raw scene.
            sphere.SetIsTrigger(true);
            auto& body = drop.AddComponent<engine::Rigidbody>();
            body.SetMass(kDropMass);
            body.SetVelocity(t.velocity);
            drop.AddComponent<DropEars>();
            mDrops.push_back(&body);
        }
    }

    void Step() {
        ++mSteps;
        for (int i = 0; i < kFighters; ++i) {
            engine::Transform& fighter = *mFighters[static_cast<size_t>(i)];
            fighter.SetPosition(FighterPosition(i, mSteps) +
                                glm::vec3(0.0f, fighter.position().y - 0.5f * kFighterHeight, 0.0f));
        }
        for (engine::Rigidbody* drop : mDrops) {
            if (Thrower::Gone(drop->transform().position())) {
                const Thrower::Throw t = mThrower.Next();
                drop->transform().SetPosition(t.position);
                drop->SetVelocity(t.velocity);
            }
        }
        mWorld->FixedStep(kStep);
        mWorld->AfterFixedStep();
    }

    int particles() const { return mWorld->stats().particles; }

private:
    engine::SceneRuntime mRuntime{1};
    engine::PhysicsWorld* mWorld = nullptr;
    std::vector<engine::Transform*> mFighters;
    std::vector<engine::Rigidbody*> mDrops;
    Thrower mThrower;
    int mSteps = 0;
};

// ------------------------------------------------------------------------------------------- Running

// Two functions, so that callgrind can collect the measured steps alone.
template <class Lobby>
__attribute__((noinline)) void WarmUp(Lobby& lobby) {
    // Lets buffers grow and the fighters settle before allocations are counted.
    for (int i = 0; i < kWarmUpSteps; ++i) {
        lobby.Step();
    }
}
template <class Lobby>
__attribute__((noinline)) void StepMany(Lobby& lobby, int steps) {
    for (int i = 0; i < steps; ++i) {
        lobby.Step();
    }
}

template <class Lobby>
void Measure(benchmark::State& state, int drops) {
    // The library may call a benchmark several times while it searches for an iteration count.
    // Each call builds and warms its own lobby outside the timed loop.
    Lobby lobby(drops);
    WarmUp(lobby);
    uint64_t steps = 0;
    const uint64_t allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        lobby.Step();
        ++steps;
    }
    const uint64_t allocations = bench::AllocationCount() - allocationsBefore; // before the counters allocate
    state.counters["drops"] = drops;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}

void BM_RawBulletWithWater(benchmark::State& state) {
    Measure<RawBulletLobby>(state, static_cast<int>(state.range(0)));
}
void BM_RawBulletFighters(benchmark::State& state) {
    Measure<RawBulletLobby>(state, 0);
}
void BM_Facility(benchmark::State& state) {
    Measure<FacilityLobby>(state, static_cast<int>(state.range(0)));
}

// The arguments become name suffixes such as /2000, by which Summarise looks the runs up, so its
// list of drop counts must match these. Its column heads also rely on the microsecond unit.
BENCHMARK(BM_RawBulletWithWater)->Arg(0)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletFighters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Facility)->Arg(0)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per step for the summary.
class SummaryReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // One run each, or with --benchmark_repetitions their median.
        for (const Run& run : runs) {
            const bool use =
                run.run_type == Run::RT_Iteration ? run.repetitions <= 1 : run.aggregate_name == "median";
            if (use && !run.error_occurred) {
                // The run name carries the arguments but no aggregate suffix, so a median is
                // stored under the same key as a single run.
                const std::string name = run.run_name.str();
                microseconds[name] = run.GetAdjustedRealTime();
                const auto allocs = run.counters.find("allocs_per_step");
                allocations[name] = allocs == run.counters.end() ? 0.0 : allocs->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Summarise() const {
        // Gives -1 for a benchmark that did not run, for example one left out by
        // --benchmark_filter; a ratio means something only when both its times are present.
        const auto get = [this](const std::string& name) {
            const auto found = microseconds.find(name);
            return found == microseconds.end() ? -1.0 : found->second;
        };
        const double fightersOnly = get("BM_RawBulletFighters");
        std::printf("\n%6s  %14s  %14s  %14s  %8s  %8s  %14s\n", "drops", "(a) bullet us", "(b) fighters us",
                    "(c) facility us", "(c)/(a)", "(c)/(b)", "(c) allocs/step");
        for (const int drops : {0, 500, 2000}) {
            const std::string suffix = "/" + std::to_string(drops);
            const double a = get("BM_RawBulletWithWater" + suffix);
            const double c = get("BM_Facility" + suffix);
            const auto allocs = allocations.find("BM_Facility" + suffix);
            // With a = 200 us and c = 70 us, (c)/(a) prints as 0.350, just on the target. The
            // fighters-only time has no drop count, so one value serves all three rows.
            std::printf("%6d  %14.1f  %14.1f  %14.1f  %8.3f  %8.3f  %14.2f\n", drops, a, fightersOnly, c,
                        c / a, c / fightersOnly, allocs == allocations.end() ? -1.0 : allocs->second);
        }
        std::printf(
            "targets: (c)/(a) <= 0.35 at 2000 drops; (c)/(b) <= 1.2 at 0 drops; 0 allocations per step\n");
    }

private:
    std::map<std::string, double> microseconds;
    std::map<std::string, double> allocations;
};

// --steps=VARIANT:DROPS runs 500 steps of one variant after the warm-up, for callgrind.
int RunForCallgrind(const char* run) {
    char variant[32] = {};
    int drops = 0;
    // Both parts are required: facility:2000 converts two fields, while fighters alone converts
    // one and gets the usage line. The width 31 leaves room for the terminator in the 32-byte
    // buffer.
    if (std::sscanf(run, "%31[a-z]:%d", variant, &drops) != 2) {
        std::fprintf(stderr, "--steps=water|fighters|facility:DROPS\n");
        return 2;
    }
    constexpr int kSteps = 500;
    const std::string name = variant;
    if (name == "facility") {
        FacilityLobby lobby(drops);
        WarmUp(lobby);
        StepMany(lobby, kSteps);
    } else if (name == "water" || name == "fighters") {
        RawBulletLobby lobby(name == "water" ? drops : 0);
        WarmUp(lobby);
        StepMany(lobby, kSteps);
    } else {
        std::fprintf(stderr, "unknown variant %s\n", variant);
        return 2;
    }
    std::printf("%s with %d drops: %d steps in StepMany after %d warm-up steps\n", variant, drops, kSteps,
                kWarmUpSteps);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetEchoToStderr(false);
    bench::CountBulletAllocations();
    for (int i = 1; i < argc; ++i) {
        // Handled before the library reads the arguments, and returns at once, so no benchmark
        // runs in this mode. The 8 is the length of the prefix.
        if (std::strncmp(argv[i], "--steps=", 8) == 0) {
            return RunForCallgrind(argv[i] + 8);
        }
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Summarise();
    benchmark::Shutdown();
    return 0;
}
