// services/ServiceSettings.cpp: defaults, the override file and its checks.
#include "services/ServiceSettings.h"

#include "engine/json_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace {

// Holds the one settings object of the run and builds replacements for it from JSON text. Load
// starts from the defaults and hands the text to Parse, which checks each field through Checker,
// gathers the problems and changes the caller's object only if there are none. Loading alone
// changes nothing for the rest of the program: the result takes effect when Use assigns it to the
// static object here, which Current then returns.
ServiceSettings& Active() {
    static ServiceSettings settings;
    return settings;
}

bool IsAlphanumeric(std::string_view text) {
    // An empty text passes, so callers check the length as well. The cast matters because isalnum
    // is undefined for negative char values.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool IsLowerHex(std::string_view text) {
    // Capitals fail: "8F3C2A91" is refused where "8f3c2a91" passes. Empty text passes here too,
    // and the caller's length test catches it.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsDomainPart(std::string_view part) {
    // The empty test comes first because front() and back() need at least one character. It also
    // refuses the gap between two dots in a row.
    return !part.empty() && part.front() != '-' && part.back() != '-' &&
           std::all_of(part.begin(), part.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

// A plain address: letters, digits and ._%+- before the @, a dotted domain after it. Nothing that would
// end the address inside a mailto: link (?, &, #, spaces) can pass.
bool IsEmailAddress(std::string_view text) {
    // The split is at the first @. A second one lands in the domain part, where IsDomainPart
    // refuses it.
    const size_t at = text.find('@');
    if (at == 0 || at == std::string_view::npos || text.size() > 254) {
        return false;
    }
    const std::string_view local = text.substr(0, at);
    const bool localOk = std::all_of(local.begin(), local.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("._%+-").find(c) != std::string_view::npos;
    });
    std::string_view domain = text.substr(at + 1);
    // A domain without a dot is refused here, and so is an empty one, which the loop below would
    // let through.
    if (!localOk || domain.find('.') == std::string_view::npos) {
        return false;
    }
    // Takes one dotted part per round: "mail.example.com" is checked as "mail", "example" and
    // "com".
    while (!domain.empty()) {
        const size_t dot = domain.find('.');
        if (!IsDomainPart(domain.substr(0, dot))) {
            return false;
        }
        domain = dot == std::string_view::npos ? std::string_view() : domain.substr(dot + 1);
        // After a trailing dot nothing is left and the loop would end as if all were well, so
        // "name@example." has to be refused here.
        if (dot != std::string_view::npos && domain.empty()) {
            return false;
        }
    }
    return true;
}

bool IsWebAddress(std::string_view text) {
    constexpr std::string_view kScheme = "https://";
    // The scheme alone is too short, and it must be in lower case. The range keeps printable ASCII
    // without the space, so other characters have to arrive percent-encoded.
    return text.size() > kScheme.size() && text.size() <= 2048 && text.substr(0, kScheme.size()) == kScheme &&
           std::all_of(text.begin(), text.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return u > 0x20 && u < 0x7F && c != '"' && c != '<' && c != '>' && c != '\\';
           });
}

std::string Quoted(const nlohmann::json& value) {
    return engine::JsonExcerpt(value, 60);
}

// Collects problems in a vector owned by the caller, which must outlive the checker. A failed
// check adds a line and lets parsing go on, so one pass finds the faults of several fields.
class Checker {
public:
    explicit Checker(std::vector<std::string>& problems)
        : mProblems(problems) {}

    void Problem(const std::string& field, const std::string& message, const nlohmann::json& got) {
        mProblems.push_back(field + ": " + message + ", got " + Quoted(got));
    }
    void Problem(const std::string& field, const std::string& message) {
        mProblems.push_back(field + ": " + message);
    }

    // A string field that passes `valid`.
    template <class Valid>
    void Text(const nlohmann::json& value, const std::string& field, const char* expected, Valid&& valid,
              std::string& out) {
        // The type test must come first, since get_ref throws on a value that is not a string. On
        // failure `out` keeps its old value.
        if (!value.is_string() || !valid(value.get_ref<const std::string&>())) {
            Problem(field, std::string("must be ") + expected, value);
            return;
        }
        out = value.get<std::string>();
    }

private:
    std::vector<std::string>& mProblems;
};

} // namespace

