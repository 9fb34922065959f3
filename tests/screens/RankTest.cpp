// tests/screens/RankTest.cpp: the rank ladder, medal names and Roman numerals.
#include "screens/Rank.h"

#include "game/LevelProgression.h"

#include <gtest/gtest.h>

namespace {

// Four degrees make one medal, so from level 4 up to the top the table fits level / 4 split by
// four: level 92 gives 23, which is medal 5, degree 3. Level 1 is the extra step that takes a new
// rank to {0, 0}.
TEST(Rank, OneAdvancingWinPerMedalLevelClimbsTheLadder) {
    struct Case {
        int level;
        Rank expected;
    };
    // A new player winning every level once.
    const Case cases[] = {{1, {0, 0}},  {4, {0, 1}},  {8, {0, 2}},   {12, {0, 3}},  {16, {1, 0}},
                          {20, {1, 1}}, {32, {2, 0}}, {48, {3, 0}},  {64, {4, 0}},  {80, {5, 0}},
                          {92, {5, 3}}, {96, {6, 0}}, {108, {6, 3}}, {112, {6, 3}}, {180, {6, 3}}};
    Rank rank;
    size_t next = 0;
    for (int level = 1; level <= 180; ++level) {
        if (IsMedalLevel(level)) {
            // At the top AdvanceRank returns nothing and the rank is kept, which is why levels 112
            // and 180 still expect {6, 3}.
            if (const auto advanced = AdvanceRank(rank)) {
                rank = *advanced;
            }
        }
        // The cases must stand in rising level order. One out of place would never match and would
        // hold up those after it, which the final count catches.
        if (next < std::size(cases) && cases[next].level == level) {
            EXPECT_EQ(rank, cases[next].expected) << "after level " << level;
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(cases));
}

TEST(Rank, StepsAndTheTop) {
    EXPECT_EQ(AdvanceRank({0, -1}), (Rank{0, 0})) << "the first medal level";
    EXPECT_EQ(AdvanceRank({5, 3}), (Rank{6, 0})) << "Diamond IV to Challenge I";
    EXPECT_EQ(AdvanceRank({6, 3}), std::nullopt) << "Challenge IV is the top";
    for (const int level : {2, 3, 5, 6, 7, 9}) {
        EXPECT_FALSE(IsMedalLevel(level)) << level;
    }
}

TEST(Rank, NamesAndNumerals) {
    EXPECT_EQ(MedalName(0), "Bronze");
    EXPECT_EQ(MedalName(3), "Platin");
    EXPECT_EQ(MedalName(6), "Challenge");
    EXPECT_EQ(MedalName(7), "");
    EXPECT_EQ(MedalName(-1), "");
    // 1994 splits into M, CM, XC and IV. 4000 has no subtractive form and repeats M, while zero
    // and negative numbers give an empty string.
    const std::pair<int, const char*> numerals[] = {{1, "I"},       {4, "IV"},  {9, "IX"},
                                                    {14, "XIV"},    {40, "XL"}, {1994, "MCMXCIV"},
                                                    {4000, "MMMM"}, {0, ""},    {-5, ""}};
    for (const auto& [number, roman] : numerals) {
        EXPECT_EQ(ToRoman(number), roman) << number;
    }
}

} // namespace
