// bench/LobbyBench.cpp: a full lobby headless, the player and nine bots all spraying in play, on a real
// floor with the real components (the tests' arena, tests/support/ArenaFixture.h, with its visuals on),
// set beside raw Bullet stepping the same scene with the drops as filtered Bullet bodies.
//
// Reported side by side after the runs:
//   (a) the whole game frame: every component, the physics step with its events, the scheduler, the pools;
//   (b) one raw Bullet step of the same scene: the floor mesh, ten fighter capsules and as many drop spheres
//       as the game keeps in flight, filtered to meet fighters only and moved by Bullet itself;
//   the ratio (a)/(b) per frame and per game second (60 frames against 50 steps; the target is ≤ 0.5 for
//   both), heap allocations per steady frame (operator new and Bullet's own; target 0), game seconds per
//   wall second (target ≥ 50; the process pins itself to one core), and a ten-minute run that samples the
//   drops in flight every second to show that their number and the pools stay bounded.
//
// Fighters stand in for their steering: bots turn at a steady rate and the player steers in a circle, so
// that the water sweeps the whole lobby; a fighter pushed off the arena is put back at its spot, as if a
// new match had begun, so that the lobby stays full for the ten minutes.
//
// Instruction counts: run one side alone under callgrind, collecting only the measured loop, e.g.
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*StepMany*' bench/LobbyBench
//   --callgrind=game      (or --callgrind=bullet)
// and divide the total by the frames or steps it reports.
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics.h"

#include "AllocationCounter.h"
#include "RawBulletScene.h"
#include "combat/BotBullet.h"
#include "combat/Bullet.h"
#include "support/ArenaFixture.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sched.h>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = test::ArenaFixture::kFrame;
constexpr float kStep = engine::Time::kFixedDeltaTime;
constexpr int kBots = 9;
constexpr float kBotTurnDegreesPerSecond = 120.0f;
constexpr float kPlayerCircleRadiansPerSecond = 0.6f;
constexpr float kKnockOutHeight = -1.5f;
// Long enough for the pools to reach the streams' peak, so that the measured frames are steady.
constexpr float kWarmUpSeconds = 60.0f;
// How long the game is watched to size the raw Bullet scene by its mean number of drops in flight.
constexpr float kSampleSeconds = 10.0f;
constexpr float kDropSpeed = 5.0f;
// A nine-bot arena's size and spawn ring, as the arena files have them (level 150).
constexpr float kFloorRadius = 28.0f;
constexpr float kRingRadius = 19.3f;

// ------------------------------------------------------------------------------------------- The game

// What a bot's steering does to its body each physics step, without its goals: it turns the bot and caps
// the velocity water gives it (20, as the bots' own steering does).
class SteeringStandIn final : public engine::Component {
protected:
    void Start() override { mBody = GetComponent<engine::Rigidbody>(); }
    void FixedUpdate() override {
        const float step = runtime().time.fixedDeltaTime();
        transform().Rotate(engine::kUp, kBotTurnDegreesPerSecond * step);
        if (mBody) {
            const glm::vec3 velocity = mBody->velocity();
            if (glm::length(velocity) > kMaxSpeed) {
                mBody->SetVelocity(glm::normalize(velocity) * kMaxSpeed);
            }
        }
    }

private:
    static constexpr float kMaxSpeed = 20.0f;
    engine::Ref<engine::Rigidbody> mBody;
};

class GameLobby {
public:
    GameLobby()
        : mArena({.bots = kBots,
                  .seed = 3,
                  .dropSpeed = kDropSpeed,
                  .floorRadius = kFloorRadius,
                  .ringRadius = kRingRadius,
                  .visuals = true}) {
        mArena.Frames(2);
        mArena.match().playing = true;
        mArena.playerGun().PlayerFire();
        for (int slot = 0; slot < kBots; ++slot) {
            mArena.botGun(slot).BotFire();
            mArena.bot(slot).AddComponent<SteeringStandIn>();
            mSpots.push_back(mArena.bot(slot).transform().position());
        }
        mSpots.push_back(mArena.player().transform().position());
    }

    void Frame() {
        const float t = mArena.time();
        const float angle = kPlayerCircleRadiansPerSecond * t;
        mArena.runtime().input.SetScriptedStick(glm::vec2(std::cos(angle), std::sin(angle)));
        for (int slot = 0; slot < kBots; ++slot) {
            KeepOnArena(mArena.bot(slot), mSpots[static_cast<size_t>(slot)]);
        }
        KeepOnArena(mArena.player(), mSpots.back());
        mArena.Frames(1);
    }

