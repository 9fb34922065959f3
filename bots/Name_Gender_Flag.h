// bots/Name_Gender_Flag.h: the identity table bots are dressed from: display names with the gender and
// country of the person each stands for. Loaded once from assets/identities.json and checked then.
//
// The file: {"identities": [{"name": "Kai_Berlin", "gender": "male", "country": "Germany"}, ...]}
// Errors name the file, the field and the problem:
//   identities.json: field "identities"[3]."country": unknown country "Atlantis"
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The enumerations that identities are made of; a country's number is the index of its flag picture.
struct Name_Gender_Flag_Enums {
    enum class Gender : int32_t { Male = 0, Female = 1 };
    enum class CountryCode : int32_t {
        China,
        India,
        Germany,
        Turkey,
        Spain,
        Portugal,
        France,
        Russia,
        Greece,
        Italy,
        Netherlands,
        Sweden,
        Norway,
        Japan,
        Romania,
        Poland,
        Azerbaijan,
        Australia,
        UnitedKingdom,
        Indonesia,
        Egypt,
        USA,
    };
    static constexpr int kCountryCount = 22;
    static std::string_view CountryName(CountryCode code);
    static std::optional<CountryCode> CountryFromName(std::string_view name);
};

class Name_Gender_Flag {
public:
    struct Property {
        Name_Gender_Flag_Enums::Gender Gender = Name_Gender_Flag_Enums::Gender::Male;
        Name_Gender_Flag_Enums::CountryCode CountryCode = Name_Gender_Flag_Enums::CountryCode::China;
        std::string name;
    };

    struct LoadResult;
    static LoadResult Load(const std::filesystem::path& file);

    Name_Gender_Flag() = default;
    explicit Name_Gender_Flag(std::vector<Property> properties)
        : _Properties(std::move(properties)) {}

    // By index, 0 to GetCount() - 1; the caller keeps the index in range.
    int GetCount() const { return static_cast<int>(_Properties.size()); }
    const Property& GetProperty(int randomNumber) const {
        return _Properties[static_cast<size_t>(randomNumber)];
    }
    int GetGender(int randomNumber) const { return static_cast<int>(GetProperty(randomNumber).Gender); }
    int GetFlagCode(int randomNumber) const {
        return static_cast<int>(GetProperty(randomNumber).CountryCode);
    }
    // True when some record has this gender, so a draw for it ends.
    bool HasGender(int gender) const;

private:
    std::vector<Property> _Properties;
};

struct Name_Gender_Flag::LoadResult {
    std::optional<Name_Gender_Flag> table;
    std::vector<std::string> errors;
};
