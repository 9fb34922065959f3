// bots/Name_Gender_Flag.cpp: the identity table and its file.
#include "bots/Name_Gender_Flag.h"

#include "engine/json_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>

namespace {

// Turns the identity JSON into a table and translates between country codes and names. Load stops
// at once when the file cannot be opened or parsed or has no usable list; after that it checks
// every record and gathers the problems, so one run reports them together. The result carries a
// table only when no error was collected, so a single bad record rejects the whole file.
constexpr size_t kMaxNameLength = 16; // what a name panel shows without crowding

// An entry's position is its CountryCode number, so the order must match the enumeration: Germany
// is 2 in both. A new country needs a change in the enumeration, the count and this list. A name
// left out at the end would still compile, because std::array fills the rest with empty views.
constexpr std::array<std::string_view, Name_Gender_Flag_Enums::kCountryCount> kCountryNames = {
    "China",      "India",     "Germany",       "Turkey",    "Spain",  "Portugal", "France",  "Russia",
    "Greece",     "Italy",     "Netherlands",   "Sweden",    "Norway", "Japan",    "Romania", "Poland",
    "Azerbaijan", "Australia", "UnitedKingdom", "Indonesia", "Egypt",  "USA"};

} // namespace

// The code is used as an index without a range check, so it must be one of the enumerators.
std::string_view Name_Gender_Flag_Enums::CountryName(CountryCode code) {
    return kCountryNames[static_cast<size_t>(code)];
}

// Needs an exact match, including case: "Spain" is found at offset 4 and becomes code 4, while
// "spain" gives no value.
std::optional<Name_Gender_Flag_Enums::CountryCode>
Name_Gender_Flag_Enums::CountryFromName(std::string_view name) {
    const auto found = std::find(kCountryNames.begin(), kCountryNames.end(), name);
    if (found == kCountryNames.end()) {
        return std::nullopt;
    }
    return static_cast<CountryCode>(found - kCountryNames.begin());
}

// An empty table or a number that is neither gender gives false.
bool Name_Gender_Flag::HasGender(int gender) const {
    return std::any_of(_Properties.begin(), _Properties.end(),
                       [gender](const Property& p) { return static_cast<int>(p.Gender) == gender; });
}

Name_Gender_Flag::LoadResult Name_Gender_Flag::Load(const std::filesystem::path& file) {
    LoadResult result;
    const std::string label = file.filename().string();
    // Records a problem but does not stop the load; the calling code decides whether to return,
    // skip the entry or go on.
    const auto error = [&](const std::string& field, const std::string& problem) {
        result.errors.push_back(label + ": field " + field + ": " + problem);
    };
    std::ifstream stream(file);
    if (!stream) {
        result.errors.push_back(label + ": cannot open " + file.string());
        return result;
    }
    nlohmann::json document;
    // parse_error derives from exception, so it has to be caught first for its byte position to
    // reach the message.
    try {
        document = nlohmann::json::parse(stream);
    } catch (const nlohmann::json::parse_error& parseError) {
        result.errors.push_back(label + ": not valid JSON (byte " + std::to_string(parseError.byte) + ")");
        return result;
    } catch (const nlohmann::json::exception& otherError) {
        // A number too large for a double: the file is as unusable as one with a syntax error.
        result.errors.push_back(label + ": not valid JSON (" + std::string(otherError.what()) + ")");
        return result;
    }
    const auto list = document.is_object() ? document.find("identities") : document.end();
    // An empty list is refused too, so a loaded table has at least one record and index 0 is valid
    // in it.
    if (!document.is_object() || list == document.end() || !list->is_array() || list->empty()) {
        error("\"identities\"", "expected a non-empty list of {\"name\", \"gender\", \"country\"}");
        return result;
    }
    std::vector<Property> properties;
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        const std::string path = "\"identities\"[" + std::to_string(i) + "]";
        if (!entry.is_object()) {
            error(path, "expected {\"name\", \"gender\", \"country\"}");
            continue;
        }
        Property property;
        // Belongs to this record alone. The three fields are checked independently, so a record
        // with a bad gender and an unknown country yields two errors.
        bool ok = true;
        // Reports a missing or non-string value itself before returning nothing, so the checks
        // below need no branch for that case.
        const auto text = [&](const char* key) -> std::optional<std::string> {
            const auto value = entry.find(key);
            if (value == entry.end() || !value->is_string()) {
                error(path + ".\"" + key + "\"", value == entry.end() ? "missing" : "expected a string");
                ok = false;
                return std::nullopt;
            }
            return value->get<std::string>();
        };
        if (const auto name = text("name")) {
            // The length is counted in bytes of UTF-8, so 16 bytes hold 16 ASCII letters but only
            // 8 two-byte ones.
            if (name->empty() || name->size() > kMaxNameLength) {
                error(path + ".\"name\"", "must be 1 to " + std::to_string(kMaxNameLength) +
                                              " characters, got " + engine::JsonExcerpt(*name));
                ok = false;
            }
            // Stored even when the length was rejected; ok is false then and keeps the record out
            // of the list.
            property.name = *name;
        }
        if (const auto gender = text("gender")) {
            if (*gender == "male" || *gender == "female") {
                property.Gender = *gender == "male" ? Name_Gender_Flag_Enums::Gender::Male
                                                    : Name_Gender_Flag_Enums::Gender::Female;
            } else {
                error(path + ".\"gender\"",
                      "expected \"male\" or \"female\", got " + engine::JsonExcerpt(*gender));
                ok = false;
            }
        }
        if (const auto country = text("country")) {
            if (const auto code = Name_Gender_Flag_Enums::CountryFromName(*country)) {
                property.CountryCode = *code;
            } else {
                error(path + ".\"country\"", "unknown country " + engine::JsonExcerpt(*country));
                ok = false;
            }
        }
        if (ok) {
            properties.push_back(std::move(property));
        }
    }
    if (result.errors.empty()) {
        result.table = Name_Gender_Flag(std::move(properties));
    }
    return result;
}
