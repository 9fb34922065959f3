// bench/AllocationCounter.cpp: a counting global allocator for the benchmarks' "allocations per frame".
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Bullet's allocation hooks (LinearMath/btAlignedAllocator.h), declared here so that every benchmark
// builds without Bullet's headers; the game links Bullet into each of them.
typedef void*(btAllocFunc)(size_t size);
typedef void(btFreeFunc)(void* memblock);
void btAlignedAllocSetCustom(btAllocFunc* allocFunc, btFreeFunc* freeFunc);

namespace {
std::atomic<uint64_t> gAllocations{0};
thread_local int gUncounted = 0;

void Count() {
    if (gUncounted == 0) {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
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
