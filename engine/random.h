// engine/random.h: the one seeded source of randomness for everything that decides gameplay.
//
// Ranges follow the game's wording: Range(int a, int b) draws from a to b - 1 (b excluded, so
// Range(0, count) picks an index), Range(float a, float b) draws from a to b with both ends included.
// The generator is PCG32 with our own mapping to ranges, so a seed gives the same sequence on every
// platform and standard library.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t SeedValue() const { return mSeed; }

    // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1].
    float Value();
    uint32_t NextUInt();

private:
    uint64_t mState = 0;
    uint64_t mIncrement = 0;
    uint64_t mSeed = 0;
};

} // namespace engine
