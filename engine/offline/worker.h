// engine/offline/worker.h: the offline providers' background thread: disk work (leaderboard rows,
// analytics lines) runs here in the order posted, so no frame waits for a disk.
//
// In the browser (engine/web/web_worker.cpp) there is no thread: Run() runs the job at once, on the caller's
// thread, and the rest behaves the same.
//
// Jobs may capture only what they own or share (a shared_ptr to their file or database), never a provider:
// a job may still run after the provider that posted it is gone. The destructor runs every job already
// posted, then joins, so nothing posted before a normal exit is lost. Jobs report problems with Report();
// the lines reach the engine log on the main thread at the next Pump (the log is not thread-safe).
#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::offline {

class Worker {
public:
    // Jobs held without growing: room for a busy frame's disk work (a match's end posts a few dozen
    // analytics lines).
    static constexpr size_t kJobRoom = 64;

    Worker();
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Run(std::function<void()> job);
    // From a job: one line for the engine log.
    void Report(std::string line);

    // Main thread: writes the reported lines to the log.
    void Pump();
    // Main thread: returns once every job posted so far has run.
    void WaitIdle();

private:
    void Loop();

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    // A ring of jobs, mJobCount of them from mJobHead: a deque would allocate a block every few dozen jobs.
    void Push(std::function<void()> job);
    std::function<void()> PopFront();
    std::vector<std::function<void()>> mJobs;
    size_t mJobHead = 0;
    size_t mJobCount = 0;
    std::vector<std::string> mReports;
    std::vector<std::string> mReportsOut;
    bool mBusy = false;
    bool mStop = false;
    std::thread mThread; // last: starts once the rest exists
};

inline void Worker::Push(std::function<void()> job) {
    if (mJobCount == mJobs.size()) {
        // Full: unroll the ring into a larger one, oldest first.
        std::vector<std::function<void()>> larger(std::max(2 * mJobs.size(), kJobRoom));
        for (size_t i = 0; i < mJobCount; ++i) {
            larger[i] = std::move(mJobs[(mJobHead + i) % mJobs.size()]);
        }
        mJobs.swap(larger);
        mJobHead = 0;
    }
    mJobs[(mJobHead + mJobCount) % mJobs.size()] = std::move(job);
    ++mJobCount;
}

inline std::function<void()> Worker::PopFront() {
    std::function<void()> job = std::move(mJobs[mJobHead]);
    mJobs[mJobHead] = nullptr;
    mJobHead = (mJobHead + 1) % mJobs.size();
    --mJobCount;
    return job;
}

} // namespace engine::offline
