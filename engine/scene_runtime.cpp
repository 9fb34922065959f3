// engine/scene_runtime.cpp: one frame, in the order components rely on, and scene loading.
#include "engine/scene_runtime.h"

#include "engine/log.h"
#include "engine/prefs.h"

#include <algorithm>

namespace engine {

SceneRuntime::SceneRuntime(uint64_t seed)
    : random(seed) {}

SceneRuntime::~SceneRuntime() {
    // Objects go first, while the facilities they unregister from still exist.
    ForEachHook([&](FrameHooks& h) { h.SceneUnloading(); });
    // The order is spelled out because members are destroyed in reverse order of declaration,
    // which would take mHooks away before the scene and the facilities.
    scene.DestroyAll();
    mFacilities.clear(); // facilities unhook themselves from mHooks, so they go before it
}

void SceneRuntime::RegisterScene(int buildIndex, std::string name, SceneBuilder build) {
    // Registering an index a second time replaces its name and builder.
    mScenes[buildIndex] = SceneEntry{std::move(name), std::move(build)};
}

// Only records the request. A later call before the load replaces it, while a rejected index
// leaves an earlier request standing.
void SceneRuntime::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Log::Line("Scene with build index ", buildIndex, " couldn't be loaded: it is not in the build");
        return;
    }
    mPendingLoad = buildIndex;
}

void SceneRuntime::OpenFirstScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Log::Line("Scene with build index ", buildIndex, " is not in the build; opening scene ",
                  mFallbackScene);
        buildIndex = mFallbackScene;
    }
    LoadScene(buildIndex);
    LoadPendingScene();
}

const std::string& SceneRuntime::activeSceneName() const {
    // The function returns a reference, so the empty name must outlive the call.
    static const std::string none;
    const auto found = mScenes.find(mActiveScene);
    return found == mScenes.end() ? none : found->second.name;
}

void SceneRuntime::AddHooks(FrameHooks& hooks, int order) {
    // ForEachHook is walking mHooks, and an insertion could reallocate the vector under it. The
    // entry waits in mAddedHooks until the outermost walk ends.
    if (mHookDepth > 0) {
        mAddedHooks.emplace_back(order, &hooks);
        return;
    }
    // Finds the first entry with a greater order, so equals keep the order they were added in:
    // adding 0 to orders 0, 0, 10 inserts at position 2.
    const auto position = std::upper_bound(mHooks.begin(), mHooks.end(), order,
                                           [](int value, const auto& entry) { return value < entry.first; });
    mHooks.insert(position, {order, &hooks});
}

void SceneRuntime::RemoveHooks(FrameHooks& hooks) {
    std::erase_if(mAddedHooks, [&](const auto& entry) { return entry.second == &hooks; });
    std::erase_if(mHooks, [&](const auto& entry) { return entry.second == &hooks; });
}

void SceneRuntime::Frame(float realSeconds) {
    time.BeginFrame(realSeconds);
    // Input.
    ForEachHook([&](FrameHooks& h) { h.BeginFrame(); });
    LoadPendingScene();
    // Runs after the load, so components of a scene built just now start within this same frame.
    scene.StartPending();
    // The number of steps owed is read once, before the first step runs.
    for (int step = time.FixedStepsOwed(); step > 0; --step) {
        time.BeginFixedStep();
        scene.FixedUpdateAll();
        // Physics step.
        ForEachHook([&](FrameHooks& h) { h.FixedStep(time.fixedDeltaTime()); });
        // Contact and trigger events from this step's pairs.
        ForEachHook([&](FrameHooks& h) { h.AfterFixedStep(); });
        time.EndFixedStep();
    }
    scene.StartPending(); // components created by physics callbacks start before their first Update
    scene.UpdateAll();
    scheduler.RunDue();
    scene.LateUpdateAll();
    ForEachHook([&](FrameHooks& h) { h.AfterUpdate(); });
    ForEachHook([&](FrameHooks& h) { h.Draw(); });
    scene.DestroyQueued();
    scene.FreeDestroyed();
}

void SceneRuntime::LoadPendingScene() {
    if (mPendingLoad < 0) {
        return;
    }
    // Cleared before any callback runs, so a LoadScene call made during the teardown or build
    // stays pending for the next load.
    const int index = std::exchange(mPendingLoad, -1);
    ForEachHook([&](FrameHooks& h) { h.SceneUnloading(); });
    scene.DestroyNonPersistent();
    scene.FreeDestroyed();
    ForEachHook([&](FrameHooks& h) { h.SceneUnloaded(); });
    // The fallback gets one attempt, and none if it is the scene that just failed. HasScene
    // matters because BuildScene's at() throws on an unregistered index.
    if (!BuildScene(index) && index != mFallbackScene && HasScene(mFallbackScene)) {
        Log::Line("Scene ", index, " could not be built; loading scene ", mFallbackScene, " instead");
        BuildScene(mFallbackScene);
    }
}

bool SceneRuntime::BuildScene(int buildIndex) {
    mActiveScene = buildIndex;
    scene.BeginBuild();
    const bool built = mScenes.at(buildIndex).build(scene);
    if (!built) {
        // Nothing of a half-built scene wakes: tear it down before it goes live.
        scene.DestroyNonPersistent();
    }
    scene.EndBuild();
    if (!built) {
        scene.FreeDestroyed();
    }
    return built;
}

void SceneRuntime::SetApplicationPaused(bool paused) {
    if (paused == mApplicationPaused) {
        return;
    }
    mApplicationPaused = paused;
    scene.SendApplicationPause(paused);
    // Saving comes after the components hear of the pause, so preferences they set in that
    // callback are written too.
    if (paused && PlayerPrefs::HasStore()) {
        PlayerPrefs::Save();
    }
}

} // namespace engine
