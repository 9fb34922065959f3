// tests/e2e/SoundTest.cpp: the game's events as sounds, seen in the state's "audio" entry of the real
// program, and the sound settings across runs.
#include "support/Program.h"
#include "support/ShippedArenas.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool Started(const nlohmann::json& state, const std::string& clip) {
    const auto& started = state["audio"]["started"];
    return std::find(started.begin(), started.end(), clip) != started.end();
}

// Whether any state from `first` on started `clip`: the log keeps only the latest few starts, and a busy
// lobby plays many of them in a second.
bool StartedFrom(const std::vector<nlohmann::json>& lines, size_t first, const std::string& clip) {
    return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end(),
                       [&](const nlohmann::json& line) { return Started(line, clip); });
}

// One match, lost: a bot the player hit last falls, then the player, set 10 units in from the rim of the
// first level's round floor, drives off it. States every quarter second from the stick on.
std::string LostMatch() {
    const double out = test::ShippedArenaSize(1) - 10.0;
    std::string script = "load 1\nwait 1\nstate\npress preMatchPlayButton\nwait 0.5\nstate\nwait 3.5\n"
                         "state\npref string 0 player\nplace bot:0 60 -3 0\nplace player " +
                         std::to_string(0.6 * out) + " 3 " + std::to_string(0.8 * out) + "\nstick 0.6 0.8\n";
    for (int i = 0; i < 40; ++i) {
        script += "wait 0.25\nstate\n";
    }
    return script + "quit\n";
}

TEST(Sound, EachMatchEventPlaysItsSound) {
    const test::ProgramRun run = test::RunScript(LostMatch(), {"--seed", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.Lines();
    ASSERT_EQ(lines.size(), 43u);
    struct Case {
        size_t state;
        const char* clip;
    };
    for (const Case c :
         {Case{1, "click"}, Case{1, "countdownBeep"}, Case{2, "go"}, Case{3, "spray"}, Case{3, "fallWhoosh"},
          Case{3, "playerKnockOut"}, Case{3, "playerFall"}, Case{3, "lose"}}) {
        SCOPED_TRACE(c.clip);
        EXPECT_TRUE(c.state < 3 ? Started(lines[c.state], c.clip) : StartedFrom(lines, 3, c.clip))
            << lines[c.state]["audio"].dump();
    }
    EXPECT_EQ(lines[0]["audio"]["music"], "matchMusic");
    EXPECT_FALSE(Started(lines[0], "lose")) << "nothing before its event";
}

TEST(Sound, TheSwitchesStartOnAndPersistAcrossRuns) {
    test::TempDir data;
    const std::vector<std::string> args{"--data-dir", data.path().string()};
    const test::ProgramRun fresh = test::RunScript("frames 1\nstate\nquit\n", args);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.Lines()[0]["audio"]["musicOn"], true) << "a first run plays music";

    const test::ProgramRun off = test::RunScript(
        "frames 1\npress settingsButton\nframes 1\npress musicButton\npress soundButton\nstate\nquit\n",
        args);
    ASSERT_EQ(off.status, 0) << off.out;
    EXPECT_EQ(off.Lines()[0]["prefs"]["Music"], 0);
    EXPECT_EQ(off.Lines()[0]["audio"]["musicOn"], false);

    const test::ProgramRun again = test::RunScript("frames 1\nstate\nquit\n", args);
    EXPECT_EQ(again.Lines()[0]["audio"]["musicOn"], false) << "the switch is kept";
    EXPECT_EQ(again.Lines()[0]["prefs"]["Sound"], 0);
}

} // namespace
