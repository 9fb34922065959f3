// tests/support/TestRuntime.h: a runtime with an in-memory preference store, stepped by hand.
#pragma once

#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include <functional>

namespace test {

class TestRuntime {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit TestRuntime(uint64_t seed = 7)
        : runtime(seed) {
        engine::PlayerPrefs::Use(&prefs);
    }
    ~TestRuntime() { engine::PlayerPrefs::Use(nullptr); }

    // Registers `build` as scene `index` and opens it now.
    void Open(int index, std::function<bool(engine::Scene&)> build) {
        runtime.RegisterScene(index, "test" + std::to_string(index), std::move(build));
        runtime.OpenFirstScene(index);
    }
    void Frames(int count, float seconds = kFrame) {
        for (int i = 0; i < count; ++i) {
            runtime.Frame(seconds);
        }
    }
    // Runs frames of `frameSeconds` until `seconds` of real time have passed.
    void RunFor(float seconds, float frameSeconds = kFrame) {
        const int frames = static_cast<int>(seconds / frameSeconds + 0.5f);
        Frames(frames, frameSeconds);
    }
    engine::Scene& scene() { return runtime.scene; }

    engine::PrefStore prefs; // before the runtime: components may use it while the runtime shuts down
    engine::SceneRuntime runtime;
};

} // namespace test