// Returns early only when the text has no usable root object; from there on, each field is checked
// even after earlier ones have failed.
std::vector<std::string> ServiceSettings::Parse(std::string_view text, ServiceSettings& settings) {
    const engine::JsonDocument document = engine::ParseJson(text);
    if (!document.error.empty()) {
        return {document.error};
    }
    const nlohmann::json& root = document.root;
    if (!root.is_object()) {
        return {"(file): must be an object of settings, got " + Quoted(root)};
    }
    std::vector<std::string> problems;
    Checker check(problems);
    // Overrides go into a copy of the caller's settings: fields the file leaves out keep their
    // values, and a half-read file never reaches the caller.
    ServiceSettings result = settings;
    const auto hexKey = [](const std::string& s) { return s.size() == 8 && IsLowerHex(s); };
    // Makes a check for one length. The inner lambda copies `length`, because it is used after
    // this outer call has returned.
    const auto alnum = [](size_t length) {
        return [length](const std::string& s) { return s.size() == length && IsAlphanumeric(s); };
    };
    for (const auto& [field, value] : root.items()) {
        if (field == "androidAppKey") {
            check.Text(value, field, "8 lowercase hex digits", hexKey, result.androidAppKey);
        } else if (field == "iosAppKey") {
            check.Text(value, field, "8 lowercase hex digits", hexKey, result.iosAppKey);
        } else if (field == "killsLeaderboardId") {
            check.Text(value, field, "18 letters or digits", alnum(18), result.killsLeaderboardId);
        } else if (field == "levelsLeaderboardId") {
            check.Text(value, field, "18 letters or digits", alnum(18), result.levelsLeaderboardId);
        } else if (field == "supportEmail") {
            check.Text(value, field, "an e-mail address (name@domain)", IsEmailAddress, result.supportEmail);
        } else if (field == "storeReviewUrl") {
            check.Text(value, field, "an https:// address without spaces", IsWebAddress,
                       result.storeReviewUrl);
        } else if (field == "desktopReviewUrl") {
            check.Text(value, field, "an https:// address without spaces", IsWebAddress,
                       result.desktopReviewUrl);
        } else if (field == "rewardName") {
            check.Text(
                value, field, "1 to 64 letters, digits or _",
                [](const std::string& s) {
                    return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                    });
                },
                result.rewardName);
        } else if (field == "rewardedClipSeconds") {
            // Both limits are allowed, and whole numbers count as numbers, so 3 is as good as 3.0.
            // The type test guards get<double>, which throws on other types.
            if (!value.is_number() || value.get<double>() < 0.5 || value.get<double>() > 60.0) {
                check.Problem(field, "must be a number of seconds from 0.5 to 60", value);
            } else {
                result.rewardedClipSeconds = value.get<float>();
            }
        } else if (field == "milestoneTokens") {
            if (!value.is_object()) {
                check.Problem(field, "must be an object of tokens by milestone level", value);
                continue;
            }
            for (const auto& [level, token] : value.items()) {
                const std::string name = field + "." + level;
                // The key is compared as text with each level written in decimal, so "5" matches 5
                // but "05" and "6" do not.
                const auto milestone =
                    std::find_if(kMilestoneLevels.begin(), kMilestoneLevels.end(),
                                 [&level = level](int m) { return std::to_string(m) == level; });
                if (milestone == kMilestoneLevels.end()) {
                    check.Problem(name,
                                  "is not a milestone level (1, 2, 3, 4, 5, 10, 15, 20, 30, 50, 100, 200)");
                    continue;
                }
                // Only the levels named in the file are replaced; the other entries of the map
                // keep their tokens.
                check.Text(token, name, "6 letters or digits", alnum(6), result.milestoneTokens[*milestone]);
            }
        } else if (field == "switches") {
            if (!value.is_object()) {
                check.Problem(field, "must be an object of service switches", value);
                continue;
            }
            for (const auto& [service, mode] : value.items()) {
                const std::string name = field + "." + service;
                const auto kind = engine::ParseServiceKind(service);
                // A mode that is not a string becomes nullopt and gets the same message as an
                // unknown word.
                const auto parsed =
                    mode.is_string() ? engine::ParseServiceMode(mode.get<std::string>()) : std::nullopt;
                // An unknown service is reported once, for its name; its mode is not judged as
                // well.
                if (!kind) {
                    check.Problem(
                        name, "is not a service (ads, gameServices, analytics, attribution, remoteConfig, "
                              "appEvents, urlOpener, vibration)");
                } else if (!parsed) {
                    check.Problem(name, "must be \"working\", \"unavailable\" or \"failing\"", mode);
                } else {
                    result.switches[static_cast<size_t>(*kind)] = *parsed;
                }
            }
        } else {
            // An unknown name counts as a problem, so a misspelt field makes the whole file fail
            // instead of being passed over.
            check.Problem(field, "is not a setting");
        }
    }
    // The only write to the caller's object: one bad field among ten good ones leaves all ten
    // unapplied.
    if (problems.empty()) {
        settings = std::move(result);
    }
    return problems;
}

ServiceSettings ServiceSettings::Load(const std::filesystem::path& file) {
    ServiceSettings settings;
    // The lambda passes Parse's problems back to the reader. Unless Parse accepts the text,
    // `settings` is still the default object made above.
    engine::ReadJsonFile(file, "the default settings are used",
                         [&settings](std::string_view text) { return Parse(text, settings); });
    return settings;
}

const ServiceSettings& ServiceSettings::Current() {
    return Active();
}

void ServiceSettings::Use(ServiceSettings settings) {
    // Assigns into the same static object, so a reference taken earlier from Current stays valid
    // and shows the new values.
    Active() = std::move(settings);
}
