// screens/Rank.h: the player's rank, a medal (Bronze … Challenge) with a degree I to IV.
//
// Stored as "medal" 0..6 and "degree" -1..3; degree -1 means no rank earned yet. A win on a medal level
// advances it one step; it stops at Challenge IV.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct Rank {
    int medal = 0;
    int degree = -1;
    bool operator==(const Rank&) const = default;
};

inline constexpr int kTopMedal = 6;

// One advancement; nullopt once past Challenge IV (nothing is stored then, no medal animation plays).
std::optional<Rank> AdvanceRank(const Rank& current);
// "Bronze", "Silver", "Gold", "Platin", "Sapphire", "Diamond", "Challenge"; empty for any other medal.
std::string_view MedalName(int medal);
// Roman numeral, greedy from 1000 "M" down to 1 "I"; empty for 0 or less.
std::string ToRoman(int number);
