// tests/e2e/ScenarioDriverTest.cpp: the scenario driver, run through the real program.
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>

namespace {

using test::RunScript;

// Each bad line runs in its own program and data directory, since the first error ends a script
// with status 2. Besides unknown words, the cases cover missing, surplus and malformed arguments,
// numbers out of range and bytes that are not UTF-8.
TEST(ScenarioDriver, BadLinesReportTheirLineAndExitWithTwo) {
    struct Case {
        const char* line;
        const char* errorPart;
    };
    // 3000000000 is above 2147483647, the largest signed 32-bit value, while 2000000000 fits and
    // is still refused as a frame count. Among the byte cases, C3 opens a two-byte sequence that
    // 28 cannot continue, ED A0 80 would encode the surrogate U+D800, and FF occurs nowhere in
    // UTF-8.
    for (const Case c :
         {Case{"fly away", "unknown command"}, Case{"pref int levelClassic three", "pref int"},
          Case{"pref int big 3000000000", "pref int"}, Case{"load 4711", "no scene 4711"},
          Case{"load", "load N"}, Case{"press noSuchButton", "noSuchButton"},
          Case{"place nobody 1 2 3", "nobody"}, Case{"place player 1 2", "place TARGET"},
          Case{"stick 2 0", "stick H V"}, Case{"wait -1", "wait SECONDS"}, Case{"frames x", "frames N"},
          Case{"state now", "state"}, Case{"wait 1e30", "wait SECONDS"}, Case{"wait 86401", "wait SECONDS"},
          Case{"frames 2000000000", "frames N"}, Case{"pref string name \xC3\x28", "UTF-8"},
          Case{"press \xED\xA0\x80", "UTF-8"}, Case{"\xFF", "UTF-8"}}) {
        SCOPED_TRACE(c.line);
        test::TempDir data;
        // The blank line and the comment count as lines too, so the bad line is number 4. The
        // state after it would print a second line if the script went on.
        const auto run = RunScript(std::string("frames 1\n\n# a comment\n") + c.line + "\nstate\n",
                                   {"--seed", "1", "--data-dir", data.path().string()});
        EXPECT_EQ(run.status, 2);
        const auto lines = run.Lines();
        ASSERT_EQ(lines.size(), 1u) << run.out;
        EXPECT_EQ(lines[0]["line"], 4);
        EXPECT_NE(lines[0]["error"].get<std::string>().find(c.errorPart), std::string::npos)
            << lines[0]["error"];
    }
}

// In the menu the match and the player are null and the bots an empty list, but the keys are still
// there, so a reader can index them in any scene.
TEST(ScenarioDriver, StateReportsSceneTimePrefsAndTheMenuHasNoMatch) {
    test::TempDir data;
    // The name is written with an extra blank before it, two inside and one after; only the inner
    // two are expected back.
    const auto run = RunScript("pref int levelClassic 3\npref string playername  guest  2417 \nwait 0.5\n"
                               "state\nframes 3\nstate\n",
                               {"--seed", "1", "--data-dir", data.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.Lines();
    ASSERT_EQ(lines.size(), 2u);
    const auto& state = lines[0];
    EXPECT_EQ(state["scene"], 0);
    // Half a second at 60 frames a second is 30 frames, and the pref lines before it take none.
    // The count runs on through the script, so three more frames give 33.
    EXPECT_EQ(state["frame"], 30);
    EXPECT_NEAR(state["time"].get<double>(), 0.5, 1e-5);
    EXPECT_EQ(state["timeScale"], 1);
    EXPECT_EQ(state["prefs"]["levelClassic"], 3) << "ints stay ints";
    EXPECT_EQ(state["prefs"]["playername"], "guest  2417") << "strings keep their inner blanks";
    EXPECT_TRUE(state["match"].is_null());
    EXPECT_TRUE(state["player"].is_null());
    EXPECT_TRUE(state["bots"].empty());
    for (const char* key : {"panels", "texts", "buttons", "images"}) {
        EXPECT_TRUE(state["ui"][key].is_object()) << key;
    }
    EXPECT_TRUE(state["pools"].is_object());
    EXPECT_TRUE(state["log"].is_array());
    EXPECT_EQ(lines[1]["frame"], 33);
}

// A wait is rounded to the nearest frame, not cut down: 0.025 s is 1.5 frames and runs 2, 0.024 s runs 1.
TEST(ScenarioDriver, AFractionalWaitRoundsToTheNearestFrame) {
    test::TempDir data;
    // Each wait is rounded by itself and the frame count adds up: 1.5 frames become 2, 1.44 become
    // 1 for a total of 3, and 0.498 become 0, which leaves it at 3.
    const auto run = RunScript("wait 0.025\nstate\nwait 0.024\nstate\nwait 0.0083\nstate\n",
                               {"--data-dir", data.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["frame"], 2);
    EXPECT_EQ(lines[1]["frame"], 3);
    EXPECT_EQ(lines[2]["frame"], 3) << "half a frame or less runs none";
}

// An error quotes the bad line's words, but never more than a short line of them.
TEST(ScenarioDriver, AHugeBadLineGivesAShortError) {
    test::TempDir data;
    const auto run =
        RunScript("press " + std::string(5'000'000, 'b') + "\n", {"--data-dir", data.path().string()});
    EXPECT_EQ(run.status, 2);
    const auto lines = run.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(lines[0]["error"].get<std::string>().size(), 200u);
}

// A stored text that is not valid UTF-8 (a damaged store) is shown with U+FFFD, not a crash.
TEST(ScenarioDriver, ADamagedStoredNameStillReports) {
    test::TempDir data;
    {
        // This run creates the store with its playername row. The UPDATE below needs that row:
        // SQLite also returns SQLITE_OK when an UPDATE matches nothing, so only the name read back
        // at the end proves the damage went in.
        const auto first = RunScript("frames 1\nquit\n", {"--data-dir", data.path().string()});
        ASSERT_EQ(first.status, 0) << first.err;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data.path() / "spritzel.db").string().c_str(), &db), SQLITE_OK);
    const char* damaged = "ab\xC3\x28";
    const std::string update =
        std::string("UPDATE prefs SET text_value = '") + damaged + "' WHERE key = 'playername'";
    EXPECT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const auto run = RunScript("state\n", {"--data-dir", data.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The lone C3 becomes EF BF BD, which is U+FFFD, and the 28 after it is kept as the plain
    // character "(".
    EXPECT_EQ(lines[0]["prefs"]["playername"], "ab\xEF\xBF\xBD(");
}

// A run without a window stopped by a signal leaves the normal way and saves what was played.
TEST(ScenarioDriver, ATerminatedRunSavesFirst) {
    for (const char* signal : {"TERM", "HUP"}) {
        SCOPED_TRACE(signal);
        test::TempDir data;
        // The script comes through a pipe that stays open: the program is stopped once it has answered
        // the first lines, while it waits for more.
        const std::string in = (data.path() / "in").string();
        const std::string out = (data.path() / "out.txt").string();
        // Opening file descriptor 3 for writing lets the program's own open of the pipe finish,
        // and holding it open keeps the script from ending, so only the signal can stop the
        // program. The loop polls up to 200 times, 0.05 s apart, until the state line is in the
        // output; by then the pref before it has been carried out. The closing wait lets the
        // program exit before the next run opens the same store.
        const std::string command =
            "bash -c 'mkfifo " + in + "; " + SPRITZEL_BINARY + " --headless --data-dir " +
            data.path().string() + " --script - <" + in + " >" + out + " 2>/dev/null & pid=$!; exec 3>" + in +
            "; printf \"pref int levelClassic 7\\nstate\\n\" >&3; for i in $(seq 200); do [ -s " + out +
            " ] && break; sleep 0.05; done; kill -" + signal + " $pid; wait $pid'";
        std::system(command.c_str());
        const auto run = RunScript("state\n", {"--data-dir", data.path().string()});
        const auto lines = run.Lines();
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0]["prefs"]["levelClassic"], 7);
    }
}

// The nonsense line after quit would give status 2 if it were read.
TEST(ScenarioDriver, QuitStopsTheScriptAndAScriptWithoutQuitEndsCleanly) {
    test::TempDir data;
    const auto quits = RunScript("state\nquit\nnonsense\nstate\n", {"--data-dir", data.path().string()});
    EXPECT_EQ(quits.status, 0);
    EXPECT_EQ(quits.Lines().size(), 1u);
    const auto ends = RunScript("frames 2\n", {"--data-dir", data.path().string()});
    EXPECT_EQ(ends.status, 0);
    EXPECT_TRUE(ends.out.empty());
}

// Separate data directories keep anything the first run saved from reaching the second. The raw
// output is compared, so even a number's last digit counts, and the count of three rules out two
// equal but empty outputs.
TEST(ScenarioDriver, OneSeedGivesIdenticalStateLines) {
    const std::string script = "wait 1\nstate\nstick 0.5 -0.5\nwait 2.5\nstate\nload 0\nframes 7\nstate\n";
    test::TempDir first;
    test::TempDir second;
    const auto a = RunScript(script, {"--seed", "1234", "--data-dir", first.path().string()});
    const auto b = RunScript(script, {"--seed", "1234", "--data-dir", second.path().string()});
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.Lines().size(), 3u);
}

// The deleted pref is set and removed in one run, so the next process must find no trace of it.
TEST(ScenarioDriver, ProgressSurvivesIntoTheNextProcess) {
    test::TempDir data;
    const auto first = RunScript("pref int levelClassic 7\npref string playername Ada\npref int gone 1\n"
                                 "pref delete gone\nquit\n",
                                 {"--data-dir", data.path().string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto second = RunScript("state\n", {"--data-dir", data.path().string()});
    ASSERT_EQ(second.status, 0) << second.err;
    // This copies the object, so it stays valid after the parsed lines are gone.
    const auto prefs = second.Lines().at(0)["prefs"];
    EXPECT_EQ(prefs["levelClassic"], 7);
    EXPECT_EQ(prefs["playername"], "Ada");
    EXPECT_FALSE(prefs.contains("gone"));
}

TEST(Program, HelpAndBadOptions) {
    const auto help = test::RunProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--script"), std::string::npos);
    const auto bad = test::RunProgram({"--seed", "many"});
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("--seed"), std::string::npos);
}

// No script is given here: the one state line comes from the run itself, after its 12 frames.
TEST(Program, HeadlessRunOpensTheMenuAndReportsItsState) {
    test::TempDir data;
    const auto run = test::RunProgram({"--headless", "--frames", "12", "--data-dir", data.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["scene"], 0);
    EXPECT_EQ(lines[0]["frame"], 12);
}

} // namespace
