// app/CommandLine.cpp: command-line parsing.
#include "CommandLine.h"

#include "Autopilot.h"

#include <charconv>
#include <limits>

// Turns the program's arguments into a CommandLine, or into one error message. The scan goes left
// to right: options that take a value consume the next argument and check it at once, and the
// rules on which options exclude each other run after the scan, so the order of arguments does not
// matter to them. The first problem found ends the parse. The usage text is plain text tied to
// nothing in the parser, so a new option, limit or default has to be written in both places.
const char* const kUsage =
    "usage: spritzel [--headless] [--seed N] [--data-dir DIR] [--script FILE|-]\n"
    "                [--screenshot FILE --frames N] [--scene N] [--window WxH]\n"
    "                [--record FILE] [--replay FILE] [--autopilot SKILL] [--help]\n"
    "\n"
    "  (no options)          open the game in a window; without a display, run the main menu headless\n"
    "  --headless            run without a window (no display or GPU needed)\n"
    "  --script FILE|-       drive the game from a scenario script (- reads stdin); with --headless\n"
    "                        no window opens, without it the script plays in a window (shot FILE works)\n"
    "  --seed N              seed of all randomness (default: taken from the clock and logged)\n"
    "  --data-dir DIR        where saved progress lives (default: $SPRITZEL_DATA_DIR, else\n"
    "                        $XDG_DATA_HOME/spritzel, else ~/.local/share/spritzel)\n"
    "  --screenshot FILE     render --frames N frames in a window, save them as a PNG and exit\n"
    "  --frames N            frames to run (screenshot, or a headless run without a script; default 600)\n"
    "  --scene N             open scene N instead of the main menu\n"
    "  --window WxH          the window's size in points (default 540x960, portrait)\n"
    "  --record FILE         write the seed and every input the game receives to FILE, to replay the run\n"
    "  --replay FILE         play a recording back (headless with --headless, else in a window), print\n"
    "                        the state's hash every second and fail at the first frame that differs\n"
    "  --autopilot SKILL     let the autopilot play the matches (easy, medium, hard or 0 to 1)\n"
    "  --help                show this text\n";

namespace {
// Succeeds only if the whole text is one number that fits T. from_chars skips no leading spaces
// and takes no plus sign, so " 5" and "+5" fail, as does an empty string.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // Both tests are needed: "12abc" parses as 12 without an error but stops short of the end,
    // while a number too large for T is read to the end and reports an error.
    return result.ec == std::errc() && result.ptr == end;
}
} // namespace

// On nullopt, error holds the message; on success it is left as it came. A repeated option
// overwrites its earlier value, and --help does not stop the scan, so a bad argument after it
// still fails.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Fetches the option's value, or sets error and returns null when the arguments have run
        // out; callers test for null before using it. The value is taken whatever it looks like:
        // "--script --headless" names a script called "--headless".
        const auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = arg + " needs " + what;
                return nullptr;
            }
            // Moving i here keeps the loop from reading the value as an option. arg still refers
            // to the option itself, so later messages name it correctly.
            return &args[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--seed") {
            const std::string* text = value("a number");
            uint64_t seed = 0;
            if (!text) {
                return std::nullopt;
            }
            // The unsigned type makes a negative seed fail in the parse itself.
            if (!ParseNumber(*text, seed)) {
                error = "--seed needs a whole number, got \"" + *text + "\"";
                return std::nullopt;
            }
            options.seed = seed;
        } else if (arg == "--data-dir") {
            const std::string* text = value("a directory");
            if (!text) {
                return std::nullopt;
            }
            options.dataDir = *text;
        } else if (arg == "--script") {
            const std::string* text = value("a file or -");
            if (!text) {
                return std::nullopt;
            }
            options.script = *text;
        } else if (arg == "--record" || arg == "--replay") {
            const std::string* text = value("a file");
            if (!text) {
                return std::nullopt;
            }
            (arg == "--record" ? options.record : options.replay) = *text;
        } else if (arg == "--autopilot") {
            const std::string* text = value("a skill");
            if (!text) {
                return std::nullopt;
            }
            // Parsed only to refuse a bad skill early, such as "1.5"; the text is what gets
            // stored, so its user must parse it again.
            if (!AutopilotSkill::Parse(*text)) {
                error = "--autopilot needs easy, medium, hard or a skill from 0 to 1, got \"" + *text + "\"";
                return std::nullopt;
            }
            options.autopilot = *text;
        } else if (arg == "--screenshot") {
            const std::string* text = value("a file");
            if (!text) {
                return std::nullopt;
            }
            options.screenshot = *text;
        } else if (arg == "--frames" || arg == "--scene") {
            const std::string* text = value("a number");
            int number = 0;
            if (!text) {
                return std::nullopt;
            }
            // Here the type is signed, so "-5" parses and the range test has to refuse it.
            if (!ParseNumber(*text, number) || number < 0) {
                error = arg + " needs a whole number of 0 or more, got \"" + *text + "\"";
                return std::nullopt;
            }
            (arg == "--frames" ? options.frames : options.scene) = number;
        } else if (arg == "--window") {
            const std::string* text = value("a size such as 1280x720");
            if (!text) {
                return std::nullopt;
            }
            const size_t x = text->find('x');
            WindowSize size;
            // "540x960" splits at index 3 into 540 and 960. The missing x is tested first because
            // the splits rely on its position; "540x960x2" fails, since its second part "960x2" is
            // not wholly a number.
            if (x == std::string::npos || !ParseNumber(text->substr(0, x), size.width) ||
                !ParseNumber(text->substr(x + 1), size.height) || size.width < WindowSize::kMin ||
                size.height < WindowSize::kMin || size.width > WindowSize::kMax ||
                size.height > WindowSize::kMax) {
                error = "--window needs WIDTHxHEIGHT, each from " + std::to_string(WindowSize::kMin) +
                        " to " + std::to_string(WindowSize::kMax) + ", got \"" + *text + "\"";
                return std::nullopt;
            }
            options.window = size;
        } else {
            // Bare words end up here too, as does "--seed=5": a value must be its own argument.
            error = "unknown option \"" + arg + "\"";
            return std::nullopt;
        }
    }
    // --window and --headless are left out of this list, but giving both is still refused further
    // down.
    if (options.replay && (options.script || options.record || options.screenshot || options.seed ||
                           options.scene || options.autopilot || options.frames || options.dataDir)) {
        error = "--replay plays the recorded run as it was: it takes only --headless or --window";
        return std::nullopt;
    }
    if (options.script && options.screenshot) {
        error = "--script takes its screenshots with its own shot lines: drop --screenshot";
        return std::nullopt;
    }
    if (options.window && options.headless) {
        error = "--window sizes the window: drop --headless";
        return std::nullopt;
    }
    if (options.screenshot && options.headless) {
        error = "--screenshot needs a window: drop --headless";
        return std::nullopt;
    }
    return options;
}
