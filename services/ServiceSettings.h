// services/ServiceSettings.h: the identifiers the outside services know the game by, the addresses the rating
// leads to, the rewarded clip's length and each service's switch, in one object with fixed defaults.
//
// A `services.json` in the data directory overrides any of them:
//
//   {"androidAppKey": "8f3c2a91", "iosAppKey": "5d0e7b64",           8 lowercase hex digits each
//    "killsLeaderboardId": "...", "levelsLeaderboardId": "...",      18 letters or digits each
//    "milestoneTokens": {"1": "q7k2mx", "200": "k0a4pf"},            by milestone level, 6 letters or digits
//    "supportEmail": "support@quillfen.com", "storeReviewUrl": "https://...", (phones)
//    "desktopReviewUrl": "https://...",                               (every other platform)
//    "rewardedClipSeconds": 3, "rewardName": "SecondChance",
//    "switches": {"ads": "unavailable", "gameServices": "failing"}}  working | unavailable | failing
//
// Every field is optional. A file that is not valid JSON, holds an unknown field or a value of the wrong
// form is logged (file, field, problem; all problems at once) and ignored whole: the defaults hold.
#pragma once

#include "engine/services.h"

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct ServiceSettings {
    static constexpr const char* kFileName = "services.json";
    // The levels whose win sends an attribution event.
    static constexpr std::array<int, 12> kMilestoneLevels = {1, 2, 3, 4, 5, 10, 15, 20, 30, 50, 100, 200};

    std::string androidAppKey = "8f3c2a91";
    std::string iosAppKey = "5d0e7b64";
    std::string killsLeaderboardId = "CgkIsPzLqZ0YEAIQAQ";
    std::string levelsLeaderboardId = "CgkIsPzLqZ0YEAIQAg";
    std::map<int, std::string> milestoneTokens = {
        {1, "q7k2mx"},  {2, "b9x4ta"},  {3, "h3n8wd"},  {4, "r6p1cz"},  {5, "t2v9ke"},   {10, "m5d3qj"},
        {15, "w8f6ln"}, {20, "c4j7ry"}, {30, "z1g5hs"}, {50, "y9e2ub"}, {100, "n6s8vo"}, {200, "k0a4pf"}};
    std::string supportEmail = "support@quillfen.com";
    std::string storeReviewUrl =
        "https://play.google.com/store/apps/details?id=com.quillfen.spritzel&showAllReviews=true";
    // Where a desktop player writes a review (the store page above is for phones).
    std::string desktopReviewUrl = "https://quillfen.com/spritzel/review";
    float rewardedClipSeconds = 3.0f;
    std::string rewardName = "SecondChance";
    std::array<engine::ServiceMode, engine::kServiceKindCount> switches{};

    engine::ServiceMode Switch(engine::ServiceKind kind) const { return switches[static_cast<size_t>(kind)]; }

    // The settings with `file`'s overrides; a missing file gives the defaults, a bad one is logged.
    static ServiceSettings Load(const std::filesystem::path& file);
    // The problems of a file's text ("field: problem"); applies the overrides to `settings` only when there
    // are none.
    static std::vector<std::string> Parse(std::string_view text, ServiceSettings& settings);

    // The settings in force for this run (the defaults until Use).
    static const ServiceSettings& Current();
    static void Use(ServiceSettings settings);
};
