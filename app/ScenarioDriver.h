// app/ScenarioDriver.h: the scenario driver: the one way tests, QA and tools drive the real game.
//
// A script is read line by line and each line runs before the next is read (so stdin can be a live
// conversation). Commands:
//
//   pref int KEY VALUE | pref string KEY TEXT... | pref delete KEY
//   load N                 load scene N (and run the frame that loads it)
//   wait SECONDS           advance round(SECONDS × 60) frames of 1/60 s (ends even at timeScale 0)
//   frames N               advance N frames
//   press NAME             click the active, interactable button whose object is named NAME
//   stick H V              hold the joystick at H, V (−1..1)
//   place TARGET X Y Z     teleport: TARGET is an object name, #tag, player, or bot:I (slot I)
//   until FIELD[,FIELD...] SECONDS
//                          advance frames until one of the match controller's published true/false fields
//                          is true (until gameWinBool,dead 200: the match is won or the player is down),
//                          or SECONDS have passed
//   state                  print one JSON line (StateReport)
//   shot FILE              save the window's last frame as a PNG (scripts played in a window only)
//   quit
//
// Without --headless a script plays in a real window, each frame drawn at a fixed 1/60 s: the way to take
// screenshots of any moment of the game.
//
// A game played with --autopilot adds its tally of the match to each state line as "autopilot"
// (app/Autopilot.h).
//
// Blank lines and lines starting with '#' are skipped. A bad line prints {"error": "...", "line": N}
// and ends the run with status 2; a script that ends without quit ends with status 0.
#pragma once

#include "Game.h"
#include "StateReport.h"
#include "WindowRun.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The object a place line names: an object name, #tag, player, or bot:I (slot I).
engine::GameObject* FindScenarioTarget(engine::Scene& scene, const std::string& target);

class ScenarioDriver {
public:
    static constexpr int kBadLineStatus = 2;

    // With a window, frames are drawn as they are played and `shot` works.
    ScenarioDriver(Game& game, std::ostream& out, WindowSession* window = nullptr);

    // Runs the script to its end or to quit; returns the process status.
    int Run(std::istream& script);

private:
    // Runs one line; returns an error message for a bad line, and sets mQuit on quit.
    std::optional<std::string> Execute(const std::string& line);
    std::optional<std::string> Pref(const std::vector<std::string>& words, const std::string& line);
    std::optional<std::string> Load(const std::vector<std::string>& words);
    std::optional<std::string> Advance(int frames);
    std::optional<std::string> Until(const std::vector<std::string>& words);
    std::optional<std::string> Press(const std::vector<std::string>& words, const std::string& line);
    std::optional<std::string> Stick(const std::vector<std::string>& words);
    std::optional<std::string> Place(const std::vector<std::string>& words);
    std::optional<std::string> Shot(const std::vector<std::string>& words, const std::string& line);

    Game& mGame;
    WindowSession* mWindow;
    std::ostream& mOut;
    StateReport mReport;
    bool mQuit = false;
};