    int liveDrops() { return mArena.LiveDrops(); }
    // Plays `seconds` and returns the mean number of drops in flight over them.
    int MeanInFlight(float seconds) {
        const int frames = static_cast<int>(seconds / kFrame);
        double sum = 0.0;
        for (int i = 0; i < frames; ++i) {
            Frame();
            sum += liveDrops();
        }
        return static_cast<int>(sum / frames + 0.5);
    }
    // Every drop the pools have made, idle or in flight.
    int pooledDrops() {
        int made = 0;
        for (int i = 0; i < test::ArenaFixture::kVolleyTemplates; ++i) {
            if (const ObjectPool* pool = mArena.PoolOf(mArena.playerDrop(i))) {
                made += pool->activeCount() + pool->inactiveCount();
            }
        }
        for (int slot = 0; slot < kBots; ++slot) {
            if (const ObjectPool* pool = mArena.PoolOf(mArena.botDrop(slot))) {
                made += pool->activeCount() + pool->inactiveCount();
            }
        }
        return made;
    }
    int knockOuts() const { return mKnockOuts; }
    test::ArenaFixture& arena() { return mArena; }

private:
    void KeepOnArena(engine::GameObject& fighter, const glm::vec3& spot) {
        if (fighter.transform().position().y < kKnockOutHeight) {
            mArena.Place(fighter, spot, fighter.transform().eulerAngles().y);
            ++mKnockOuts;
        }
    }

    test::ArenaFixture mArena;
    std::vector<glm::vec3> mSpots;
    int mKnockOuts = 0;
};

// ------------------------------------------------------------------------------------------ Raw Bullet

// The game's scene as it stands, copied into a plain Bullet world: the floor's mesh, the fighters as
// capsules and the drops in flight as spheres that meet fighters only, `drops` of them (the game's own,
// topped up from the fighters' muzzles when it has fewer just now). Each step turns the fighters as the
// game does, and a drop whose life is over leaves again from its fighter's muzzle, so that the number in
// flight stays the same.
class RawBulletLobby {
public:
    RawBulletLobby(GameLobby& game, int drops) {
        test::ArenaFixture& arena = game.arena();
        const auto* floor = arena.scene().Find("floor")->GetComponent<engine::MeshCollider>();
        mScene.SetFloor(floor->vertices(), floor->indices(), RawScene::kFighterGroup);

        // A capsule of radius 0.5 and height 2 at scale 3.
        const float scale = arena.player().transform().localScale().x;
        mScene.SetFighterShape(0.5f * scale, 2.0f * scale, 2.0f);
        AddFighter(arena.player().transform());
        for (int slot = 0; slot < kBots; ++slot) {
            AddFighter(arena.bot(slot).transform());
        }

        mScene.SetDropShape(0.3f, 1.0f);
        std::vector<Bullet*> playerDrops;
        arena.ActiveDrops(arena.playerDrop(), playerDrops);
        for (const Bullet* drop : playerDrops) {
            CopyDrop(*drop, 0, 3.0f, drops);
        }
        for (int slot = 0; slot < kBots; ++slot) {
            std::vector<BotBullet*> botDrops;
            arena.ActiveDrops(arena.botDrop(slot), botDrops);
            for (const BotBullet* drop : botDrops) {
                CopyDrop(*drop, slot + 1, 2.0f, drops);
            }
        }
        const int fighters = static_cast<int>(mScene.fighters().size());
        while (static_cast<int>(mDrops.size()) < drops) {
            const int shooter = static_cast<int>(mDrops.size()) % fighters;
            Drop& drop = AddDrop(glm::vec3(0.0f), glm::vec3(0.0f), shooter, shooter == 0 ? 3.0f : 2.0f);
            Rethrow(drop);
            drop.age = drop.life * Uniform();
        }
    }

    void Step() {
        const btQuaternion turn(btVector3(0.0f, 1.0f, 0.0f), glm::radians(kBotTurnDegreesPerSecond) * kStep);
        for (const auto& fighter : mScene.fighters()) {
            btTransform pose = fighter->getWorldTransform();
            pose.setRotation(turn * pose.getRotation());
            fighter->setWorldTransform(pose);
        }
        for (Drop& drop : mDrops) {
            drop.age += kStep;
            if (drop.age >= drop.life) {
                Rethrow(drop);
            }
        }
        mScene.Step(kStep);
    }

    int drops() const { return static_cast<int>(mDrops.size()); }

private:
    using RawScene = bench::RawBulletScene;
    struct Drop {
        btRigidBody* body = nullptr;
        int shooter = 0;
        float life = 2.0f;
        float age = 0.0f;
    };

    void AddFighter(const engine::Transform& fighter) {
        const glm::quat r = fighter.rotation();
        mScene.AddFighter(btTransform(btQuaternion(r.x, r.y, r.z, r.w), RawScene::ToBt(fighter.position())));
    }

