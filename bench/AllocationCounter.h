// bench/AllocationCounter.h: counts heap allocations made by the process (global operator new, and
// Bullet's own allocator once CountBulletAllocations has routed it here).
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
} // namespace bench
