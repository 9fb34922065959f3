// fuzz/services_settings_fuzz.cpp: services.json. Parse must hold to what ServiceSettings.h promises: a
// text with any problem changes nothing, and a text without one leaves only values of the documented forms;
// a clean text takes every value it names; Load, going through the file, must come to the same settings.
#include "engine/json_file.h"
#include "engine/log.h"

#include "services/ServiceSettings.h"
#include "support.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

namespace {

// Feeds each input to ServiceSettings::Parse twice and to ServiceSettings::Load once, and stops
// the run when the results disagree with each other or with the documented forms. The first parse
// starts from altered settings: with no problems it leads to CheckApplied, otherwise to a
// comparison with the copy taken before, and CheckForms runs either way. The second parse starts
// from the defaults and is the yardstick for Load, which reads the same bytes from a scratch file.
// gLogged carries the lines logged during Load from the listener to the checks, so it has to be
// emptied just before Load.
bool Alnum(const std::string& text, size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c));
           });
}

// The ranges are spelled out because std::isxdigit would also take capitals: "1a2b3c4d" passes,
// "1A2B3C4D" does not.
bool LowerHex(const std::string& text) {
    return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Both the "nothing changed" and the "Load agrees with Parse" checks rest on this list, so a field
// missing here could differ without stopping the run.
bool Same(const ServiceSettings& a, const ServiceSettings& b) {
    return a.androidAppKey == b.androidAppKey && a.iosAppKey == b.iosAppKey &&
           a.killsLeaderboardId == b.killsLeaderboardId && a.levelsLeaderboardId == b.levelsLeaderboardId &&
           a.milestoneTokens == b.milestoneTokens && a.supportEmail == b.supportEmail &&
           a.storeReviewUrl == b.storeReviewUrl && a.desktopReviewUrl == b.desktopReviewUrl &&
           a.rewardedClipSeconds == b.rewardedClipSeconds && a.rewardName == b.rewardName &&
           a.switches == b.switches;
}

// Also runs after a refused text, when the settings still hold their earlier values, so the
// defaults and the values preset by the caller must meet these forms too.
void CheckForms(const ServiceSettings& s) {
    FUZZ_REQUIRE(LowerHex(s.androidAppKey), "androidAppKey accepted as " + s.androidAppKey);
    FUZZ_REQUIRE(LowerHex(s.iosAppKey), "iosAppKey accepted as " + s.iosAppKey);
    FUZZ_REQUIRE(Alnum(s.killsLeaderboardId, 18), "killsLeaderboardId accepted as " + s.killsLeaderboardId);
    FUZZ_REQUIRE(Alnum(s.levelsLeaderboardId, 18),
                 "levelsLeaderboardId accepted as " + s.levelsLeaderboardId);
    // The count catches a dropped or extra entry; the loop then tests each entry's level and token
    // by itself.
    FUZZ_REQUIRE(s.milestoneTokens.size() == ServiceSettings::kMilestoneLevels.size(),
                 "milestone tokens for " + std::to_string(s.milestoneTokens.size()) + " levels");
    for (const auto& [level, token] : s.milestoneTokens) {
        FUZZ_REQUIRE(std::count(ServiceSettings::kMilestoneLevels.begin(),
                                ServiceSettings::kMilestoneLevels.end(), level) == 1,
                     "a token for level " + std::to_string(level));
        FUZZ_REQUIRE(Alnum(token, 6), "milestone token accepted as " + token);
    }
    const std::string& email = s.supportEmail;
    // npos is the largest size_t and would pass "> 0", so it needs its own test. "a@b" passes;
    // "@b" fails because find returns 0.
    FUZZ_REQUIRE(email.find('@') != std::string::npos && email.find('@') > 0 &&
                     email.find_first_of("?&# \t\r\n") == std::string::npos && email.size() <= 254,
                 "supportEmail accepted as " + email);
    for (const std::string* url : {&s.storeReviewUrl, &s.desktopReviewUrl}) {
        FUZZ_REQUIRE(url->rfind("https://", 0) == 0 && url->size() > 8 && url->size() <= 2048 &&
                         std::none_of(url->begin(), url->end(),
                                      [](char c) {
                                          // Where char is signed, bytes from 0x80 up would be
                                          // negative and count as control characters; as unsigned
                                          // they fall under the upper limit with 0x7F.
                                          const auto u = static_cast<unsigned char>(c);
                                          return u <= 0x20 || u >= 0x7F || c == '"' || c == '<' || c == '>';
                                      }),
                     "a review address accepted as " + *url);
    }
    FUZZ_REQUIRE(std::isfinite(s.rewardedClipSeconds) && s.rewardedClipSeconds >= 0.5f &&
                     s.rewardedClipSeconds <= 60.0f,
                 "rewardedClipSeconds accepted as " + std::to_string(s.rewardedClipSeconds));
    FUZZ_REQUIRE(
        !s.rewardName.empty() && s.rewardName.size() <= 64 &&
            std::all_of(s.rewardName.begin(), s.rewardName.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }),
        "rewardName accepted as " + s.rewardName);
    for (const engine::ServiceMode mode : s.switches) {
        FUZZ_REQUIRE(mode == engine::ServiceMode::Working || mode == engine::ServiceMode::Unavailable ||
                         mode == engine::ServiceMode::Failing,
                     "a switch outside its three modes");
    }
}

