// tests/engine/RoutineTest.cpp: timed routines and scheduled calls by name.
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Routine;
using engine::RoutineHandle;
using engine::WaitForSeconds;

// Routines here append to `events` or count ticks, so that a test can compare what has run with
// the simulated time that has passed. The fixture puts one instance into an empty scene. Tests
// start its routines or schedule named calls on it, move the clock with `Frames` or `RunFor`, and
// then read the log or their own counters.
struct Host : engine::Component {
    std::vector<std::string> events;
    float Now() const { return runtime().time.time(); }

    Routine Steps() {
        events.push_back("step1");
        co_await WaitForSeconds(0.5f);
        events.push_back("step2");
        co_await WaitForSeconds(0.5f);
        events.push_back("step3");
    }
    // Counts before it waits, so the first tick falls inside `StartCoroutine` itself. `ticks` has
    // to outlive the routine, which never ends by itself.
    Routine Forever(int* ticks) {
        for (;;) {
            ++*ticks;
            co_await WaitForSeconds(0.2f);
        }
    }
    Routine StopsItself(RoutineHandle* self) {
        co_await engine::NextFrame(); // its handle is known once StartCoroutine has returned
        events.push_back("before");
        StopCoroutine(*self);
        // The stopped routine needs this wait to give up control: without a suspension here the
        // body would run straight on and log "after".
        co_await WaitForSeconds(0.1f);
        events.push_back("after"); // never reached
    }
    Routine Realtime() {
        co_await engine::WaitForSecondsRealtime(1.0f);
        events.push_back("realtime");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.Open(0, [](engine::Scene&) { return true; });
        host = &t.scene().CreateObject("host").AddComponent<Host>();
    }
    test::TestRuntime t;
    Host* host = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceThenResumesWhenItsWaitHasPassed) {
    const RoutineHandle handle = host->StartCoroutine(host->Steps());
    EXPECT_EQ(host->events, (std::vector<std::string>{"step1"})) << "runs up to its first wait at start";
    EXPECT_TRUE(host->IsRunning(handle));
    t.Frames(29); // 0.483 s
    EXPECT_EQ(host->events.size(), 1u);
    t.Frames(1); // 0.5 s
    EXPECT_EQ(host->events.back(), "step2");
    // The second wait starts when the first one ends, so it takes another 30 frames. The body then
    // runs off its end, which is what makes the handle read as not running.
    t.Frames(30);
    EXPECT_EQ(host->events.back(), "step3");
    EXPECT_FALSE(host->IsRunning(handle));
    host->StopCoroutine(handle); // a finished handle is harmless
}

TEST_F(RoutineTest, StopEndsARoutineWhereItWaits) {
    int ticks = 0;
    const RoutineHandle handle = host->StartCoroutine(host->Forever(&ticks));
    t.RunFor(1.0f);
    EXPECT_EQ(ticks, 6); // at 0, 0.2, 0.4, 0.6, 0.8 and 1.0 s
    host->StopCoroutine(handle);
    t.RunFor(1.0f);
    EXPECT_EQ(ticks, 6);
}

TEST_F(RoutineTest, ARoutineMayStopItself) {
    RoutineHandle handle;
    handle = host->StartCoroutine(host->StopsItself(&handle));
    t.RunFor(0.5f);
    EXPECT_EQ(host->events, (std::vector<std::string>{"before"}));
    EXPECT_FALSE(host->IsRunning(handle));
}

TEST_F(RoutineTest, PausedTimeHoldsScaledWaitsButNotRealtimeOnes) {
    host->StartCoroutine(host->Steps());
    host->StartCoroutine(host->Realtime());
    // By now "step1" is logged and its 0.5 s wait is pending. With a scale of 0 that wait makes no
    // progress, while the 1 s realtime wait runs out within the 2 s below.
    t.runtime.time.SetTimeScale(0.0f);
    t.RunFor(2.0f);
    EXPECT_EQ(host->events, (std::vector<std::string>{"step1", "realtime"}));
    t.runtime.time.SetTimeScale(1.0f);
    // No scaled time passed during the pause, so the wait still needs its whole 0.5 s.
    t.RunFor(0.5f);
    EXPECT_EQ(host->events.back(), "step2");
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectDoesNothing) {
    host->gameObject().SetActive(false);
    // The refused start gives an empty handle, and the body does not even run up to its first
    // wait.
    const RoutineHandle handle = host->StartCoroutine(host->Steps());
    EXPECT_FALSE(handle);
    EXPECT_TRUE(host->events.empty());
}

