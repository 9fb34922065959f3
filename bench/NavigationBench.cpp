// bench/NavigationBench.cpp: the navigation mesh and its agents on a 30 x 30 m arena of 6 m box platforms
// (5 x 5 tiles of 6 m, cell 0.25 m):
//   FullBuild          the whole mesh from the scene's colliders;
//   OneTileRescan      a 2 m crate in the middle of one tile comes and goes: each rescan rebuilds that tile;
//   PlatformDropRescan a platform leaves the walkable layers and comes back: the tiles it and its border
//                      touch (the time over tiles_per_rescan is the cost of one);
//   PathQuery          a corner-to-corner path around the hole in the middle;
//   Frame / agents     one 0.02 s frame (one fixed step) with 10 patrolling agents walking their bodies,
//                      against the same scene with the agents and patrols switched off; the difference is
//                      the agents' cost per frame. Counts heap allocations per steady frame (target: none).
// Targets: a tile rebuild within 1 ms; the 10 agents within 0.2 ms per frame, on one core.
#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kGround = 10;
constexpr int kCrates = 11;
constexpr int kFighters = 8;
constexpr int kAgents = 10;

// The arena, built once per benchmark run.
class Arena {
public:
    Arena() {
        engine::Log::SetEchoToStderr(false);
        engine::PlayerPrefs::Use(&mPrefs);
        mRuntime = std::make_unique<engine::SceneRuntime>(1);
        mRuntime->RegisterScene(0, "navigation", [this](engine::Scene& scene) {
            for (int z = 0; z < 5; ++z) {
                for (int x = 0; x < 5; ++x) {
                    if (x == 2 && z == 2) {
                        continue; // the hole
                    }
                    engine::GameObject& platform = scene.CreateObject("platform");
                    platform.SetLayer(kGround);
                    platform.transform().SetPosition(glm::vec3(-12.0f + 6.0f * x, -0.5f, -12.0f + 6.0f * z));
                    platform.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(6.0f, 1.0f, 6.0f));
                    platforms.push_back(&platform);
                }
            }
            crate = &scene.CreateObject("crate");
            crate->SetLayer(kCrates);
            crate->transform().SetPosition(glm::vec3(-12.0f, 1.0f, -12.0f));
            crate->AddComponent<engine::BoxCollider>().SetSize(glm::vec3(2.0f, 2.0f, 2.0f));
            return true;
        });
        mRuntime->OpenFirstScene(0);
        settings.walkableLayers = engine::LayerBit(kGround);
        settings.obstacleLayers = engine::LayerBit(kCrates);
        settings.tileCells = 24;
        settings.boundsMin = glm::vec3(-15.0f, -2.0f, -15.0f);
        settings.boundsMax = glm::vec3(15.0f, 3.0f, 15.0f);
    }
    ~Arena() {
        mRuntime.reset();
        engine::PlayerPrefs::Use(nullptr);
    }
    engine::SceneRuntime& runtime() { return *mRuntime; }
    engine::NavMesh& mesh() { return mRuntime->Get<engine::NavMesh>(); }

    void AddAgents() {
        engine::Scene& scene = mRuntime->scene;
        const glm::vec3 corners[4] = {{-12, 1, -12}, {12, 1, -12}, {12, 1, 12}, {-12, 1, 12}};
        std::vector<engine::GameObject*> markers;
        for (const glm::vec3& corner : corners) {
            markers.push_back(&scene.CreateObject("marker"));
            markers.back()->transform().SetPosition(corner);
        }
        for (int i = 0; i < kAgents; ++i) {
            engine::GameObject& walker = scene.CreateObject("walker" + std::to_string(i));
            walker.SetLayer(kFighters);
            walker.transform().SetPosition(glm::vec3(-13.0f + 2.6f * static_cast<float>(i), 1.0f, -13.0f));
            auto& body = walker.AddComponent<engine::Rigidbody>();
            body.SetMass(2.0f);
            body.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
            walker.AddComponent<engine::CapsuleCollider>();
            auto& agent = walker.AddComponent<engine::NavAgent>();
            auto& patrol = walker.AddComponent<engine::Patrol>();
            for (int k = 0; k < 4; ++k) {
                patrol.targets.emplace_back(markers[static_cast<size_t>((i + k) % 4)]);
            }
            agents.push_back(&agent);
            patrols.push_back(&patrol);
        }
    }

    engine::NavMeshSettings settings;
    std::vector<engine::GameObject*> platforms;
    engine::GameObject* crate = nullptr;
    std::vector<engine::NavAgent*> agents;
    std::vector<engine::Patrol*> patrols;

