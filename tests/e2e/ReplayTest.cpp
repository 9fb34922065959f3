// tests/e2e/ReplayTest.cpp: --record and --replay through the real program.
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using test::RunProgram;
using test::RunScript;

// A classic match on the first arena: the pre-match panel, play, two turns of the stick, a saved value
// with blanks and a percent sign.
constexpr const char* kScript = "frames 1\n"
                                "pref int levelClassic 1\n"
                                "pref string playername guest  24%17\n"
                                "load 1\n"
                                "frames 2\n"
                                "press preMatchPlayButton\n"
                                "stick 0.5 1\n"
                                "wait 2.5\n"
                                "stick -1 0.25\n"
                                "wait 2\n"
                                "quit\n";

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The hashes a replay printed, as "frame:hash".
std::vector<std::string> Hashes(const test::ProgramRun& run) {
    std::vector<std::string> hashes;
    for (const auto& line : run.Lines()) {
        if (line.contains("hash")) {
            hashes.push_back(std::to_string(line["frame"].get<int64_t>()) + ":" +
                             line["hash"].get<std::string>());
        }
    }
    return hashes;
}

// The hashes the recording holds for its checks and its end, as "frame:hash".
std::vector<std::string> RecordedHashes(const std::string& recording) {
    std::vector<std::string> hashes;
    const std::regex check(R"(^(\d+) (check|end) ([0-9a-f]{16}))");
    std::istringstream lines(recording);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, check)) {
            hashes.push_back(match[1].str() + ":" + match[3].str());
        }
    }
    return hashes;
}

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        const auto run = RunScript(
            kScript, {"--seed", "5", "--data-dir", (data / "d").string(), "--record", recording().string()});
        ASSERT_EQ(run.status, 0) << run.err;
        text = ReadText(recording());
    }
    std::filesystem::path recording() const { return data / "run.rec"; }

    test::TempDir data;
    std::string text;
};

TEST_F(Replay, ARecordedRunReplaysWithTheSameHashesEveryTime) {
    const auto first = RunProgram({"--headless", "--replay", recording().string()});
    const auto second = RunProgram({"--headless", "--replay", recording().string()});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    const std::vector<std::string> recorded = RecordedHashes(text);
    // About 4.5 seconds of frames: a check each second and the end.
    ASSERT_GE(recorded.size(), 5u) << text;
    EXPECT_EQ(Hashes(first), recorded);
    EXPECT_EQ(Hashes(second), recorded);
    EXPECT_NE(recorded.front().substr(recorded.front().find(':')),
              recorded.back().substr(recorded.back().find(':')))
        << "the state moves, so its hash does";
}

// A player's bug report comes from a window; the same recording must hold in a window and headless alike.
TEST_F(Replay, AHeadlessRecordingReplaysInAWindowWithTheSameHashes) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs xvfb and xauth)";
    }
    const std::filesystem::path out = data / "window.out";
    // In a window SDL loads D-Bus and the GL driver, which leak a few hundred bytes at exit from libraries
    // unloaded before a sanitizer build's leak check can name them (as in WindowSmokeTest).
    const std::string command =
        std::string("LSAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' '") +
        SPRITZEL_BINARY + "' --window 540x960 --replay '" + recording().string() + "' > '" + out.string() +
        "' 2> '" + (data / "window.err").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(data / "window.err");
    test::ProgramRun run;
    run.status = 0;
    run.out = ReadText(out);
    EXPECT_EQ(Hashes(run), RecordedHashes(text));
}

