// engine/routine.cpp: the scheduler behind timed routines and scheduled calls.
#include "engine/routine.h"

#include "engine/assert.h"
#include "engine/log.h"
#include "engine/time.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>

namespace engine {

namespace {

// Coroutine frames of a few hundred bytes are started on game events (a pickup, a kill); recycling them
// by size class keeps the steady game loop off the heap.
class FramePool {
public:
    // Granularity of the pool: a request is rounded up to a multiple of this, so a freed block can
    // serve a later frame of a slightly different size.
    static constexpr std::size_t kClassBytes = 64;
    static constexpr std::size_t kClassCount = 32; // frames up to 2 KiB are pooled

    // A few frames of every class from the start (about 120 KiB), so that the first knock-outs and pickups
    // of a match reuse memory too: several small routines run at once, the large ones seldom.
    FramePool() {
        for (std::size_t index = 0; index < kClassCount; ++index) {
            const int ahead = index < kClassCount / 2 ? 8 : 2;
            for (int i = 0; i < ahead; ++i) {
                // Goes through Release, so the prefill files each block exactly as a finished
                // frame would be; the size passed is the full class size, which maps back to the
                // same index.
                Release(::operator new((index + 1) * kClassBytes), (index + 1) * kClassBytes);
            }
        }
    }

    // Pops the head of the size's free list and turns to the heap only when that list is empty. A
    // fresh block gets the full class size, not the requested one, because any later frame of that
    // class may reuse it.
    void* Allocate(std::size_t size) {
        const std::size_t index = ClassOf(size);
        if (index >= kClassCount) {
            return ::operator new(size);
        }
        if (FreeNode* node = mFree[index]) {
            mFree[index] = node->next;
            return node;
        }
        return ::operator new((index + 1) * kClassBytes);
    }
    // The size must be the one given to Allocate, since it alone decides whether the block goes
    // back to the heap or onto a list. Pooled blocks stay on their list for reuse.
    void Release(void* frame, std::size_t size) noexcept {
        const std::size_t index = ClassOf(size);
        if (index >= kClassCount) {
            ::operator delete(frame);
            return;
        }
        // The link is stored in the dead frame's own first bytes, so the lists need no memory of
        // their own; the smallest block, 64 bytes, has ample room for a pointer.
        auto* node = static_cast<FreeNode*>(frame);
        node->next = mFree[index];
        mFree[index] = node;
    }

private:
    struct FreeNode {
        FreeNode* next;
    };
    // Rounds up, then counts from zero: 64 bytes give class 0, 65 give class 1, and 200 give (200
    // + 63) / 64 - 1 = 3, a 256-byte block. 2048 is the last pooled size, class 31; 2049 gives 32
    // and goes to the heap.
    static std::size_t ClassOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes - 1; }
    std::array<FreeNode*, kClassCount> mFree{};
};

// The pool is built on first use, so the prefill happens when the first routine frame is created.
FramePool& Frames() {
    static FramePool pool;
    return pool;
}

// Waits that end "at" a frame's time should end in that frame despite float sums.
constexpr double kDueTolerance = 1e-6;

} // namespace

void Routine::promise_type::unhandled_exception() noexcept {
    Log::Write("timed routine ended by an exception; routines must not throw");
    // Returning instead would carry the coroutine to its final suspend point, and Resume would
    // free it as if it had ended normally.
    std::terminate();
}

void* Routine::promise_type::operator new(std::size_t size) {
    return Frames().Allocate(size);
}

// The sized form is needed because the pool keeps no header in its blocks: the frame size is the
// only way to find the right list.
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    Frames().Release(frame, size);
}

// A slot for one scheduled call, reused after it is freed. The owner's list holds the slot index
// and the entry points back to the owner, so an owner must keep its address while it has live
// entries.
struct Scheduler::InvokeEntry {
    ScheduleOwner* owner = nullptr;
    std::function<void()> fn;
    uint32_t nameId = 0;
    // Raised whenever the slot is freed. A Wake still in the heap for the earlier use then no
    // longer matches and is dropped when popped, which spares a search through the heap on cancel.
    uint32_t generation = 1;
    float period = 0.0f;
    bool repeating = false;
    bool live = false;
};

