// engine/scene_runtime.h: the runtime that owns the facilities and runs one frame in the order components
// rely on.
//
// One SceneRuntime per game process (tests may make several, one after another). It owns game time, the
// scheduler of routines and calls, the seeded random source, the scene and the scenes registered by build
// index. Frame(realSeconds) is the only place that decides the order of a frame:
//
//   hooks' BeginFrame (input, due service results) → pending scene load → Start of new components →
//   fixed steps (FixedUpdate, physics step, contact events) as many as scaled time owes → Start of
//   components the steps created → Update → due routines and scheduled calls → LateUpdate → hooks'
//   AfterUpdate → draw → end-of-frame destruction.
//
// LoadScene takes effect at the start of the next frame. A scene builder that reports failure (a bad
// arena file) has logged why; the runtime then loads the fallback scene instead (the main menu).
#pragma once

#include "engine/input.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class FrameHooks;

// A per-runtime service of the engine (physics world, renderer, UI system). Created on first use by
// SceneRuntime::Get<T>() from a constructor taking the runtime, or installed by the program (a backend
// chosen at start, such as the window renderer). Facilities outlive every scene object, so components
// may reach them in OnDisable and OnDestroy.
class Facility {
public:
    virtual ~Facility() = default;
};

class SceneRuntime {
public:
    // Builds scene `buildIndex` into the scene (between BeginBuild/EndBuild). Returns false, after logging
    // the reason, when the scene cannot be built.
    using SceneBuilder = std::function<bool(Scene& scene)>;

    explicit SceneRuntime(uint64_t seed = 1);
    ~SceneRuntime();
    SceneRuntime(const SceneRuntime&) = delete;
    SceneRuntime& operator=(const SceneRuntime&) = delete;

    Time time;
    Scheduler scheduler{time};
    Random random;
    Input input;

private:
    std::vector<std::unique_ptr<Facility>> mFacilities; // indexed by FacilityIndex<T>(); before the scene

public:
    Scene scene{*this};

    template <class T>
    T& Get() {
        if (T* existing = Find<T>()) {
            return *existing;
        }
        auto created = std::make_unique<T>(*this);
        T& facility = *created;
        Install<T>(std::move(created));
        return facility;
    }
    template <class T>
    T* Find() const {
        const size_t index = FacilityIndex<T>();
        return index < mFacilities.size() ? static_cast<T*>(mFacilities[index].get()) : nullptr;
    }
    // Installs (or replaces) the facility of type T.
    template <class T>
    void Install(std::unique_ptr<T> facility) {
        const size_t index = FacilityIndex<T>();
        if (index >= mFacilities.size()) {
            mFacilities.resize(index + 1);
        }
        mFacilities[index] = std::move(facility);
    }

    void RegisterScene(int buildIndex, std::string name, SceneBuilder build);
    bool HasScene(int buildIndex) const { return mScenes.count(buildIndex) != 0; }
    int sceneCountInBuildSettings() const { return static_cast<int>(mScenes.size()); }
    // Loads at the start of the next frame; an index with no scene is logged and ignored.
    void LoadScene(int buildIndex);
    // Opens the first scene of the process at once, before the first frame (its Awakes run now).
    void OpenFirstScene(int buildIndex);
    bool LoadPending() const { return mPendingLoad >= 0; }
    // -1 before the first load.
    int activeSceneIndex() const { return mActiveScene; }
    const std::string& activeSceneName() const;
    void SetFallbackScene(int buildIndex) { mFallbackScene = buildIndex; }

    // Facilities beyond the scene model (physics, drawing, UI) join the frame through these hooks; within
    // a phase, lower `order` runs first (ties in the order added).
    void AddHooks(FrameHooks& hooks, int order = 0);
    void RemoveHooks(FrameHooks& hooks);

    void Frame(float realSeconds);
    // Focus loss or minimise (true) and return (false): every active component hears OnApplicationPause.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return mApplicationPaused; }

    void RequestQuit() { mQuitRequested = true; }
    bool quitRequested() const { return mQuitRequested; }

private:
    template <class T>
    static size_t FacilityIndex() {
        static const size_t index = sNextFacilityIndex++;
        return index;
    }
    static inline size_t sNextFacilityIndex = 0;

    struct SceneEntry {
        std::string name;
        SceneBuilder build;
    };
    void LoadPendingScene();
    bool BuildScene(int buildIndex);

    std::map<int, SceneEntry> mScenes;
    // A facility made during a phase (found first by a hook's callback) joins from the next phase on.
    template <class Fn>
    void ForEachHook(Fn&& fn) {
        ++mHookDepth;
        for (const auto& [order, hooks] : mHooks) {
            fn(*hooks);
        }
        if (--mHookDepth == 0 && !mAddedHooks.empty()) {
            for (const auto& [order, hooks] : mAddedHooks) {
                AddHooks(*hooks, order);
            }
            mAddedHooks.clear();
        }
    }

    std::vector<std::pair<int, FrameHooks*>> mHooks;
    std::vector<std::pair<int, FrameHooks*>> mAddedHooks;
    int mHookDepth = 0;
    int mPendingLoad = -1;
    int mActiveScene = -1;
    int mFallbackScene = 0;
    bool mApplicationPaused = false;
    bool mQuitRequested = false;
};

// A facility's part in the frame. Physics steps in FixedStep, reports contacts in AfterFixedStep and
// delivers the Exit events of colliders that left between steps in AfterUpdate; drawing happens in Draw.
// A phase calls every hook before the next phase starts, in their `order` (lower first, see AddHooks),
// ties in the order they were added.
class FrameHooks {
public:
    virtual ~FrameHooks() = default;
    virtual void BeginFrame() {}
    virtual void FixedStep(float stepSeconds) { (void)stepSeconds; }
    virtual void AfterFixedStep() {}
    virtual void AfterUpdate() {}
    virtual void Draw() {}
    // Before the scene's objects are torn down (a scene load, or shutdown), and after a load's teardown.
    virtual void SceneUnloading() {}
    virtual void SceneUnloaded() {}
};

} // namespace engine