TEST_F(RoutineTest, RepeatingCallsFireOncePerDueTimeAtAnyFrameRate) {
    struct Case {
        float frameSeconds;
        int expectedCalls;
    };
    // Period 0.1 s, first call after 0.1 s: ten calls in one second, however coarse the frames.
    for (const Case c : {Case{1.0f / 60, 10}, Case{1.0f / 20, 10}, Case{0.25f, 10}, Case{1.0f / 3, 10}}) {
        SCOPED_TRACE(c.frameSeconds);
        // Each case gets its own runtime, so calls and elapsed time from one frame length cannot
        // leak into the next.
        test::TestRuntime fresh;
        fresh.Open(0, [](engine::Scene&) { return true; });
        auto& gun = fresh.scene().CreateObject("gun").AddComponent<Host>();
        std::vector<float> times;
        gun.InvokeRepeating(
            "Spawn", [&] { times.push_back(gun.Now()); }, 0.1f, 0.1f);
        // A coarse frame has to catch up on several due times. With frames of 1/3 s, the three
        // frames make 3, 3 and 4 calls: up to 0.3, up to 0.6 and up to 1.0 s.
        fresh.RunFor(1.0f, c.frameSeconds);
        EXPECT_EQ(static_cast<int>(times.size()), c.expectedCalls);
    }
}

TEST_F(RoutineTest, CallsAreCancelledByNameEvenFromTheirOwnCall) {
    int spawns = 0;
    int returns = 0;
    host->InvokeRepeating(
        "SpawnBullet1",
        [&] {
            // The second frame ends at 0.033 s and owes the calls due at 0.02 and 0.03 s. The
            // latter is the third call and cancels the series from inside its own callback.
            if (++spawns == 3) {
                host->CancelInvoke("SpawnBullet1");
            }
        },
        0.01f, 0.01f);
    host->Invoke(
        "ReturnToPool", [&] { ++returns; }, 0.5f);
    EXPECT_TRUE(host->IsInvoking("SpawnBullet1"));
    EXPECT_TRUE(host->IsInvoking("ReturnToPool"));
    t.Frames(1); // 0.0167 s: one spawn due
    EXPECT_EQ(spawns, 1);
    t.RunFor(0.2f);
    EXPECT_EQ(spawns, 3);
    EXPECT_FALSE(host->IsInvoking("SpawnBullet1"));
    host->CancelInvoke("ReturnToPool");
    t.RunFor(1.0f);
    EXPECT_EQ(returns, 0);
    EXPECT_FALSE(host->IsInvoking());
}

TEST_F(RoutineTest, ACallScheduledFromACallNeverRunsInTheSameFrame) {
    int calls = 0;
    // The function captures itself by reference in order to schedule itself again, so it must stay
    // alive while the frames run.
    std::function<void()> again = [&] {
        ++calls;
        host->Invoke("Again", again, 0.0f);
    };
    // With no delay, each call is due as soon as it is scheduled. If it could run in the same
    // frame, the first frame would never end.
    host->Invoke("Again", again, 0.0f);
    t.Frames(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutinesAndCalls) {
    int ticks = 0;
    int calls = 0;
    host->StartCoroutine(host->Forever(&ticks));
    host->InvokeRepeating(
        "Tick", [&] { ++calls; }, 0.1f, 0.1f);
    t.RunFor(0.3f);
    t.scene().Destroy(host->gameObject());
    t.Frames(1);
    // Taken after the frame that carries out the deferred destruction, since routines and calls
    // may still run during it. From here on the checks use these locals and the scheduler, not
    // `host`.
    const int ticksAtDestroy = ticks;
    const int callsAtDestroy = calls;
    t.RunFor(1.0f);
    EXPECT_EQ(ticks, ticksAtDestroy);
    EXPECT_EQ(calls, callsAtDestroy);
    EXPECT_EQ(t.runtime.scheduler.RunningRoutineCount(), 0u);
    EXPECT_EQ(t.runtime.scheduler.PendingInvokeCount(), 0u);
}

} // namespace
