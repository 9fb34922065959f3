// screens/Rank.cpp: rank steps, medal names and Roman numerals.
#include "screens/Rank.h"

#include <array>
#include <utility>

std::optional<Rank> AdvanceRank(const Rank& current) {
    Rank next = current;
    if (current.degree == -1) {
        next.degree = 0;
    } else if (current.degree == 3) {
        next.medal = current.medal + 1;
        next.degree = 0;
    } else {
        next.degree = current.degree + 1;
    }
    // Tested after the step, so one check covers the wrap: {6, 3} turns into medal 7 and is
    // refused, while {6, 2} still yields {6, 3}.
    if (next.medal > kTopMedal) {
        return std::nullopt;
    }
    return next;
}

std::string_view MedalName(int medal) {
    constexpr std::array<std::string_view, kTopMedal + 1> kNames = {
        "Bronze", "Silver", "Gold", "Platin", "Sapphire", "Diamond", "Challenge"};
    // The range check must come before the cast, since a negative medal would turn into a huge
    // index.
    return medal >= 0 && medal <= kTopMedal ? kNames[static_cast<size_t>(medal)] : std::string_view();
}

std::string ToRoman(int number) {
    // The order must stay descending, with pairs such as 9 "IX" ahead of 5 "V"; otherwise 9 would
    // come out as "VIIII".
    constexpr std::array<std::pair<int, const char*>, 13> kTable = {{{1000, "M"},
                                                                     {900, "CM"},
                                                                     {500, "D"},
                                                                     {400, "CD"},
                                                                     {100, "C"},
                                                                     {90, "XC"},
                                                                     {50, "L"},
                                                                     {40, "XL"},
                                                                     {10, "X"},
                                                                     {9, "IX"},
                                                                     {5, "V"},
                                                                     {4, "IV"},
                                                                     {1, "I"}}};
    std::string roman;
    for (const auto& [value, letters] : kTable) {
        // Repeats a value while it still fits: 14 takes "X", leaving 4, then "IV". A number of 0
        // or less never enters the loop.
        while (number >= value) {
            roman += letters;
            number -= value;
        }
    }
    return roman;
}
