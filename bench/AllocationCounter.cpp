// bench/AllocationCounter.cpp: a counting global allocator for the benchmarks' "allocations per frame".
#include "AllocationCounter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

// Bullet's allocation hooks (LinearMath/btAlignedAllocator.h), declared here so that every benchmark
// builds without Bullet's headers; the game links Bullet into each of them.
typedef void*(btAllocFunc)(size_t size);
typedef void(btFreeFunc)(void* memblock);
void btAlignedAllocSetCustom(btAllocFunc* allocFunc, btFreeFunc* freeFunc);

namespace {
std::atomic<uint64_t> gAllocations{0};
thread_local int gUncounted = 0;
thread_local int gTraced = 0;
// Set while a stack is being printed: the first backtrace loads the unwinder, which allocates.
thread_local bool gPrintingStack = false;

void PrintStack(uint64_t allocation) {
    gPrintingStack = true;
    char header[64];
    const int length = std::snprintf(header, sizeof header, "allocation %llu:\n",
                                     static_cast<unsigned long long>(allocation));
    if (length > 0 && write(STDERR_FILENO, header, static_cast<size_t>(length)) < 0) {
        gPrintingStack = false;
        return;
    }
    constexpr int kDepth = 40;
    void* frames[kDepth];
    const int depth = backtrace(frames, kDepth);
    // The first two frames are this function and Count.
    if (depth > 2) {
        backtrace_symbols_fd(frames + 2, depth - 2, STDERR_FILENO);
    }
    gPrintingStack = false;
}

void Count() {
    if (gUncounted == 0 && !gPrintingStack) {
        const uint64_t allocation = gAllocations.fetch_add(1, std::memory_order_relaxed);
        if (gTraced > 0) {
            PrintStack(allocation);
        }
    }
}

void* BulletAllocate(size_t size) {
    Count();
    return std::malloc(size);
}
void BulletFree(void* memory) {
    std::free(memory);
}
} // namespace

uint64_t bench::AllocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}

void bench::CountBulletAllocations() {
    btAlignedAllocSetCustom(BulletAllocate, BulletFree);
}

bench::UncountedScope::UncountedScope() {
    ++gUncounted;
}

bench::UncountedScope::~UncountedScope() {
    --gUncounted;
}

bool bench::TracingAllocations() {
    return std::getenv("SPRITZEL_ALLOC_TRACE") != nullptr;
}

bench::TracedScope::TracedScope()
    : mOn(TracingAllocations()) {
    gTraced += mOn ? 1 : 0;
}

bench::TracedScope::~TracedScope() {
    gTraced -= mOn ? 1 : 0;
}

void* operator new(std::size_t size) {
    Count();
    if (void* memory = std::malloc(size ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
