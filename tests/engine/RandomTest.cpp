// tests/engine/RandomTest.cpp: the seeded random source and its ranges.
#include "engine/random.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// 110000 draws over 11 values should give about 10000 each. The seed is fixed, so the counts are
// the same on each run and the tolerance can't fail by chance.
TEST(Random, IntegerRangesExcludeTheirEndAndCoverEveryValue) {
    engine::Random random(11);
    std::array<int, 11> counts{};
    for (int i = 0; i < 110000; ++i) {
        const int value = random.Range(0, 11);
        // These stop the test before a bad value is used as an index into counts.
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 11);
        ++counts[static_cast<size_t>(value)];
    }
    for (const int count : counts) {
        EXPECT_NEAR(count, 10000, 500); // ~5 standard deviations
    }
    EXPECT_EQ(random.Range(5, 5), 5) << "an empty range yields its start";
    EXPECT_EQ(random.Range(2000, 2001), 2000);
}

TEST(Random, FloatRangesIncludeBothEnds) {
    engine::Random random(3);
    float lowest = 1.0f;
    float highest = 0.0f;
    // Of 200000 even draws about 20 fall within 1e-4 of either end, so both extremes should come
    // that close.
    for (int i = 0; i < 200000; ++i) {
        const float value = random.Range(-300.0f, 300.0f);
        ASSERT_GE(value, -300.0f);
        ASSERT_LE(value, 300.0f);
        lowest = std::min(lowest, random.Value());
        highest = std::max(highest, random.Value());
    }
    EXPECT_LT(lowest, 1e-4f);
    EXPECT_GT(highest, 1.0f - 1e-4f);
}

TEST(Random, ASeedGivesOneSequence) {
    engine::Random a(42);
    engine::Random b(42);
    engine::Random c(43);
    // Two seeds may agree on a single draw, so one difference in the hundred is enough.
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t value = a.NextUInt();
        EXPECT_EQ(value, b.NextUInt());
        differs |= value != c.NextUInt();
    }
    EXPECT_TRUE(differs);
}

} // namespace