    template <class Water>
    void CopyDrop(const Water& water, int shooter, float life, int most) {
        if (static_cast<int>(mDrops.size()) >= most) {
            return;
        }
        const engine::Transform& place = water.transform();
        const glm::vec3 drift = water.template GetComponent<engine::Rigidbody>()->velocity();
        Drop& drop = AddDrop(place.position(), place.forward() * kDropSpeed + drift, shooter, life);
        drop.age = life * Uniform();
    }

    // Drops fly straight, as the game's do, and meet fighters only.
    Drop& AddDrop(const glm::vec3& position, const glm::vec3& velocity, int shooter, float life) {
        Drop drop;
        drop.body = &mScene.AddDrop(position, velocity, RawScene::kFighterGroup, true);
        drop.shooter = shooter;
        drop.life = life;
        mDrops.push_back(drop);
        return mDrops.back();
    }

    void Rethrow(Drop& drop) {
        const btTransform& shooter =
            mScene.fighters()[static_cast<size_t>(drop.shooter)]->getWorldTransform();
        const btVector3 forward = shooter.getBasis() * btVector3(0.0f, 0.0f, 1.0f);
        const btVector3 right = shooter.getBasis() * btVector3(1.0f, 0.0f, 0.0f);
        const btVector3 up(0.0f, 1.0f, 0.0f);
        const float muzzle = 4.8f + 2.0f * Uniform();
        btTransform pose(btQuaternion::getIdentity(),
                         shooter.getOrigin() + (forward + 0.4f * right + 0.4f * up) * muzzle);
        drop.body->setWorldTransform(pose);
        drop.body->setInterpolationWorldTransform(pose);
        drop.body->setLinearVelocity(forward * kDropSpeed + right * (12.0f * Uniform() - 6.0f));
        drop.age = 0.0f;
    }

    float Uniform() {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(mState >> 40) / static_cast<float>(1u << 24);
    }

    RawScene mScene;
    std::vector<Drop> mDrops;
    uint64_t mState = 12345;
};

// ------------------------------------------------------------------------------------------- Running

// Separate functions, so that callgrind can collect the measured loop alone.
__attribute__((noinline)) void WarmUp(GameLobby& game) {
    const int frames = static_cast<int>(kWarmUpSeconds / kFrame);
    for (int i = 0; i < frames; ++i) {
        game.Frame();
    }
}
__attribute__((noinline)) void StepMany(GameLobby& game, int frames) {
    for (int i = 0; i < frames; ++i) {
        game.Frame();
    }
}
__attribute__((noinline)) void StepMany(RawBulletLobby& raw, int steps) {
    for (int i = 0; i < steps; ++i) {
        raw.Step();
    }
}

struct Figures {
    double gameFrameMicroseconds = -1.0;
    double bulletStepMicroseconds = -1.0;
    double allocationsPerFrame = -1.0;
    double bulletAllocationsPerStep = -1.0;
    int liveDrops = 0;
    int bulletDrops = 0;
};
Figures gFigures;

void BM_GameFrame(benchmark::State& state) {
    GameLobby game;
    WarmUp(game);
    uint64_t frames = 0;
    double inFlight = 0.0;
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        game.Frame();
        ++frames;
        inFlight += game.liveDrops();
    }
    const uint64_t allocations = bench::AllocationCount() - before; // before the counters allocate
    gFigures.allocationsPerFrame = static_cast<double>(allocations) / static_cast<double>(frames);
    gFigures.liveDrops = static_cast<int>(inFlight / static_cast<double>(frames) + 0.5);
    state.counters["drops_in_flight"] = gFigures.liveDrops;
    state.counters["allocs_per_frame"] = gFigures.allocationsPerFrame;
    state.counters["frames"] = static_cast<double>(frames);
}

void BM_RawBulletStep(benchmark::State& state) {
    GameLobby game;
    WarmUp(game);
    RawBulletLobby raw(game, game.MeanInFlight(kSampleSeconds));
    StepMany(raw, 100);
    uint64_t steps = 0;
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        raw.Step();
        ++steps;
    }
    const uint64_t allocations = bench::AllocationCount() - before;
    gFigures.bulletAllocationsPerStep = static_cast<double>(allocations) / static_cast<double>(steps);
    gFigures.bulletDrops = raw.drops();
    state.counters["drops"] = raw.drops();
    state.counters["allocs_per_step"] = gFigures.bulletAllocationsPerStep;
}

BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond);

