// tests/engine/WorkerTest.cpp: the offline providers' worker keeps its jobs in a ring that grows when full:
// jobs run in the order posted across a wrap and a growth, and closing runs every job already posted.
#include "engine/offline/worker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using engine::offline::Worker;

// Holds the worker inside one job until opened, so that the posts after it pile up in the ring.
struct Gate {
    void Wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void Open() {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

// Posts `before` jobs and lets them run (moving the ring's start), then `held` jobs behind a closed gate.
void PostInTwoParts(Worker& worker, Gate& gate, int before, int held, std::vector<int>& ran) {
    for (int i = 0; i < before; ++i) {
        worker.Run([&ran, i] { ran.push_back(i); });
    }
    worker.WaitIdle();
    worker.Run([&gate] { gate.Wait(); });
    for (int i = before; i < before + held; ++i) {
        worker.Run([&ran, i] { ran.push_back(i); });
    }
}

std::vector<int> Sequence(int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) {
        numbers.push_back(i);
    }
    return numbers;
}

TEST(OfflineWorker, RunsJobsInTheOrderPostedWhenTheRingWrapsAndGrows) {
    struct Case {
        int before;
        int held;
    };
    // Within the ring's first room, wrapping it, and growing it once and twice while wrapped.
    for (const Case c :
         {Case{3, 20}, Case{40, 40}, Case{50, static_cast<int>(Worker::kJobRoom) * 2}, Case{10, 300}}) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.held);
        Worker worker;
        Gate gate;
        std::vector<int> ran; // written by the worker only, read after it is idle
        PostInTwoParts(worker, gate, c.before, c.held, ran);
        gate.Open();
        worker.WaitIdle();
        EXPECT_EQ(ran, Sequence(c.before + c.held));
    }
}

TEST(OfflineWorker, ClosingRunsEveryJobAlreadyPosted) {
    std::vector<int> ran;
    Gate gate;
    {
        Worker worker;
        PostInTwoParts(worker, gate, 5, static_cast<int>(Worker::kJobRoom) + 7, ran);
        gate.Open();
    }
    EXPECT_EQ(ran, Sequence(5 + static_cast<int>(Worker::kJobRoom) + 7));
}

} // namespace
