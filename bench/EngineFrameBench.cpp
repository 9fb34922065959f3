// bench/EngineFrameBench.cpp: what one frame of the engine costs with 2,000 objects of 3 components each,
// and how many heap allocations a steady frame makes (the target is none).
#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

// Three components that do a little real work each, so the figure is the engine's dispatch plus the
// transform math a typical component triggers.
struct Spinner : engine::Component {
    void Update() override { transform().Rotate(engine::kUp, 90.0f * runtime().time.deltaTime()); }
};
struct Drifter : engine::Component {
    float phase = 0.0f;
    void FixedUpdate() override {
        phase += runtime().time.deltaTime();
        transform().SetLocalPosition(transform().localPosition() + glm::vec3(0.0f, 0.0f, 0.001f));
    }
};
struct Follower : engine::Component {
    glm::vec3 seen{0.0f};
    void LateUpdate() override { seen = transform().position() + transform().forward(); }
};

struct Heartbeat : engine::Component {
    int beats = 0;
    void Start() override {
        InvokeRepeating(
            "Beat", [this] { ++beats; }, 0.1f, 0.1f);
    }
};

constexpr int kObjects = 2000;

void BuildScene(engine::SceneRuntime& runtime) {
    runtime.RegisterScene(0, "bench", [](engine::Scene& scene) {
        for (int i = 0; i < kObjects; ++i) {
            engine::GameObject& object = scene.CreateObject("object");
            object.transform().SetPosition(
                glm::vec3(static_cast<float>(i % 50), 0.0f, static_cast<float>(i / 50)));
            object.AddComponent<Spinner>();
            object.AddComponent<Drifter>();
            object.AddComponent<Follower>();
        }
        scene.CreateObject("heartbeat").AddComponent<Heartbeat>();
        return true;
    });
    runtime.OpenFirstScene(0);
}

void BM_EngineFrame(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::PrefStore prefs;
    engine::PlayerPrefs::Use(&prefs);
    {
        engine::SceneRuntime runtime(1);
        BuildScene(runtime);
        for (int i = 0; i < 120; ++i) {
            runtime.Frame(1.0f / 60.0f); // warm-up: starts, first scheduler growth
        }
        uint64_t frames = 0;
        const uint64_t allocationsBefore = bench::AllocationCount();
        for (auto _ : state) {
            runtime.Frame(1.0f / 60.0f);
            ++frames;
        }
        const uint64_t allocations = bench::AllocationCount() - allocationsBefore;
        state.counters["objects"] = kObjects;
        state.counters["components"] = kObjects * 3;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
        state.counters["frames"] = static_cast<double>(frames);
    }
    engine::PlayerPrefs::Use(nullptr);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
