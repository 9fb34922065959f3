// engine/routine.h: timed routines (C++20 coroutines) and scheduled calls by name.
//
// A timed routine is a sequence of steps with waits:
//
//   Routine KillAnimation() {
//       PauseFighters();
//       co_await WaitForSeconds(0.5f);   // scaled game time: stands still while timeScale is 0
//       GrowPlayer();
//   }
//   mHandle = StartCoroutine(KillAnimation());   // runs at once up to its first wait
//   StopCoroutine(mHandle);                      // ends it where it waits; safe on a finished handle
//
// Waits: WaitForSeconds(s) (scaled), WaitForSecondsRealtime(s) (unscaled), NextFrame() (the next
// frame's routine phase). A wait of 0 or less resumes in the next frame, never in the same one.
//
// Scheduled calls: Invoke(name, fn, delay) and InvokeRepeating(name, fn, delay, period) on a component,
// cancelled by name. A repeating call that falls due several times within one frame runs once per due
// time, in order, so a fire rate does not depend on the frame rate. A period of 0 or less repeats once
// per frame instead of looping forever.
//
// Order within a frame's routine phase: scheduled calls and scaled waits by due time (ties in the order
// they were scheduled), then realtime waits, then routines waiting for the next frame. Anything scheduled
// during the phase with a due time already reached waits for the next frame.
//
// Ownership: the Scheduler owns every running coroutine frame and destroys it when the routine ends or
// is stopped. Frames come from a small free-list allocator, so starting routines on events does not hit
// the heap once the game has warmed up.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Time;

// What a suspended routine waits for; filled in by the awaitables below.
struct RoutineWait {
    enum class Kind : uint8_t { NextFrame, Scaled, Realtime };
    Kind kind = Kind::NextFrame;
    float seconds = 0.0f;
};

class Routine {
public:
    struct promise_type {
        promise_type() noexcept {} // user-declared: g++ would otherwise build it from the arguments
        Routine get_return_object() noexcept {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        RoutineWait wait;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept
        : mHandle(std::exchange(other.mHandle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        std::swap(mHandle, other.mHandle);
        return *this;
    }
    ~Routine() {
        if (mHandle) {
            mHandle.destroy();
        }
    }
    // Hands the frame over (to the Scheduler).
    Handle Release() { return std::exchange(mHandle, nullptr); }

private:
    explicit Routine(Handle handle)
        : mHandle(handle) {}
    Handle mHandle = nullptr;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept { routine.promise().wait = wait; }
    void await_resume() const noexcept {}
};
} // namespace detail

inline detail::WaitAwaiter WaitForSeconds(float seconds) {
    return {{RoutineWait::Kind::Scaled, seconds}};
}
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {{RoutineWait::Kind::Realtime, seconds}};
}
inline detail::WaitAwaiter NextFrame() {
    return {{RoutineWait::Kind::NextFrame, 0.0f}};
}

// Names a running routine; stays valid (and harmless) after the routine ends.
struct RoutineHandle {
    uint32_t slot = 0;
    uint32_t generation = 0; // 0 means "no routine"
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// What a component holds so the scheduler can find and cancel its calls and routines.
struct ScheduleOwner {
    std::vector<uint32_t> invokes;
    std::vector<uint32_t> routines;
};

class Scheduler {
public:
    explicit Scheduler(const Time& time);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle Start(ScheduleOwner& owner, Routine routine);
    // True while the routine has not finished and was not stopped.
    bool IsRunning(RoutineHandle handle) const;
    void Stop(RoutineHandle handle);
    void StopAll(ScheduleOwner& owner);

    void Invoke(ScheduleOwner& owner, std::string_view name, std::function<void()> fn, float delay);
    void InvokeRepeating(ScheduleOwner& owner, std::string_view name, std::function<void()> fn, float delay,
                         float period);
    void CancelInvoke(ScheduleOwner& owner, std::string_view name);
    void CancelInvoke(ScheduleOwner& owner);
    bool IsInvoking(const ScheduleOwner& owner, std::string_view name) const;
    bool IsInvoking(const ScheduleOwner& owner) const;

    // Both kinds, for an owner that goes away.
    void CancelAll(ScheduleOwner& owner);

    // The frame's routine phase.
    void RunDue();

    size_t RunningRoutineCount() const { return mLiveRoutines; }
    size_t PendingInvokeCount() const { return mLiveInvokes; }

private:
    struct InvokeEntry;
    struct RoutineEntry;
    struct Wake;
    uint32_t InternName(std::string_view name);
    void Schedule(ScheduleOwner& owner, std::string_view name, std::function<void()> fn, float delay,
                  float period, bool repeating);
    void Resume(uint32_t slot);
    void Park(uint32_t slot);
    void FreeRoutine(uint32_t slot);
    void FreeInvoke(uint32_t slot);
    void PushWake(std::vector<Wake>& heap, const Wake& wake);
    Wake PopWake(std::vector<Wake>& heap);

    const Time& mTime;
    std::vector<InvokeEntry> mInvokeSlots;
    std::vector<uint32_t> mFreeInvokeSlots;
    std::vector<RoutineEntry> mRoutineSlots;
    std::vector<uint32_t> mFreeRoutineSlots;
    std::vector<Wake> mScaledWakes; // min-heaps on (due, sequence)
    std::vector<Wake> mRealtimeWakes;
    std::vector<RoutineHandle> mNextFrame;
    std::vector<RoutineHandle> mNextFrameRunning;
    std::unordered_map<std::string, uint32_t> mNameIds;
    std::vector<uint32_t> mStopScratch; // StopAll's copies of owners' routine lists
    uint64_t mNextSequence = 1;
    uint64_t mPassSequenceLimit = UINT64_MAX;
    size_t mLiveRoutines = 0;
    size_t mLiveInvokes = 0;
};

} // namespace engine
