// engine/offline/deferred.h: calls held for the next frame, so a provider answers later, as a real service
// does, but on the main thread and at a frame that depends on nothing but the frame count.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine::offline {

class Deferred {
public:
    void Later(std::function<void()> call) { mCalls.push_back(std::move(call)); }
    bool empty() const { return mCalls.empty(); }

    // Runs the calls held before this run began; calls added while it runs wait for the next one.
    void RunDue() {
        if (mCalls.empty()) {
            return;
        }
        mRunning.swap(mCalls);
        for (auto& call : mRunning) {
            call();
        }
        mRunning.clear();
    }

private:
    std::vector<std::function<void()>> mCalls;
    std::vector<std::function<void()>> mRunning; // kept, so an idle frame allocates nothing
};

} // namespace engine::offline