private:
    engine::PrefStore mPrefs;
    std::unique_ptr<engine::SceneRuntime> mRuntime;
};

void BM_FullBuild(benchmark::State& state) {
    Arena arena;
    int tiles = 0;
    for (auto _ : state) {
        tiles = arena.mesh().Build(arena.settings).tilesWithPolygons;
    }
    state.counters["tiles_with_ground"] = tiles;
}
BENCHMARK(BM_FullBuild)->Unit(benchmark::kMillisecond);

void BM_OneTileRescan(benchmark::State& state) {
    Arena arena;
    arena.mesh().Build(arena.settings);
    // The crate sits in the middle of its tile, further than the tile's border from the next one.
    const glm::vec3 spots[2] = {{-12.0f, 1.0f, -12.0f}, {-12.0f, 1.0f, -11.5f}};
    size_t built = 0;
    uint64_t rescans = 0;
    for (auto _ : state) {
        arena.crate->transform().SetPosition(spots[(rescans + 1) % 2]);
        built += arena.mesh().Rescan().tilesBuilt.size();
        ++rescans;
    }
    state.counters["tiles_per_rescan"] = static_cast<double>(built) / static_cast<double>(rescans);
}
BENCHMARK(BM_OneTileRescan)->Unit(benchmark::kMicrosecond);

void BM_PlatformDropRescan(benchmark::State& state) {
    Arena arena;
    arena.mesh().Build(arena.settings);
    engine::GameObject& platform = *arena.platforms[6]; // an inner one
    size_t built = 0;
    uint64_t rescans = 0;
    for (auto _ : state) {
        platform.SetLayer(rescans % 2 == 0 ? kCrates + 1 : kGround);
        built += arena.mesh().Rescan().tilesBuilt.size();
        ++rescans;
    }
    state.counters["tiles_per_rescan"] = static_cast<double>(built) / static_cast<double>(rescans);
}
BENCHMARK(BM_PlatformDropRescan)->Unit(benchmark::kMicrosecond);

void BM_PathQuery(benchmark::State& state) {
    Arena arena;
    arena.mesh().Build(arena.settings);
    std::vector<glm::vec3> corners;
    corners.reserve(64);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            arena.mesh().FindPath(glm::vec3(-13.0f, 1.0f, -13.0f), glm::vec3(13.0f, 1.0f, 13.0f), corners));
    }
    state.counters["corners"] = static_cast<double>(corners.size());
}
BENCHMARK(BM_PathQuery)->Unit(benchmark::kMicrosecond);

// Argument 1: agents on; 0: the same bodies with agents and patrols off.
void BM_Frame(benchmark::State& state) {
    Arena arena;
    arena.mesh().Build(arena.settings);
    arena.AddAgents();
    const bool on = state.range(0) == 1;
    for (size_t i = 0; i < arena.agents.size(); ++i) {
        arena.agents[i]->SetEnabled(on);
        arena.patrols[i]->SetEnabled(on);
    }
    for (int i = 0; i < 300; ++i) {
        arena.runtime().Frame(engine::Time::kFixedDeltaTime);
    }
    int searches = 0;
    for (engine::NavAgent* agent : arena.agents) {
        searches -= agent->pathSearches();
    }
    uint64_t frames = 0;
    const uint64_t allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        arena.runtime().Frame(engine::Time::kFixedDeltaTime);
        ++frames;
    }
    const uint64_t allocations = bench::AllocationCount() - allocationsBefore;
    for (engine::NavAgent* agent : arena.agents) {
        searches += agent->pathSearches();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["searches_per_frame"] = static_cast<double>(searches) / static_cast<double>(frames);
}
BENCHMARK(BM_Frame)->ArgName("agents_on")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
