// fuzz/identities_fuzz.cpp: the identity table (assets/identities.json) through Name_Gender_Flag::Load,
// which reads a path, so the input is written to the scratch folder first. A table comes back only
// without errors, and then every record is one a name panel and a flag picture can show.
#include "engine/json_file.h"
#include "engine/log.h"

#include "bots/Name_Gender_Flag.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = fuzz::FreshFolder("identities") / "identities.json";
    fuzz::WriteFile(file, text);

    const Name_Gender_Flag::LoadResult load = Name_Gender_Flag::Load(file);
    fuzz::CheckMessages(load.errors, "identities.json: ", "identity errors");
    if (!load.table) {
        FUZZ_REQUIRE(!load.errors.empty(), "refused without saying why");
        return 0;
    }
    FUZZ_REQUIRE(load.errors.empty(), "a table with errors: " + load.errors.front());
    const Name_Gender_Flag& table = *load.table;
    FUZZ_REQUIRE(table.GetCount() > 0, "an empty table");
    bool genders[2] = {false, false};
    for (int i = 0; i < table.GetCount(); ++i) {
        const Name_Gender_Flag::Property& p = table.GetProperty(i);
        FUZZ_REQUIRE(!p.name.empty() && p.name.size() <= 16,
                     "a name of " + std::to_string(p.name.size()) + " bytes");
        FUZZ_REQUIRE(engine::IsValidUtf8(p.name), "a name that is not UTF-8");
        const int gender = table.GetGender(i);
        FUZZ_REQUIRE(gender == 0 || gender == 1, "gender " + std::to_string(gender));
        genders[gender] = true;
        const int flag = table.GetFlagCode(i);
        FUZZ_REQUIRE(flag >= 0 && flag < Name_Gender_Flag_Enums::kCountryCount,
                     "flag " + std::to_string(flag));
        const auto code = static_cast<Name_Gender_Flag_Enums::CountryCode>(flag);
        FUZZ_REQUIRE(Name_Gender_Flag_Enums::CountryFromName(Name_Gender_Flag_Enums::CountryName(code)) ==
                         code,
                     "a country that does not name itself");
    }
    FUZZ_REQUIRE(table.HasGender(0) == genders[0] && table.HasGender(1) == genders[1],
                 "HasGender disagrees with the records");
    return 0;
}
