// bench/AllocationCounter.h: counts heap allocations made by the process (global operator new).
#pragma once

#include <cstdint>

namespace bench {
// Allocations since the process started.
uint64_t AllocationCount();
} // namespace bench
