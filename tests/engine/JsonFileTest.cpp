// tests/engine/JsonFileTest.cpp: settings files: parse errors as one line instead of an exception, a file
// handed over whole, its problems logged with its path and the file set aside, a missing file left quiet.
#include "engine/json_file.h"

#include "services/ServiceTestKit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(JsonFile, ParsingGivesTheDocumentOrOneErrorNamingWhere) {
    struct Case {
        const char* text;
        const char* error; // the start of the error, or empty for a document
    };
    for (const Case c : {Case{R"({"a": [1, 2.5, "x"]})", ""}, Case{"[1, 2]", ""}, Case{"7", ""},
                         Case{"", "(file): not valid JSON: "}, Case{R"({"a": )", "(file): not valid JSON: "},
                         Case{"{\"a\": 1}\n{", "(file): not valid JSON: "}}) {
        SCOPED_TRACE(c.text);
        const engine::JsonDocument document = engine::ParseJson(c.text);
        if (*c.error == '\0') {
            EXPECT_EQ(document.error, "");
            EXPECT_EQ(document.root, nlohmann::json::parse(c.text));
        } else {
            EXPECT_EQ(document.error.rfind(c.error, 0), 0u) << document.error;
            EXPECT_NE(document.error.find("line "), std::string::npos) << "says where: " << document.error;
            EXPECT_TRUE(document.root.is_null());
        }
    }
}

TEST(JsonFile, TheWholeTextIsHandedOverAndEveryProblemLoggedBeforeTheFileIsSetAside) {
    struct Case {
        std::vector<std::string> problems;
        std::vector<std::string> logged; // after the file's path
    };
    for (const Case& c :
         {Case{{}, {}},
          Case{{"(file): not valid JSON: at the end"},
               {": (file): not valid JSON: at the end", ": ignored; the defaults are used"}},
          Case{{"a: must be a number", "b: is not a setting"},
               {": a: must be a number", ": b: is not a setting", ": ignored; the defaults are used"}}}) {
        SCOPED_TRACE(c.problems.size());
        test::TempDir dir;
        const auto file = dir / "settings.json";
        const std::string text = "{\"a\": \"x\",\r\n \"b\": 1}\r\n";
        test::WriteFile(file, text);
        std::vector<std::string> handed;
        test::LogCapture log;
        engine::ReadJsonFile(file, "the defaults are used", [&](std::string_view got) {
            handed.emplace_back(got);
            return c.problems;
        });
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
        read = true;
        return std::vector<std::string>{"never"};
    });
    EXPECT_FALSE(read);
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