struct Scheduler::RoutineEntry {
    ScheduleOwner* owner = nullptr;
    Routine::Handle handle = nullptr;
    uint32_t generation = 1;
    bool live = false;
    // True while the coroutine's code is on the call stack; Stop must not destroy the frame then.
    bool running = false;
    bool stopRequested = false;
};

// A heap entry that refers to its target by slot and generation rather than by pointer, since the
// slot vectors may move and the target may be gone by the due time.
struct Scheduler::Wake {
    double due;
    uint64_t sequence;
    uint32_t slot;
    uint32_t generation;
    bool isInvoke;
};

namespace {
// The standard heap functions keep the greatest element in front, so "later" is the order that
// puts the earliest wake there. With equal due times the lower sequence wins: 3 runs before 5. It
// is a template because Wake is a private type of Scheduler and cannot be named here.
struct LaterWake {
    template <class W>
    bool operator()(const W& a, const W& b) const {
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
};
} // namespace

Scheduler::Scheduler(const Time& time)
    : mTime(time) {
    mScaledWakes.reserve(1024);
    mRealtimeWakes.reserve(64);
    mNextFrame.reserve(64);
    mNextFrameRunning.reserve(64);
    mStopScratch.reserve(64);
    // A full lobby's water keeps a few thousand life timers pending.
    mInvokeSlots.reserve(4096);
    // Matches the slot capacity, so returning a slot to the free list does not allocate.
    mFreeInvokeSlots.reserve(4096);
    // Routines run on events (a knock-out, a pickup, a fall): a lobby has a few dozen at once.
    mRoutineSlots.reserve(256);
    mFreeRoutineSlots.reserve(256);
}

// Destroys the frames that are still suspended; pending calls need no step here, as their
// functions go with mInvokeSlots. The owners' lists are left as they are.
Scheduler::~Scheduler() {
    for (RoutineEntry& entry : mRoutineSlots) {
        if (entry.live && entry.handle) {
            entry.handle.destroy();
        }
    }
}

void Scheduler::PushWake(std::vector<Wake>& heap, const Wake& wake) {
    heap.push_back(wake);
    std::push_heap(heap.begin(), heap.end(), LaterWake{});
}

// The heap must not be empty. pop_heap only moves the earliest wake to the back, so it is copied
// from there before being removed.
Scheduler::Wake Scheduler::PopWake(std::vector<Wake>& heap) {
    std::pop_heap(heap.begin(), heap.end(), LaterWake{});
    const Wake wake = heap.back();
    heap.pop_back();
    return wake;
}

RoutineHandle Scheduler::Start(ScheduleOwner& owner, Routine routine) {
    // Takes the frame out of the parameter, whose destructor would otherwise destroy it a second
    // time.
    Routine::Handle handle = routine.Release();
    ENGINE_ASSERT(handle, "StartCoroutine needs a routine that has not been started");
    uint32_t slot;
    if (!mFreeRoutineSlots.empty()) {
        slot = mFreeRoutineSlots.back();
        mFreeRoutineSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(mRoutineSlots.size());
        mRoutineSlots.emplace_back();
        // Every slot can be free at once: freeing one never grows the free list.
        mFreeRoutineSlots.reserve(mRoutineSlots.capacity());
    }
    RoutineEntry& entry = mRoutineSlots[slot];
    entry.owner = &owner;
    entry.handle = handle;
    entry.live = true;
    entry.running = false;
    entry.stopRequested = false;
    owner.routines.push_back(slot);
    ++mLiveRoutines;
    // Built before Resume, which may run the routine to its end and free the slot. In a new slot
    // the caller then gets generation 1 while the entry is already at 2, so the handle correctly
    // reads as not running.
    const RoutineHandle result{slot, entry.generation};
    Resume(slot); // a routine runs at once up to its first wait
    return result;
}

void Scheduler::Resume(uint32_t slot) {
    {
        RoutineEntry& entry = mRoutineSlots[slot];
        entry.running = true;
        Routine::Handle handle = entry.handle; // libc++ 13's resume() is not const
        handle.resume(); // may start routines and so move mRoutineSlots: re-read the entry below
    }
    RoutineEntry& entry = mRoutineSlots[slot];
    entry.running = false;
    // The final suspend point keeps a finished frame alive, which is what makes done() valid here.
    // A stop requested during the run is honoured now that the coroutine is suspended again.
    if (entry.handle.done() || entry.stopRequested) {
        FreeRoutine(slot);
        return;
    }
    Park(slot);
}

void Scheduler::Park(uint32_t slot) {
    RoutineEntry& entry = mRoutineSlots[slot];
    // The awaiter stored this in the promise as the coroutine suspended.
    const RoutineWait wait = entry.handle.promise().wait;
    if (wait.kind == RoutineWait::Kind::NextFrame || wait.seconds <= 0.0f) {
        mNextFrame.push_back({slot, entry.generation});
        return;
    }
    const bool scaled = wait.kind == RoutineWait::Kind::Scaled;
    // The wait counts from the current frame's time, not from the moment the previous wait was
    // due.
    const double now = scaled ? mTime.timeAsDouble() : mTime.unscaledTimeAsDouble();
    PushWake(scaled ? mScaledWakes : mRealtimeWakes,
             {now + wait.seconds, mNextSequence++, slot, entry.generation, false});
}

// Unlinks the slot completely before destroying the frame. The slot must be in its owner's list,
// as the result of find is erased unchecked.
void Scheduler::FreeRoutine(uint32_t slot) {
    RoutineEntry& entry = mRoutineSlots[slot];
    if (!entry.live) {
        return;
    }
    std::vector<uint32_t>& list = entry.owner->routines;
    list.erase(std::find(list.begin(), list.end(), slot));
    // Copied out because a destructor in the frame may start a routine that reuses this slot or
    // moves mRoutineSlots, after which entry must not be touched.
    Routine::Handle handle = entry.handle; // libc++ 13's destroy() is not const
    entry.handle = nullptr;
    entry.owner = nullptr;
    entry.live = false;
    entry.stopRequested = false;
    // Makes old handles and wakes stale. Zero is skipped on wrap-around because it means "no
    // routine" in a RoutineHandle.
    entry.generation = entry.generation + 1 == 0 ? 1 : entry.generation + 1;
    mFreeRoutineSlots.push_back(slot);
    --mLiveRoutines;
    // Destroying the frame runs the routine's destructors, which may stop or start routines.
    handle.destroy();
}

// The generation check rejects a handle whose slot now belongs to another routine. A routine that
// has been asked to stop counts as stopped at once, even while its code is still running.
bool Scheduler::IsRunning(RoutineHandle handle) const {
    return handle && handle.slot < mRoutineSlots.size() && mRoutineSlots[handle.slot].live &&
           mRoutineSlots[handle.slot].generation == handle.generation &&
           !mRoutineSlots[handle.slot].stopRequested;
}

void Scheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) {
        return;
    }
    RoutineEntry& entry = mRoutineSlots[handle.slot];
    // Destroying a coroutine that is not suspended is undefined behaviour, so the frame is left
    // for Resume to free.
    if (entry.running) {
        entry.stopRequested = true; // a routine that stops itself ends at its next wait
        return;
    }
    FreeRoutine(handle.slot);
}

