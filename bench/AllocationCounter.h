// bench/AllocationCounter.h: counts heap allocations made by the process (global operator new, and
// Bullet's own allocator once CountBulletAllocations has routed it here).
//
// To find where a measured stretch allocates, run a benchmark with SPRITZEL_ALLOC_TRACE=1 in the
// environment: every allocation counted while a TracedScope lives then prints its call stack to stderr
// (glibc's backtrace_symbols_fd; the benchmarks export their symbols, so the frames name functions; pipe
// through c++filt to read them). Without the variable a TracedScope does nothing.
#pragma once

#include <cstdint>

namespace bench {
// Allocations since the process started.
uint64_t AllocationCount();
// Counts Bullet's allocations too from now on; call before any Bullet world is made.
void CountBulletAllocations();
// While one lives, this thread's allocations go uncounted: for a tool standing in for the player, whose own
// bookkeeping is no part of what the game costs.
class UncountedScope {
public:
    UncountedScope();
    ~UncountedScope();
    UncountedScope(const UncountedScope&) = delete;
    UncountedScope& operator=(const UncountedScope&) = delete;
};
// While one lives (and SPRITZEL_ALLOC_TRACE is set), this thread's counted allocations print their stacks.
class TracedScope {
public:
    TracedScope();
    ~TracedScope();
    TracedScope(const TracedScope&) = delete;
    TracedScope& operator=(const TracedScope&) = delete;

private:
    bool mOn;
};
// Whether SPRITZEL_ALLOC_TRACE asks for stacks, so that a benchmark can name the frame they belong to.
bool TracingAllocations();
} // namespace bench
