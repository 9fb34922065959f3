// tests/support/CountingAllocator.h: counts every heap allocation of a test program, operator new's and
// Bullet's own, while counting is on.
//
// Include it in exactly one file of a test program (each *Test.cpp is a program of its own): it replaces
// the global allocator, which C++ allows once per program and never inline.
#pragma once

#include <cstdlib>
#include <new>

// Bullet's allocation hooks (LinearMath/btAlignedAllocator.h), declared here so that test programs need
// not see Bullet's headers.
typedef void*(btAllocFunc)(size_t size);
typedef void(btFreeFunc)(void* memblock);
void btAlignedAllocSetCustom(btAllocFunc* allocFunc, btFreeFunc* freeFunc);

namespace test::allocations {

namespace detail {
inline bool counting = false;
inline long count = 0;

inline void* Allocate(size_t size) {
    if (counting) {
        ++count;
    }
    if (void* memory = std::malloc(size ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}
inline void* BulletAllocate(size_t size) {
    return Allocate(size);
}
inline void BulletFree(void* memory) {
    std::free(memory);
}
} // namespace detail

// Routes Bullet's allocations through the count too; call before the physics world is made.
inline void CountBullet() {
    btAlignedAllocSetCustom(detail::BulletAllocate, detail::BulletFree);
}
// Starts counting from zero.
inline void Start() {
    detail::count = 0;
    detail::counting = true;
}
// Stops counting; returns the allocations since Start.
inline long Stop() {
    detail::counting = false;
    return detail::count;
}

} // namespace test::allocations

void* operator new(size_t size) {
    return test::allocations::detail::Allocate(size);
}
void* operator new[](size_t size) {
    return test::allocations::detail::Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept {
    std::free(memory);
}