void Scheduler::StopAll(ScheduleOwner& owner) {
    // Copied, as freeing edits the owner's list and destructors may add to it; into the shared scratch,
    // used as a stack by the nested calls those destructors make.
    const size_t base = mStopScratch.size();
    const size_t count = owner.routines.size();
    mStopScratch.insert(mStopScratch.end(), owner.routines.begin(), owner.routines.end());
    // Works by index, since a nested StopAll may grow the scratch vector and invalidate iterators.
    for (size_t i = base; i < base + count; ++i) {
        const uint32_t slot = mStopScratch[i];
        Stop({slot, mRoutineSlots[slot].generation});
    }
    // Drops this call's copies only: with three slots from an outer call below, base is 3 and
    // those three remain.
    mStopScratch.resize(base);
}

uint32_t Scheduler::InternName(std::string_view name) {
    auto found = mNameIds.find(std::string(name));
    if (found != mNameIds.end()) {
        return found->second;
    }
    // Names are never removed, so the map's size gives unique ids: 1, 2, 3 and so on. Zero stays
    // free as the id of no name.
    const auto id = static_cast<uint32_t>(mNameIds.size() + 1);
    mNameIds.emplace(std::string(name), id);
    return id;
}

void Scheduler::Schedule(ScheduleOwner& owner, std::string_view name, std::function<void()> fn, float delay,
                         float period, bool repeating) {
    uint32_t slot;
    if (!mFreeInvokeSlots.empty()) {
        slot = mFreeInvokeSlots.back();
        mFreeInvokeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(mInvokeSlots.size());
        mInvokeSlots.emplace_back();
        mFreeInvokeSlots.reserve(mInvokeSlots.capacity());
    }
    InvokeEntry& entry = mInvokeSlots[slot];
    entry.owner = &owner;
    entry.fn = std::move(fn);
    entry.nameId = InternName(name);
    entry.period = period;
    entry.repeating = repeating;
    entry.live = true;
    owner.invokes.push_back(slot);
    ++mLiveInvokes;
    // A negative delay counts as zero. Due times are in scaled time, so pending calls stand still
    // with the game clock.
    PushWake(mScaledWakes,
             {mTime.timeAsDouble() + std::max(delay, 0.0f), mNextSequence++, slot, entry.generation, true});
}

