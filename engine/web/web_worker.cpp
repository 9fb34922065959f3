// engine/web/web_worker.cpp: the offline providers' worker (engine/offline/worker.h) in the browser, where
// a thread would need a cross-origin-isolated page and every library built for it: jobs run at once on
// the caller's thread, and each one's files are flushed to IndexedDB after it.
#include "engine/data_folder.h"
#include "engine/log.h"
#include "engine/offline/worker.h"

namespace engine::offline {

Worker::Worker() = default;

Worker::~Worker() {
    mStop = true;
    Pump();
}

// A job that posts another finishes first: the new one runs after it, so jobs keep the order they were
// posted in, as on the thread.
void Worker::Run(std::function<void()> job) {
    Push(std::move(job));
    if (mBusy) {
        return;
    }
    mBusy = true;
    while (mJobCount > 0) {
        std::function<void()> next = PopFront();
        next();
        DataFolderWritten();
    }
    mBusy = false;
}

void Worker::Report(std::string line) {
    mReports.push_back(std::move(line));
}

void Worker::Pump() {
    if (mReports.empty()) {
        return;
    }
    mReportsOut.swap(mReports);
    for (const std::string& line : mReportsOut) {
        Log::Write(line);
    }
    mReportsOut.clear();
}

void Worker::WaitIdle() {}

void Worker::Loop() {}

} // namespace engine::offline
