// tests/engine/JsonFileTest.cpp: settings files: parse errors as one line instead of an exception, a file
// handed over whole, its problems logged with its path and the file set aside, a missing file left quiet.
#include "engine/json_file.h"

#include "services/ServiceTestKit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(JsonFile, ParsingGivesTheDocumentOrOneErrorNamingWhere) {
    struct Case {
        const char* text;
        const char* error; // the start of the error, or empty for a document
    };
    // A bare 7 is a whole document. Empty text is not, and neither is a complete object followed
    // by more text: the last row must fail on its second line and not stop content after the
    // first.
    for (const Case c : {Case{R"({"a": [1, 2.5, "x"]})", ""}, Case{"[1, 2]", ""}, Case{"7", ""},
                         Case{"", "(file): not valid JSON: "}, Case{R"({"a": )", "(file): not valid JSON: "},
                         Case{"{\"a\": 1}\n{", "(file): not valid JSON: "}}) {
        SCOPED_TRACE(c.text);
        const engine::JsonDocument document = engine::ParseJson(c.text);
        if (*c.error == '\0') {
            EXPECT_EQ(document.error, "");
            // The library's own parse is the measure, so nothing may be added to or dropped from
            // the document.
            EXPECT_EQ(document.root, nlohmann::json::parse(c.text));
        } else {
            // rfind with position 0 can match at the very start only, which makes this a "starts
            // with" check.
            EXPECT_EQ(document.error.rfind(c.error, 0), 0u) << document.error;
            EXPECT_NE(document.error.find("line "), std::string::npos) << "says where: " << document.error;
            // After an error the root is null, so a caller cannot pick up a half-read document.
            EXPECT_TRUE(document.root.is_null());
        }
    }
}

TEST(JsonFile, TheWholeTextIsHandedOverAndEveryProblemLoggedBeforeTheFileIsSetAside) {
    struct Case {
        std::vector<std::string> problems;
        std::vector<std::string> logged; // after the file's path
    };
    // No problems means a silent log. Otherwise there is one line for each problem in the order
    // returned, then one closing line: two problems give three lines.
    for (const Case& c :
         {Case{{}, {}},
          Case{{"(file): not valid JSON: at the end"},
               {": (file): not valid JSON: at the end", ": ignored; the defaults are used"}},
          Case{{"a: must be a number", "b: is not a setting"},
               {": a: must be a number", ": b: is not a setting", ": ignored; the defaults are used"}}}) {
        SCOPED_TRACE(c.problems.size());
        test::TempDir dir;
        const auto file = dir / "settings.json";
        // The \r\n endings would show any newline conversion on the way. The text is also valid
        // JSON while the second row's callback calls it invalid: the callback's answer alone
        // decides what is logged.
        const std::string text = "{\"a\": \"x\",\r\n \"b\": 1}\r\n";
        test::WriteFile(file, text);
        std::vector<std::string> handed;
        test::LogCapture log;
        engine::ReadJsonFile(file, "the defaults are used", [&](std::string_view got) {
            // The view is copied, since the text behind it need not outlive the call.
            handed.emplace_back(got);
            return c.problems;
        });
        // A list with one element also proves that the callback ran exactly once.
        EXPECT_EQ(handed, std::vector<std::string>{text}) << "once, byte for byte";
        std::vector<std::string> expected;
        for (const std::string& line : c.logged) {
            expected.push_back(file.string() + line);
        }
        EXPECT_EQ(log.lines, expected);
    }
}

TEST(JsonFile, AFileThatIsNotThereIsNotReadAndLogsNothing) {
    test::TempDir dir;
    bool read = false;
    test::LogCapture log;
    engine::ReadJsonFile(dir / "missing.json", "the defaults are used", [&](std::string_view) {
        // Were the callback called after all, its "never" would turn up in the log too.
        read = true;
        return std::vector<std::string>{"never"};
    });
    EXPECT_FALSE(read);
    EXPECT_TRUE(log.lines.empty());
}