void Scheduler::Invoke(ScheduleOwner& owner, std::string_view name, std::function<void()> fn, float delay) {
    Schedule(owner, name, std::move(fn), delay, 0.0f, false);
}

void Scheduler::InvokeRepeating(ScheduleOwner& owner, std::string_view name, std::function<void()> fn,
                                float delay, float period) {
    Schedule(owner, name, std::move(fn), delay, period, true);
}

void Scheduler::FreeInvoke(uint32_t slot) {
    InvokeEntry& entry = mInvokeSlots[slot];
    if (!entry.live) {
        return;
    }
    std::vector<uint32_t>& list = entry.owner->invokes;
    list.erase(std::find(list.begin(), list.end(), slot));
    entry.owner = nullptr;
    // Releases whatever the function captured now, not when the slot is next used.
    entry.fn = nullptr;
    entry.live = false;
    entry.generation = entry.generation + 1 == 0 ? 1 : entry.generation + 1;
    mFreeInvokeSlots.push_back(slot);
    --mLiveInvokes;
}

void Scheduler::CancelInvoke(ScheduleOwner& owner, std::string_view name) {
    // Looks the name up without interning it, so asking for an unknown name does not grow the map.
    const auto found = mNameIds.find(std::string(name));
    if (found == mNameIds.end()) {
        return;
    }
    // Runs backwards because FreeInvoke erases from this list: in [4, 7, 9], removing 7 shifts
    // only 9, which has been checked already. Every call under the name is cancelled, not just the
    // first.
    for (size_t i = owner.invokes.size(); i-- > 0;) {
        if (mInvokeSlots[owner.invokes[i]].nameId == found->second) {
            FreeInvoke(owner.invokes[i]);
        }
    }
}

void Scheduler::CancelInvoke(ScheduleOwner& owner) {
    // Ends because each FreeInvoke takes one slot off the list.
    while (!owner.invokes.empty()) {
        FreeInvoke(owner.invokes.back());
    }
}

