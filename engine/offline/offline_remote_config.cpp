// engine/offline/offline_remote_config.cpp: defaults and the override file.
#include "engine/offline/offline_remote_config.h"

#include "engine/json_file.h"
#include "engine/log.h"

#include <nlohmann/json.hpp>

namespace engine::offline {

namespace {

// Answers parameter lookups from two maps: mDefaults, filled by SetDefaults, and mOverrides,
// filled once through Parse when the object is made. SetDefaults weeds out overrides whose type
// does not suit the default being registered, so GetValue can trust the type of what is left. A
// parameter therefore has no value until its default is registered, even if the override file
// names it. The KindOf pair only words the log messages.
std::string KindOf(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::object:
        return "an object";
    case nlohmann::json::value_t::array:
        return "an array";
    case nlohmann::json::value_t::string:
        return "a string";
    case nlohmann::json::value_t::boolean:
        return "true/false";
    case nlohmann::json::value_t::number_float:
        return "a fraction";
    default:
        return "an integer";
    }
}

// The cases follow the order of RemoteValue's alternatives, so reordering those would still
// compile but give wrong messages.
std::string KindOf(const RemoteValue& value) {
    switch (value.index()) {
    case 0:
        return "true/false";
    case 1:
        return "an integer";
    case 2:
        return "a number";
    default:
        return "a string";
    }
}

// An integer override serves a fractional default too; nothing else crosses types.
bool Fits(const RemoteValue& value, const RemoteValue& byDefault) {
    // The integer stays stored as an integer here and GetValue converts it on the way out. An
    // override of 2 fits a default of 0.5, but 2.5 does not fit a default of 3, as its fraction
    // would be lost.
    return value.index() == byDefault.index() ||
           (std::holds_alternative<int64_t>(value) && std::holds_alternative<double>(byDefault));
}

} // namespace

// Values gather in a local map that replaces `values` only at the end, so one bad parameter among
// many leaves the caller's map untouched while the loop still finds the other problems.
std::vector<std::string> OfflineRemoteConfig::Parse(std::string_view text, RemoteDefaults& values) {
    const JsonDocument document = ParseJson(text);
    if (!document.error.empty()) {
        return {document.error};
    }
    const nlohmann::json& root = document.root;
    if (!root.is_object()) {
        return {"(file): must be an object of parameters, got " + KindOf(root)};
    }
    std::vector<std::string> problems;
    RemoteDefaults parsed;
    for (const auto& [key, value] : root.items()) {
        if (key.empty()) {
            problems.push_back("(empty name): a parameter needs a name");
        } else if (value.is_string()) {
            parsed[key] = value.get<std::string>();
        } else if (value.is_boolean()) {
            parsed[key] = value.get<bool>();
        } else if (value.is_number_integer()) {
            // The parser stores non-negative integers as unsigned, so 9223372036854775808 arrives
            // here and would turn negative as an int64_t. The signedness test must come first: -1
            // read as uint64_t would look too large and be refused.
            if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX)) {
                problems.push_back(key + ": must fit a 64-bit integer, got " + JsonExcerpt(value));
            } else {
                parsed[key] = value.get<int64_t>();
            }
        } else if (value.is_number_float()) {
            parsed[key] = value.get<double>();
        } else {
            problems.push_back(key + ": must be a string, a number or true/false, got " + KindOf(value));
        }
    }
    if (problems.empty()) {
        values = std::move(parsed);
    }
    return problems;
}

OfflineRemoteConfig::OfflineRemoteConfig(const std::filesystem::path& overrideFile)
    : mFileName(overrideFile.filename().string()) {
    if (overrideFile.empty()) {
        return;
    }
    ReadJsonFile(overrideFile, "the defaults are used",
                 [this](std::string_view text) { return Parse(text, mOverrides); });
}

// May be called repeatedly: new names are added and a repeated name takes the latest default.
void OfflineRemoteConfig::SetDefaults(const RemoteDefaults& defaults) {
    for (const auto& [key, value] : defaults) {
        mDefaults.insert_or_assign(key, value);
        const auto found = mOverrides.find(key);
        if (found != mOverrides.end() && !Fits(found->second, value)) {
            Log::Line(mFileName, ": ", key, ": must be ", KindOf(value), " like its default, got ",
                      KindOf(found->second), "; the default is used");
            // Erased for good: registering the same name later with a matching type does not bring
            // the override back. The log line above reads `found`, so the erase has to follow it.
            mOverrides.erase(found);
        }
    }
}

std::optional<RemoteValue> OfflineRemoteConfig::GetValue(std::string_view key) const {
    const auto byDefault = mDefaults.find(key);
    if (byDefault == mDefaults.end()) {
        return std::nullopt;
    }
    if (working()) {
        if (const auto found = mOverrides.find(key); found != mOverrides.end()) {
            if (std::holds_alternative<int64_t>(found->second) &&
                std::holds_alternative<double>(byDefault->second)) {
                // The caller gets the type of the default: an override of 3 over a default of 1.5
                // is answered as 3.0.
                return RemoteValue(static_cast<double>(std::get<int64_t>(found->second)));
            }
            return found->second;
        }
    }
    return byDefault->second;
}

// Only logs. GetValue asks working() on each call and the overrides stay held, so they answer
// again once the mode is back to Working.
void OfflineRemoteConfig::ModeChanged(ServiceMode previous) {
    (void)previous;
    if (mode() == ServiceMode::Failing) {
        Log::Write("remote config: fetching failed; answering the defaults");
    } else if (mode() == ServiceMode::Unavailable) {
        Log::Write("remote config: not available; answering the defaults");
    }
}

} // namespace engine::offline
