// engine/offline/deferred.h: calls held for the next frame, so a provider answers later, as a real service
// does, but on the main thread and at a frame that depends on nothing but the frame count.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine::offline {

class Deferred {
public:
    Deferred() {
        // Room for a busy frame's answers (a knock-out's score report among them) from the start.
        mCalls.reserve(kRoom);
        mRunning.reserve(kRoom);
    }

    void Later(std::function<void()> call) { mCalls.push_back({std::move(call), {}, false}); }
    // A result for `done`, held as it is: a call wrapping it would not fit std::function's own room and
    // would allocate on every report.
    void Later(std::function<void(bool)> done, bool ok) { mCalls.push_back({{}, std::move(done), ok}); }
    bool empty() const { return mCalls.empty(); }
    // Runs the calls held before this run began; calls added while it runs wait for the next one.
    void RunDue() {
        if (mCalls.empty()) {
            return;
        }
        mRunning.swap(mCalls);
        for (Call& call : mRunning) {
            if (call.call) {
                call.call();
            } else if (call.done) {
                call.done(call.ok);
            }
        }
        mRunning.clear();
    }

private:
    static constexpr size_t kRoom = 16;
    struct Call {
        std::function<void()> call;
        std::function<void(bool)> done;
        bool ok;
    };
    std::vector<Call> mCalls;
    std::vector<Call> mRunning; // kept, so an idle frame allocates nothing
};

} // namespace engine::offline