// A number too large for a double, or nesting too deep to print, is a bad file to report, never a crash.
TEST(JsonFile, HostileNumbersAndDepthAreReportedNotFatal) {
    // The largest double is about 1.8e308, so 1e400 cannot be held.
    const engine::JsonDocument huge = engine::ParseJson(R"({"notification_days": 1e400})");
    EXPECT_EQ(huge.error.rfind("(file): not valid JSON: ", 0), 0u) << huge.error;

    // Code that calls itself once for each level could run out of stack at 100000 levels, both in
    // parsing and in printing.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const engine::JsonDocument nested = engine::ParseJson(deep);
    // Stops the test here on a failure, because the excerpt of a null root would say nothing about
    // depth.
    ASSERT_EQ(nested.error, "");
    EXPECT_EQ(engine::JsonExcerpt(nested.root), "[[[[...]]]]");
}

TEST(JsonFile, AnExcerptIsShortWhateverItQuotes) {
    struct Case {
        nlohmann::json value;
        const char* expected;
    };
    // Nesting is shown down to the fourth container, which keeps its brackets around "...". A long
    // string loses its closing quote to the cut. In the last row \xC3 opens a two-byte character
    // but \x28 cannot continue one, so \xC3 becomes the replacement character \xEF\xBF\xBD and the
    // parenthesis stays.
    const Case cases[] = {
        {nlohmann::json(7), "7"},
        {nlohmann::json("five"), "\"five\""},
        {nlohmann::json::parse(R"({"a": [1, {"b": {"c": 2}}]})"), "{\"a\": [1, {\"b\": {...}}]}"},
        {nlohmann::json(std::string(50'000'000, 'x')),
         "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."},
        {nlohmann::json(std::string("ab\xC3\x28")), "\"ab\xEF\xBF\xBD(\""},
    };
    for (const Case& c : cases) {
        const std::string excerpt = engine::JsonExcerpt(c.value);
        EXPECT_EQ(excerpt, c.expected);
        // The limit counts bytes, with the quotes and dots included.
        EXPECT_LE(excerpt.size(), 60u);
    }
}

// The cut falls between characters, whatever their width and wherever they start: an excerpt goes into log
// lines and JSON reports, which must stay UTF-8.
TEST(JsonFile, AnExcerptNeverCutsACharacterInTwo) {
    // Characters of two, three and four bytes, then a lone lead byte, which is not valid UTF-8 and
    // has to be replaced.
    for (const char* character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3"}) {
        // Leads of 0 to 3 bytes shift the text, so a cut at a fixed byte meets a four-byte
        // character at each of its offsets.
        for (size_t lead = 0; lead < 4; ++lead) {
            std::string text(lead, 'x');
            // Enough to force a cut: even the two-byte character gives 80 bytes.
            for (int i = 0; i < 40; ++i) {
                text += character;
            }
            // The replace handler is needed because the lone \xC3 would make a strict dump throw
            // here, before the check.
            SCOPED_TRACE(nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
            const std::string excerpt = engine::JsonExcerpt(nlohmann::json(text));
            EXPECT_LE(excerpt.size(), 60u);
            EXPECT_EQ(excerpt.substr(excerpt.size() - 3), "...");
            EXPECT_NO_THROW((void)nlohmann::json(excerpt).dump()) << "not UTF-8: the strict dump throws";
        }
    }
}

TEST(JsonFile, AFolderInPlaceOfTheFileIsNamedAsOne) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "services.json");
    test::LogCapture log;
    // Unlike a missing file, a folder is reported. The callback must not run, or its "never" would
    // be a third line.
    engine::ReadJsonFile(dir / "services.json", "the default settings are used",
                         [](std::string_view) { return std::vector<std::string>{"never"}; });
    const std::string file = (dir / "services.json").string();
    EXPECT_EQ(log.lines, (std::vector<std::string>{file + ": is a folder, not a file",
                                                   file + ": ignored; the default settings are used"}));
}

} // namespace