// Keeps each run's time for the summary.
class SummaryReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool use =
                run.run_type == Run::RT_Iteration ? run.repetitions <= 1 : run.aggregate_name == "median";
            if (!use || run.error_occurred) {
                continue;
            }
            const std::string name = run.run_name.str();
            if (name == "BM_GameFrame") {
                gFigures.gameFrameMicroseconds = run.GetAdjustedRealTime();
            } else if (name == "BM_RawBulletStep") {
                gFigures.bulletStepMicroseconds = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Ten minutes of play (or `minutes`), sampled every game second.
void LongRun(int minutes) {
    GameLobby game;
    const int framesPerSecond = static_cast<int>(1.0f / kFrame + 0.5f);
    std::printf("\n%s\n%6s  %10s  %10s  %10s  %12s  %12s  %12s  %10s\n",
                "long run: drops in flight sampled every game second, per minute", "minute", "least", "most",
                "mean", "pooled drops", "allocations", "game s/wall s", "knock-outs");
    for (int minute = 1; minute <= minutes; ++minute) {
        int least = 1 << 30;
        int most = 0;
        double sum = 0.0;
        const uint64_t allocationsBefore = bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        for (int second = 0; second < 60; ++second) {
            StepMany(game, framesPerSecond);
            const int live = game.liveDrops();
            least = std::min(least, live);
            most = std::max(most, live);
            sum += live;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const uint64_t allocations = bench::AllocationCount() - allocationsBefore;
        std::printf("%6d  %10d  %10d  %10.0f  %12d  %12llu  %12.1f  %10d\n", minute, least, most, sum / 60.0,
                    game.pooledDrops(), static_cast<unsigned long long>(allocations), 60.0 / wall,
                    game.knockOuts());
    }
}

void Summarise() {
    const Figures& f = gFigures;
    const double perFrame = f.gameFrameMicroseconds / f.bulletStepMicroseconds;
    // A game second is 60 frames; Bullet would step it 50 times.
    const double framesPerSecond = 1.0 / kFrame;
    const double stepsPerSecond = 1.0 / kStep;
    const double perGameSecond =
        (framesPerSecond * f.gameFrameMicroseconds) / (stepsPerSecond * f.bulletStepMicroseconds);
    std::printf("\n%-44s %12s\n", "", "figure");
    std::printf("%-44s %12d\n", "drops in flight (game, mean over the frames)", f.liveDrops);
    std::printf("%-44s %12d\n", "drop bodies (raw Bullet)", f.bulletDrops);
    std::printf("%-44s %12.1f\n", "(a) whole game frame, us", f.gameFrameMicroseconds);
    std::printf("%-44s %12.1f\n", "(b) raw Bullet step, us", f.bulletStepMicroseconds);
    std::printf("%-44s %12.3f\n", "(a)/(b) per frame", perFrame);
    std::printf("%-44s %12.3f\n", "(a)/(b) per game second (60 frames, 50 steps)", perGameSecond);
    std::printf("%-44s %12.3f\n", "game allocations per steady frame", f.allocationsPerFrame);
    std::printf("%-44s %12.3f\n", "raw Bullet allocations per step", f.bulletAllocationsPerStep);
    std::printf("%-44s %12.1f\n", "game seconds per wall second", 1e6 * kFrame / f.gameFrameMicroseconds);
    std::printf(
        "targets: (a)/(b) <= 0.5; 0 allocations per steady frame; >= 50 game seconds per wall second\n");
}

// Keeps the whole run on one core (the one it starts on), so that "per wall second" means one core's work.
void PinToOneCore() {
    const int cpu = sched_getcpu();
    if (cpu < 0) {
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof(one), &one) == 0) {
        std::printf("pinned to cpu %d\n", cpu);
    }
}

// --callgrind=game|bullet: the warm-up, then a fixed number of frames or steps in StepMany.
int RunForCallgrind(const char* side) {
    constexpr int kFrames = 300;
    constexpr int kSteps = 250; // the same five game seconds
    GameLobby game;
    WarmUp(game);
    if (std::strcmp(side, "game") == 0) {
        StepMany(game, kFrames);
        std::printf("game: %d frames in StepMany, %d drops in flight\n", kFrames, game.liveDrops());
        return 0;
    }
    if (std::strcmp(side, "bullet") == 0) {
        RawBulletLobby raw(game, game.MeanInFlight(kSampleSeconds));
        StepMany(raw, kSteps);
        std::printf("bullet: %d steps in StepMany, %d drop bodies\n", kSteps, raw.drops());
        return 0;
    }
    std::fprintf(stderr, "--callgrind=game|bullet\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetEchoToStderr(false);
    bench::CountBulletAllocations();
    int minutes = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--callgrind=", 12) == 0) {
            return RunForCallgrind(argv[i] + 12);
        }
        if (std::strncmp(argv[i], "--minutes=", 10) == 0) {
            minutes = std::atoi(argv[i] + 10);
        }
    }
    PinToOneCore();
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Summarise();
    LongRun(minutes);
    benchmark::Shutdown();
    return 0;
}