// A clean text overrides exactly what it names: every field of it is in the settings as written.
void CheckApplied(std::string_view text, const ServiceSettings& s) {
    // Parse returns only its problems, so the text is read again here to learn which fields it
    // names.
    const engine::JsonDocument document = engine::ParseJson(text);
    FUZZ_REQUIRE(document.error.empty() && document.root.is_object(), "a clean text that is not an object");
    const std::pair<const char*, const std::string*> texts[] = {
        {"androidAppKey", &s.androidAppKey},
        {"iosAppKey", &s.iosAppKey},
        {"killsLeaderboardId", &s.killsLeaderboardId},
        {"levelsLeaderboardId", &s.levelsLeaderboardId},
        {"supportEmail", &s.supportEmail},
        {"storeReviewUrl", &s.storeReviewUrl},
        {"desktopReviewUrl", &s.desktopReviewUrl},
        {"rewardName", &s.rewardName}};
    for (const auto& [field, value] : document.root.items()) {
        const auto named = std::find_if(std::begin(texts), std::end(texts),
                                        [&field = field](const auto& entry) { return field == entry.first; });
        if (named != std::end(texts)) {
            FUZZ_REQUIRE(value.get<std::string>() == *named->second, field + " was not taken");
        } else if (field == "rewardedClipSeconds") {
            // Compared as float on both sides: 0.7 as a double differs from 0.7f, so a double
            // comparison would fail for a value that was taken.
            FUZZ_REQUIRE(value.get<float>() == s.rewardedClipSeconds, "rewardedClipSeconds was not taken");
        } else if (field == "milestoneTokens") {
            for (const auto& [level, token] : value.items()) {
                // JSON keys are text while the settings hold numbers. Turning the number into text
                // makes "5" match level 5, whereas "05" matches nothing and stops the run.
                const auto found = std::find_if(
                    s.milestoneTokens.begin(), s.milestoneTokens.end(),
                    [&level = level](const auto& entry) { return std::to_string(entry.first) == level; });
                FUZZ_REQUIRE(found != s.milestoneTokens.end() && found->second == token.get<std::string>(),
                             "the token of milestone " + level + " was not taken");
            }
        } else if (field == "switches") {
            for (const auto& [service, mode] : value.items()) {
                const auto kind = engine::ParseServiceKind(service);
                const auto parsed = engine::ParseServiceMode(mode.get<std::string>());
                // kind and parsed are tested first, so neither is dereferenced when the name was
                // not recognised.
                FUZZ_REQUIRE(kind && parsed && s.Switch(*kind) == *parsed,
                             "the switch of " + service + " was not taken");
            }
        } else {
            // A field newly accepted by Parse needs an entry in texts or a branch above, or the
            // first clean input naming it ends here.
            fuzz::Fail("a clean text with the unknown field " + field);
        }
    }
}

std::vector<std::string> gLogged;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEchoToStderr(false);
    // The line arrives as a view, so it is copied into a string that outlives the call.
    engine::Log::AddListener([](std::string_view line) { gLogged.emplace_back(line); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Parse over settings that already differ from the defaults, as a second read would.
    ServiceSettings settings;
    // These two values must pass CheckForms themselves, as they are still in place after a refused
    // text.
    settings.rewardName = "Earlier";
    settings.rewardedClipSeconds = 7.0f;
    const ServiceSettings before = settings;
    const std::vector<std::string> problems = ServiceSettings::Parse(text, settings);
    fuzz::CheckMessages(problems, "", "services.json problems");
    if (!problems.empty()) {
        FUZZ_REQUIRE(Same(settings, before),
                     "a text with problems changed the settings: " + problems.front());
    } else {
        CheckApplied(text, settings);
    }
    CheckForms(settings);

    // The same text as the file in the data directory.
    const std::filesystem::path folder = fuzz::FreshFolder("services");
    const std::filesystem::path file = folder / ServiceSettings::kFileName;
    fuzz::WriteFile(file, text);
    gLogged.clear();
    const ServiceSettings loaded = ServiceSettings::Load(file);
    // Starts from the defaults, unlike the first parse: a refused text leaves them untouched, so
    // the comparison also proves that Load falls back to them.
    ServiceSettings expected;
    const bool clean = ServiceSettings::Parse(text, expected).empty();
    FUZZ_REQUIRE(Same(loaded, expected), "Load and Parse disagree");
    FUZZ_REQUIRE(clean == gLogged.empty(), clean ? "a clean file was logged" : "a bad file was not logged");
    fuzz::CheckMessages(gLogged, file.string() + ": ", "services.json log");
    if (!clean) {
        // back() needs a non-empty log, which the check of clean against gLogged.empty() has
        // already ensured for a bad file.
        FUZZ_REQUIRE(gLogged.back() == file.string() + ": ignored; the default settings are used",
                     "a bad file's log does not end with the fallback: " + gLogged.back());
    }
    return 0;
}