// Within its own callback a one-shot call no longer counts, as RunDue frees it first; a repeating
// call still does unless it was cancelled.
bool Scheduler::IsInvoking(const ScheduleOwner& owner, std::string_view name) const {
    const auto found = mNameIds.find(std::string(name));
    if (found == mNameIds.end()) {
        return false;
    }
    return std::any_of(owner.invokes.begin(), owner.invokes.end(),
                       [&](uint32_t slot) { return mInvokeSlots[slot].nameId == found->second; });
}

bool Scheduler::IsInvoking(const ScheduleOwner& owner) const {
    return !owner.invokes.empty();
}

void Scheduler::CancelAll(ScheduleOwner& owner) {
    CancelInvoke(owner);
    StopAll(owner);
}

void Scheduler::RunDue() {
    // Wakes pushed from here on get this sequence or a higher one and are held back for a later
    // pass. If the counter is at 50, wake 49 may run now and wake 50 may not, so a callback that
    // reschedules itself with no delay cannot loop forever.
    mPassSequenceLimit = mNextSequence;

    const double now = mTime.timeAsDouble();
    while (!mScaledWakes.empty() && mScaledWakes.front().due <= now + kDueTolerance &&
           mScaledWakes.front().sequence < mPassSequenceLimit) {
        const Wake wake = PopWake(mScaledWakes);
        if (!wake.isInvoke) {
            // A stopped routine leaves its wake behind; this check discards it.
            if (mRoutineSlots[wake.slot].live && mRoutineSlots[wake.slot].generation == wake.generation) {
                Resume(wake.slot);
            }
            continue;
        }
        InvokeEntry& entry = mInvokeSlots[wake.slot];
        if (!entry.live || entry.generation != wake.generation) {
            continue;
        }
        std::function<void()> fn = std::move(entry.fn); // the call may grow mInvokeSlots
        if (!entry.repeating) {
            // Freed before the call, so the function can schedule the same name again and a cancel
            // from inside it does not hit this finished entry.
            FreeInvoke(wake.slot);
            fn();
            continue;
        }
        // The next run is queued before the call, so the callback can cancel it like any other.
        // With a period of 0.1, a call due at 1.0 and now at 1.35, it runs for 1.0, 1.1, 1.2 and
        // 1.3, then waits for 1.4.
        if (entry.period > 0.0f) {
            // Keeps its sequence: a call several periods overdue catches up within this frame.
            PushWake(mScaledWakes,
                     {wake.due + entry.period, wake.sequence, wake.slot, wake.generation, true});
        } else {
            // A fresh sequence is at or above the pass limit, which gives one run per frame.
            PushWake(mScaledWakes, {now, mNextSequence++, wake.slot, wake.generation, true});
        }
        fn();
        InvokeEntry& after = mInvokeSlots[wake.slot];
        // The function goes back only if the callback did not cancel its own entry; otherwise the
        // slot is free or holds another call, whose function must not be overwritten. The entry is
        // looked up again as the vector may have moved.
        if (after.live && after.generation == wake.generation) {
            after.fn = std::move(fn);
        }
    }

    const double realNow = mTime.unscaledTimeAsDouble();
    while (!mRealtimeWakes.empty() && mRealtimeWakes.front().due <= realNow + kDueTolerance &&
           mRealtimeWakes.front().sequence < mPassSequenceLimit) {
        // Only routines are pushed to this heap, so isInvoke needs no check.
        const Wake wake = PopWake(mRealtimeWakes);
        if (mRoutineSlots[wake.slot].live && mRoutineSlots[wake.slot].generation == wake.generation) {
            Resume(wake.slot);
        }
    }

    mNextFrameRunning.clear();
    // Routines that park again during the loop below are added to the emptied mNextFrame, leaving
    // the list being walked unchanged. Swapping also keeps both buffers' capacity.
    std::swap(mNextFrame, mNextFrameRunning);
    for (const RoutineHandle parked : mNextFrameRunning) {
        // Entries are not removed from the list when a routine is stopped, so stale ones are
        // skipped here.
        if (IsRunning(parked) && !mRoutineSlots[parked.slot].running) {
            Resume(parked.slot);
        }
    }
    mPassSequenceLimit = UINT64_MAX;
}

} // namespace engine
