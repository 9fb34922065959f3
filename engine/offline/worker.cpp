// engine/offline/worker.cpp: the background thread and its queue.
#include "engine/offline/worker.h"

#include "engine/log.h"

namespace engine::offline {

Worker::Worker()
    : mJobs(kJobRoom)
    , mThread([this] { Loop(); }) {}

Worker::~Worker() {
    {
        // Set under the lock, so the thread cannot miss it between testing its wait condition and
        // going to sleep.
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWake.notify_one();
    mThread.join();
    // After the join no job can report any more, so this writes out whatever the last jobs left.
    Pump();
}

void Worker::Run(std::function<void()> job) {
    {
        std::lock_guard lock(mMutex);
        Push(std::move(job));
    }
    mWake.notify_one();
}

void Worker::Report(std::string line) {
    std::lock_guard lock(mMutex);
    mReports.push_back(std::move(line));
}

void Worker::Pump() {
    {
        std::lock_guard lock(mMutex);
        if (mReports.empty()) {
            return;
        }
        // mReportsOut is empty here, so the two vectors trade storage, and the log is written
        // without holding up jobs that call Report.
        mReportsOut.swap(mReports);
    }
    for (const std::string& line : mReportsOut) {
        Log::Write(line);
    }
    mReportsOut.clear();
}

void Worker::WaitIdle() {
    std::unique_lock lock(mMutex);
    // Both tests are needed: a job being run has already left the count.
    mIdle.wait(lock, [this] { return mJobCount == 0 && !mBusy; });
}

void Worker::Loop() {
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStop || mJobCount > 0; });
        if (mJobCount == 0) {
            return; // stopping, and everything posted has run
        }
        std::function<void()> job = PopFront();
        mBusy = true;
        // The job runs unlocked because it may call Report, which takes this same non-recursive
        // mutex.
        lock.unlock();
        job();
        lock.lock();
        mBusy = false;
        if (mJobCount == 0) {
            mIdle.notify_all();
        }
    }
}

} // namespace engine::offline
