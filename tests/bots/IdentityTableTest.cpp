// tests/bots/IdentityTableTest.cpp: the identity table bots are dressed from.
#include "bots/Name_Gender_Flag.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

// Loads identity tables through Name_Gender_Flag::Load and checks both results it can give: a
// table, or a list of errors. The shipped file is walked record by record for coverage and
// repeats, while the broken ones are written as ids.json into a temporary folder and judged by
// their first message.
TEST(IdentityTable, TheShippedTableCoversBothGendersAndEveryCountry) {
    const auto load =
        Name_Gender_Flag::Load(std::filesystem::path(SPRITZEL_SOURCE_DIR) / "assets" / "identities.json");
    // The message is evaluated only when the check fails, which is when there should be an error
    // to print.
    ASSERT_TRUE(load.table) << load.errors.at(0);
    const Name_Gender_Flag& table = *load.table;
    EXPECT_GE(table.GetCount(), 200);
    std::set<int> countries;
    std::set<std::string> names;
    for (int i = 0; i < table.GetCount(); ++i) {
        countries.insert(table.GetFlagCode(i));
        names.insert(table.GetProperty(i).name);
    }
    // A set keeps each value once, so its size is the number of different countries, and below of
    // different names.
    EXPECT_EQ(countries.size(), static_cast<size_t>(Name_Gender_Flag_Enums::kCountryCount));
    EXPECT_EQ(names.size(), static_cast<size_t>(table.GetCount())) << "names do not repeat within the table";
    EXPECT_TRUE(table.HasGender(0));
    EXPECT_TRUE(table.HasGender(1));
    EXPECT_EQ(Name_Gender_Flag_Enums::CountryName(Name_Gender_Flag_Enums::CountryCode::USA), "USA");
    // Ties a country's name to its number, so a reordering of the codes that moves this one is
    // noticed.
    EXPECT_EQ(static_cast<int>(*Name_Gender_Flag_Enums::CountryFromName("UnitedKingdom")), 18);
}

TEST(IdentityTable, BadRecordsAreNamedWithTheirField) {
    struct Case {
        const char* content;
        const char* expected;
    };
    // Messages start with the bare file name and count records from 0. In the text that is not
    // JSON, byte 3 is the "o", where "no" stops matching "null". The number 1e400 is well formed
    // but too large for a double, so the parser reports it by a different kind of exception, which
    // must end up as a load error as well.
    const Case cases[] = {
        {R"({"identities": [{"name": "Kai", "gender": "robot", "country": "Germany"}]})",
         "ids.json: field \"identities\"[0].\"gender\": expected \"male\" or \"female\", got \"robot\""},
        {R"({"identities": [{"name": "Kai", "gender": "male", "country": "Atlantis"}]})",
         "ids.json: field \"identities\"[0].\"country\": unknown country \"Atlantis\""},
        {R"({"identities": [{"gender": "male", "country": "Japan"}]})",
         "ids.json: field \"identities\"[0].\"name\": missing"},
        {R"({"identities": [{"name": "ThisNameIsFarTooLong", "gender": "male", "country": "Japan"}]})",
         "ids.json: field \"identities\"[0].\"name\": must be 1 to 16 characters, got "
         "\"ThisNameIsFarTooLong\""},
        {R"({"identities": []})",
         "ids.json: field \"identities\": expected a non-empty list of {\"name\", \"gender\", \"country\"}"},
        {"{not json", "ids.json: not valid JSON (byte 3)"},
        {R"({"identities": [{"name": "Kai", "gender": "male", "country": "Japan", "age": 1e400}]})",
         "ids.json: not valid JSON ([json.exception.out_of_range.406] number overflow parsing '1e400')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        test::TempDir dir;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // Load opens the file.
        std::ofstream(dir / "ids.json") << c.content;
        const auto load = Name_Gender_Flag::Load(dir / "ids.json");
        EXPECT_FALSE(load.table);
        ASSERT_FALSE(load.errors.empty());
        EXPECT_EQ(load.errors[0], c.expected);
    }
}

// A name of a million letters is quoted by its start: one problem is one short line.
TEST(IdentityTable, AHugeNameIsQuotedShort) {
    test::TempDir dir;
    // The first piece ends with the quote that opens the name and the last begins with the one
    // that closes it, so the JSON is valid and only the name's length is wrong.
    std::ofstream(dir / "ids.json") << R"({"identities": [{"name": ")" << std::string(1000000, 'n')
                                    << R"(", "gender": "male", "country": "Japan"}]})";
    const auto load = Name_Gender_Flag::Load(dir / "ids.json");
    ASSERT_EQ(load.errors.size(), 1u);
    EXPECT_LT(load.errors[0].size(), 200u);
}

} // namespace
