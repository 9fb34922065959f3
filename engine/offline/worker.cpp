// engine/offline/worker.cpp: the background thread and its queue.
#include "engine/offline/worker.h"

#include "engine/log.h"

namespace engine::offline {

Worker::Worker()
    : mThread([this] { Loop(); }) {}

Worker::~Worker() {
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWake.notify_one();
    mThread.join();
    Pump();
}

void Worker::Run(std::function<void()> job) {
    {
        std::lock_guard lock(mMutex);
        mJobs.push_back(std::move(job));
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
        mReportsOut.swap(mReports);
    }
    for (const std::string& line : mReportsOut) {
        Log::Write(line);
    }
    mReportsOut.clear();
}

void Worker::WaitIdle() {
    std::unique_lock lock(mMutex);
    mIdle.wait(lock, [this] { return mJobs.empty() && !mBusy; });
}

void Worker::Loop() {
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStop || !mJobs.empty(); });
        if (mJobs.empty()) {
            return; // stopping, and everything posted has run
        }
        std::function<void()> job = std::move(mJobs.front());
        mJobs.pop_front();
        mBusy = true;
        lock.unlock();
        job();
        lock.lock();
        mBusy = false;
        if (mJobs.empty()) {
            mIdle.notify_all();
        }
    }
}

} // namespace engine::offline