// A services.json that changes play (no video to watch, a longer clip) travels with the recording, its keys
// and ids do not: a replay of a run without a video plays out as that run did.
TEST(ReplayServices, TheSettingsThatChangePlayTravelWithTheRecordingAndItsKeysDoNot) {
    test::TempDir data;
    std::filesystem::create_directories(data / "d");
    WriteText(
        data / "d" / "services.json",
        R"({"switches": {"ads": "unavailable"}, "rewardedClipSeconds": 5, "androidAppKey": "deadbeef"})");
    // The player falls and asks for the second chance, which without a video ends the match.
    const auto run = RunScript(
        "frames 1\nload 1\nframes 2\npress preMatchPlayButton\nwait 3.2\n"
        "place player 0 -40 0\nwait 2\npress secondChanceButton\nwait 4\nquit\n",
        {"--seed", "5", "--data-dir", (data / "d").string(), "--record", (data / "run.rec").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadText(data / "run.rec");
    EXPECT_NE(text.find("\nservices switch ads unavailable\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("\nservices clip 5\n"), std::string::npos);
    EXPECT_EQ(text.find("deadbeef"), std::string::npos) << "a key stays out of a recording";
    const auto replay = RunProgram({"--headless", "--replay", (data / "run.rec").string()});
    EXPECT_EQ(replay.status, 0) << replay.out << replay.err;

    // Without the settings the video plays, and the replay says where the run went another way.
    std::string without;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("services ", 0) != 0) {
            without += line + "\n";
        }
    }
    WriteText(data / "without.rec", without);
    const auto diverged = RunProgram({"--headless", "--replay", (data / "without.rec").string()});
    EXPECT_EQ(diverged.status, 1) << diverged.out;
}

TEST_F(Replay, TheRecordingIsSmallTextWithTheSeedBuildAndInputs) {
    EXPECT_LT(text.size(), 16u * 1024u);
    EXPECT_EQ(text.rfind("spritzel-recording 1\nbuild ", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("\nseed 5\n"), std::string::npos);
    EXPECT_NE(text.find(" press preMatchPlayButton\n"), std::string::npos);
    EXPECT_NE(text.find(" stick 0.5 1\n"), std::string::npos);
    EXPECT_NE(text.find(" pref string playername guest%20%2024%2517\n"), std::string::npos)
        << "a word with blanks and a percent sign is escaped";
}

TEST_F(Replay, ATamperedRecordingNamesTheFirstFrameAndFieldThatDiffer) {
    const std::regex stickTurn(R"(\n(\d+) stick -1 0.25\n)");
    std::smatch turn;
    ASSERT_TRUE(std::regex_search(text, turn, stickTurn)) << text;
    const int64_t turnFrame = std::stoll(turn[1].str());
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        int64_t frame;
        std::string field;
    };
    const std::string checkPrefix = "\n60 check ";
    const size_t check = text.find(checkPrefix);
    ASSERT_NE(check, std::string::npos);
    const std::string recordedHash = text.substr(check + checkPrefix.size(), 16);
    for (const Case& c : {
             // The stick's turn comes one frame into its frame's input: the player turns another way.
             Case{"a different stick", turn[0].str(), "\n" + turn[1].str() + " stick -1 0.5\n", turnFrame + 1,
                  "player."},
             // The state recorded after 60 frames is not what the game reaches.
             Case{"a different hash", checkPrefix + recordedHash, checkPrefix + std::string(16, '0'), 60, ""},
         }) {
        SCOPED_TRACE(c.what);
        std::string tampered = text;
        const size_t at = tampered.find(c.from);
        ASSERT_NE(at, std::string::npos);
        tampered.replace(at, c.from.size(), c.to);
        WriteText(data / "tampered.rec", tampered);
        const auto run = RunProgram({"--headless", "--replay", (data / "tampered.rec").string()});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const auto lines = run.Lines();
        ASSERT_FALSE(lines.empty());
        const auto& error = lines.back();
        ASSERT_TRUE(error.contains("error")) << run.out;
        EXPECT_EQ(error["frame"], c.frame) << error;
        EXPECT_NE(error["field"].get<std::string>().find(c.field), std::string::npos) << error;
        EXPECT_NE(error["error"].get<std::string>().find("frame " + std::to_string(c.frame)),
                  std::string::npos)
            << error;
    }
}

TEST_F(Replay, ADamagedRecordingIsRefusedWithItsFileLineAndProblem) {
    const auto lineOf = [&](const std::string& start) {
        const size_t at = text.find("\n" + start);
        return std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at) + 1, '\n') + 1;
    };
    const size_t endLine = text.rfind("\n", text.size() - 2) + 1;
    struct Case {
        const char* what;
        std::string content;
        int64_t line;
        const char* problem;
    };
    for (const Case& c : {
             Case{"empty", "", 1, "empty"},
             Case{"another file", "hello\n", 1, "not a recording"},
             Case{"cut short", text.substr(0, endLine), 0, "end line"},
             Case{"a bad number", std::regex_replace(text, std::regex("\n0 dt [^\n]*\n"), "\n0 dt fast\n"),
                  lineOf("0 dt"), "dt needs"},
             Case{"frames out of order", std::regex_replace(text, std::regex("\n4 press"), "\n9999 press"),
                  lineOf("4 press") + 1, "comes after frame 9999"},
             Case{"a bad seed", std::regex_replace(text, std::regex("\nseed 5\n"), "\nseed -5\n"), 3,
                  "seed N"},
             Case{"a switch of no mode",
                  std::regex_replace(text, std::regex("\nframes\n"),
                                     "\nservices switch ads sometimes\nframes\n"),
                  lineOf("frames"), "services switch needs"},
         }) {
        SCOPED_TRACE(c.what);
        WriteText(data / "damaged.rec", c.content);
        const auto run = RunProgram({"--headless", "--replay", (data / "damaged.rec").string()});
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        if (std::string(c.what) != "cut short") {
            EXPECT_NE(run.err.find("damaged.rec:" + std::to_string(c.line) + ": "), std::string::npos)
                << run.err;
        }
        EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
        EXPECT_TRUE(Hashes(run).empty()) << "nothing is played from a damaged recording";
    }
    const auto missing = RunProgram({"--headless", "--replay", (data / "no-such.rec").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no-such.rec: cannot open"), std::string::npos) << missing.err;
}

// The autopilot plays through the input a person gives, so its run replays without it.
TEST(ReplayAutopilot, AnAutopilotRunReplaysWithoutTheAutopilot) {
    test::TempDir data;
    const auto run =
        RunScript("pref int levelClassic 1\nload 1\nframes 2\npress preMatchPlayButton\nwait 8\nquit\n",
                  {"--seed", "11", "--data-dir", (data / "d").string(), "--autopilot", "hard", "--record",
                   (data / "auto.rec").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadText(data / "auto.rec");
    EXPECT_NE(text.find(" pad "), std::string::npos) << "the autopilot steers with the gamepad stick";
    const auto replay = RunProgram({"--headless", "--replay", (data / "auto.rec").string()});
    ASSERT_EQ(replay.status, 0) << replay.out << replay.err;
    EXPECT_EQ(Hashes(replay), RecordedHashes(text));
}

} // namespace
