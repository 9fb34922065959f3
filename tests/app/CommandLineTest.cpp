// tests/app/CommandLineTest.cpp: the program's options: the window size, and the combinations that cannot
// work refused with a message that says why.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds lists of options to ParseCommandLine and checks both outcomes: filled options for a list
// that works, or an empty optional with the reason in the error string. The helper lets each test
// pass a braced list, which holds the options alone, with no program name in front.
std::optional<CommandLine> Parse(std::vector<std::string> args, std::string& error) {
    return ParseCommandLine(args, error);
}

TEST(CommandLine, TakesAWindowSizeWithinItsRange) {
    std::string error;
    const auto options = Parse({"--window", "1280x720", "--script", "a.txt"}, error);
    // Stops the test when parsing failed, since the lines below dereference the optional; the
    // parser's message is printed as the reason.
    ASSERT_TRUE(options) << error;
    ASSERT_TRUE(options->window);
    EXPECT_EQ(options->window->width, 1280);
    EXPECT_EQ(options->window->height, 720);
    EXPECT_FALSE(Parse({}, error)->window) << "the default portrait window";
}

TEST(CommandLine, RefusesWhatCannotWorkAndSaysWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const char* const badSize = "--window needs WIDTHxHEIGHT, each from 240 to 8192";
    // The sizes cover a missing side, text that is not a plain number, and both limits: 100 is
    // below 240 and 9000 above 8192.
    for (const Case& c :
         {Case{{"--window"}, "--window needs a size such as 1280x720"}, Case{{"--window", "1280"}, badSize},
          Case{{"--window", "1280x"}, badSize}, Case{{"--window", "x720"}, badSize},
          Case{{"--window", "100x720"}, badSize}, Case{{"--window", "1280x9000"}, badSize},
          Case{{"--window", "-5x720"}, badSize}, Case{{"--window", "12 80x720"}, badSize},
          Case{{"--window", "540x960", "--headless"}, "--window sizes the window: drop --headless"},
          Case{{"--frames", "-1"}, "--frames needs a whole number of 0 or more"},
          Case{{"--seed", "x"}, "--seed needs a whole number"},
          Case{{"--script", "a", "--screenshot", "b.png"}, "--script takes its screenshots"},
          Case{{"--autopilot", "expert"}, "--autopilot needs easy, medium, hard or a skill from 0 to 1"},
          Case{{"--autopilot", "1.5"}, "--autopilot needs easy"},
          Case{{"--autopilot"}, "--autopilot needs a skill"},
          Case{{"--replay", "a.rec", "--seed", "3"}, "--replay plays the recorded run as it was"},
          Case{{"--replay", "a.rec", "--script", "s"}, "--replay plays the recorded run as it was"},
          Case{{"--record"}, "--record needs a file"}, Case{{"--bogus"}, "unknown option \"--bogus\""}}) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, error)) << c.args[0];
        // A search with rfind from position 0 can match only at the very start, so the expected
        // text is a prefix. That is why the case for 1.5 can give just the opening words of its
        // message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(CommandLine, TakesTheAutopilotsSkillByNameOrNumber) {
    std::string error;
    const auto options = Parse({"--autopilot", "0.75", "--record", "run.rec"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->autopilot, "0.75");
    EXPECT_EQ(options->record, std::filesystem::path("run.rec"));
    // Replay goes together with --headless, although the table above has it refused beside --seed
    // or --script.
    EXPECT_TRUE(Parse({"--replay", "run.rec", "--headless"}, error)) << error;
}

} // namespace
