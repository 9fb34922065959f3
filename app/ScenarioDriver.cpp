// app/ScenarioDriver.cpp: parsing and running scenario lines.
#include "ScenarioDriver.h"

#include "engine/json_file.h"
#include "engine/ui.h"

#include "Autopilot.h"
#include "Recording.h"
#include "StopSignals.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace {

// Plays a script against the game, one command per line. Run reads and counts the lines, Execute
// picks a handler by the first word, and a handler returns nothing on success or an error text,
// which Run prints as JSON before it stops. Frames pass only through Advance, which wait, frames,
// load and until use; the other commands act between frames. Presses, placements, preference
// changes and loads are also passed to the game's NoteAction once they have succeeded, in the word
// order that the replay expects.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// Accepts the text only if all of it is the number: "12x" stops early at the x and is refused, as
// are an empty text, a leading '+' and a value outside T's range. On failure the caller must not
// use the value.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

bool ParseFloat(const std::string& text, float& value) {
    // from_chars also reads "inf" and "nan", which would slip through or upset the range checks of
    // the callers.
    return ParseNumber(text, value) && std::isfinite(value);
}

// The text after the first `skip` words of the line, as written (inner spaces kept).
std::string RestOfLine(const std::string& line, int skip) {
    size_t position = 0;
    // Each round steps over the blanks before a word and then over the word. For "press Play
    // Again" and skip 1 the result is "Play  Again", with both inner spaces.
    for (int i = 0; i < skip; ++i) {
        position = line.find_first_not_of(" \t", position);
        position = line.find_first_of(" \t", position);
        // The line ended within or before a skipped word, so nothing follows. A find that starts
        // at npos gives npos again, which lets one test serve both searches.
        if (position == std::string::npos) {
            return {};
        }
    }
    position = line.find_first_not_of(" \t", position);
    if (position == std::string::npos) {
        return {};
    }
    // Cuts trailing blanks and the carriage return of a script with CRLF line ends, so "Play\r"
    // names the button "Play".
    const size_t end = line.find_last_not_of(" \t\r");
    return line.substr(position, end - position + 1);
}

std::string Usage(const char* form) {
    return std::string("usage: ") + form;
}

// More than a day of frames in one line is a mistake in the script, not a wait anyone means.
constexpr double kMostFramesPerLine = 60.0 * 60.0 * 60.0 * 24.0;

} // namespace

// The window is null in a headless run; Advance and Shot choose their way by it.
ScenarioDriver::ScenarioDriver(Game& game, std::ostream& out, WindowSession* window)
    : mGame(game)
    , mWindow(window)
    , mOut(out)
    , mReport(game.runtime()) {
    // The section keeps the bare pointer and calls it for each report, so the autopilot must live
    // as long as this driver reports.
    if (const Autopilot* autopilot = game.autopilot()) {
        mReport.AddSection("autopilot", [autopilot] { return autopilot->Report(); });
    }
}

int ScenarioDriver::Run(std::istream& script) {
    int lineNumber = 0;
    // The stop conditions come before getline, so no further line is read after a quit or a
    // signal.
    for (std::string line; !mQuit && StopSignal() == 0 && std::getline(script, line);) {
        ++lineNumber;
        // Checked before anything runs, because words of the line can end up in JSON output, which
        // has to be UTF-8.
        auto error = engine::IsValidUtf8(line) ? Execute(line)
                                               : std::optional<std::string>("the line is not valid UTF-8");
        if (error) {
            // A message quotes the line's words; a 50 MB button name is not printed back whole.
            constexpr size_t kLongestError = 200;
            if (error->size() > kLongestError) {
                error->resize(kLongestError - 3);
                error->append("...");
            }
            nlohmann::ordered_json report = nlohmann::ordered_json::object();
            report["error"] = *error;
            report["line"] = lineNumber;
            mOut << JsonLine(report) << std::endl;
            // The first bad line ends the script; later lines may depend on what it failed to do.
            return kBadLineStatus;
        }
    }
    // The end of the script, a quit and a stop signal all return 0.
    return 0;
}

std::optional<std::string> ScenarioDriver::Execute(const std::string& line) {
    const std::vector<std::string> words = Words(line);
    // Empty is tested first, so words[0][0] exists. Skipped lines still count towards the line
    // number in an error.
    if (words.empty() || words[0][0] == '#') {
        return std::nullopt;
    }
    const std::string& command = words[0];
    if (command == "pref") {
        return Pref(words, line);
    }
    if (command == "load") {
        return Load(words);
    }
    if (command == "wait") {
        float seconds = 0.0f;
        // The limit is tested in double before the conversion to int: 86400 s gives 5184000
        // frames, which fits.
        if (words.size() != 2 || !ParseFloat(words[1], seconds) || seconds < 0.0f ||
            static_cast<double>(seconds) * 60.0 > kMostFramesPerLine) {
            return Usage("wait SECONDS (0 to 86400)");
        }
        // Rounded to the nearest frame at 60 per second: 1.5 s is 90 frames, while 0.008 s is 0.48
        // of a frame and plays none.
        return Advance(static_cast<int>(std::lround(seconds * 60.0f)));
    }
    if (command == "frames") {
        int frames = 0;
        if (words.size() != 2 || !ParseNumber(words[1], frames) || frames < 0 ||
            frames > kMostFramesPerLine) {
            return Usage("frames N (0 to 5184000)");
        }
        return Advance(frames);
    }
    if (command == "press") {
        return Press(words, line);
    }
    if (command == "stick") {
        return Stick(words);
    }
    if (command == "place") {
        return Place(words);
    }
    if (command == "until") {
        return Until(words);
    }
    if (command == "state") {
        if (words.size() != 1) {
            return Usage("state");
        }
        mOut << JsonLine(mReport.Take()) << std::endl;
        return std::nullopt;
    }
    if (command == "shot") {
        return Shot(words, line);
    }
    if (command == "quit") {
        // Run sees this before it reads the next line.
        mQuit = true;
        return std::nullopt;
    }
    return "unknown command \"" + command + "\"";
}

std::optional<std::string> ScenarioDriver::Pref(const std::vector<std::string>& words,
                                                const std::string& line) {
    // Three words are enough to enter, so a missing value gets the usage text of the int form and
    // not the general one.
    if (words.size() >= 3 && words[1] == "int") {
        int32_t value = 0;
        if (words.size() != 4 || !ParseNumber(words[3], value)) {
            return Usage("pref int KEY VALUE (a 32-bit whole number)");
        }
        engine::PlayerPrefs::SetInt(words[2], value);
        // The parsed value is noted and not the word as typed, so "007" is recorded as 7.
        mGame.NoteAction({"pref", "int", words[2], std::to_string(value)});
        return std::nullopt;
    }
    if (words.size() >= 3 && words[1] == "string") {
        // Taken from the raw line because splitting into words would lose runs of blanks. With no
        // text after the key, the key is set to an empty string.
        const std::string text = RestOfLine(line, 3);
        engine::PlayerPrefs::SetString(words[2], text);
        mGame.NoteAction({"pref", "string", words[2], text});
        return std::nullopt;
    }
    if (words.size() == 3 && words[1] == "delete") {
        engine::PlayerPrefs::DeleteKey(words[2]);
        mGame.NoteAction({"pref", "delete", words[2]});
        return std::nullopt;
    }
    return Usage("pref int KEY VALUE | pref string KEY TEXT... | pref delete KEY");
}

std::optional<std::string> ScenarioDriver::Load(const std::vector<std::string>& words) {
    int index = 0;
    if (words.size() != 2 || !ParseNumber(words[1], index)) {
        return Usage("load N");
    }
    if (!mGame.runtime().HasScene(index)) {
        return "load: there is no scene " + words[1];
    }
    mGame.runtime().LoadScene(index);
    // Noted before Advance plays a frame, since the recorder stamps an action with the frames
    // finished so far; noted afterwards, the load would be replayed one frame late.
    mGame.NoteAction({"load", std::to_string(index)});
    return Advance(1);
}

std::optional<std::string> ScenarioDriver::Until(const std::vector<std::string>& words) {
    float seconds = 0.0f;
    if (words.size() != 3 || !ParseFloat(words[2], seconds) || seconds < 0.0f ||
        static_cast<double>(seconds) * 60.0 > kMostFramesPerLine) {
        return Usage("until FIELD[,FIELD...] SECONDS (0 to 86400)");
    }
    std::vector<std::string> fields;
    std::istringstream list(words[1]);
    for (std::string field; std::getline(list, field, ',');) {
        // "a,,b" holds an empty field and is refused.
        if (field.empty()) {
            return Usage("until FIELD[,FIELD...] SECONDS (0 to 86400)");
        }
        fields.push_back(field);
    }
    const auto reached = [&] {
        // Looked up again at each test, so no pointer is kept across frames in which the scene may
        // change. Without a manager the condition counts as not met.
        const engine::GameObject* manager = mGame.runtime().scene.FindWithTag("manager");
        if (!manager) {
            return false;
        }
        for (const std::string& field : fields) {
            bool value = false;
            // One true field is enough. A name that is not found counts as false, so a misspelt
            // field waits out the whole time.
            if (FindBoolField(*manager, field, value) && value) {
                return true;
            }
        }
        return false;
    };
    const int frames = static_cast<int>(std::lround(seconds * 60.0f));
    // Tested before each frame, so a condition that already holds plays no frame at all.
    for (int i = 0; i < frames && !mQuit && !reached(); ++i) {
        if (auto error = Advance(1)) {
            return error;
        }
        // Advance plays nothing once a quit is requested or a signal has come, so without this the
        // loop would only spin through its remaining rounds.
        if (mGame.runtime().quitRequested() || StopSignal() != 0) {
            break;
        }
    }
    // Running out of time is no error. A script that needs to know which happened can follow with
    // a state command.
    return std::nullopt;
}

std::optional<std::string> ScenarioDriver::Advance(int frames) {
    // In a headless run a quit asked for by the game ends the frames but not the script: mQuit
    // stays false, and a later state line is still answered.
    for (int i = 0; i < frames && !mGame.runtime().quitRequested() && StopSignal() == 0; ++i) {
        if (!mWindow) {
            mGame.Frame(Game::kHeadlessFrameSeconds);
        } else if (!mWindow->Step(Game::kHeadlessFrameSeconds)) {
            // Ends the script too, as no later command could play a frame.
            mQuit = true; // the window was closed
            break;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ScenarioDriver::Press(const std::vector<std::string>& words,
                                                 const std::string& line) {
    if (words.size() < 2) {
        return Usage("press NAME");
    }
    // The whole rest of the line is the name, so buttons with blanks in their names can be
    // pressed.
    const std::string name = RestOfLine(line, 1);
    std::string detail;
    switch (mGame.runtime().Get<engine::UiSystem>().PressButton(name, &detail)) {
    case engine::PressResult::Clicked:
        // Only a press that clicked is noted, as the replay treats a press it cannot do as a
        // difference.
        mGame.NoteAction({"press", name});
        return std::nullopt;
    case engine::PressResult::NotFound:
        return "press: no button named \"" + name + "\"";
    case engine::PressResult::Inactive:
        return "press: button \"" + name + "\" is not active";
    case engine::PressResult::NotInteractable:
        return "press: button \"" + name + "\" is not interactable";
    case engine::PressResult::Covered:
        return "press: button \"" + name + "\" cannot be clicked: " + detail;
    }
    return "press: button \"" + name + "\" cannot be clicked";
}

std::optional<std::string> ScenarioDriver::Stick(const std::vector<std::string>& words) {
    float h = 0.0f;
    float v = 0.0f;
    // Each axis is checked on its own, so the diagonal 1 1 is accepted although it is longer than
    // 1.
    if (words.size() != 3 || !ParseFloat(words[1], h) || !ParseFloat(words[2], v) || std::abs(h) > 1.0f ||
        std::abs(v) > 1.0f) {
        return Usage("stick H V (each -1..1)");
    }
    // Not noted as an action: the recorder reads the scripted stick from the input before each
    // frame and writes its changes.
    mGame.runtime().input.SetScriptedStick({h, v});
    return std::nullopt;
}

std::optional<std::string> ScenarioDriver::Shot(const std::vector<std::string>& words,
                                                const std::string& line) {
    if (words.size() < 2) {
        return Usage("shot FILE");
    }
    if (!mWindow) {
        return "shot: a headless run draws nothing; play the script without --headless";
    }
    std::string error;
    // The file name is the rest of the line and may contain blanks.
    if (!mWindow->SaveScreenshot(RestOfLine(line, 1), error)) {
        return "shot: " + error;
    }
    return std::nullopt;
}

// Resolves a target for both the place command and the replay, so a change to these rules also
// changes what existing recordings refer to. Returns null when nothing matches.
engine::GameObject* FindScenarioTarget(engine::Scene& scene, const std::string& target) {
    if (target == "player") {
        return scene.FindWithTag("player");
    }
    // A lone "#" has no tag after it and falls through to the search by object name.
    if (target.size() > 1 && target[0] == '#') {
        return scene.FindWithTag(target.substr(1));
    }
    if (target.rfind("bot:", 0) == 0) {
        int64_t slot = 0;
        // A malformed slot such as "bot:x" finds nothing; it is not tried as an object name.
        if (!ParseNumber(target.substr(4), slot)) {
            return nullptr;
        }
        engine::GameObject* found = nullptr;
        scene.ForEachObject([&](engine::GameObject& object) {
            int64_t objectSlot = -1;
            // The walk visits the remaining objects even after a match, so testing found keeps the
            // first one.
            if (!found && object.tag == "bot0" && object.isLive() &&
                FindIntField(object, "BotID", objectSlot) && objectSlot == slot) {
                found = &object;
            }
        });
        return found;
    }
    return scene.Find(target);
}

std::optional<std::string> ScenarioDriver::Place(const std::vector<std::string>& words) {
    // The target is everything before the three numbers, so object names with blanks work too.
    glm::vec3 position;
    const size_t n = words.size();
    // The count is tested first; with fewer than five words n - 3 would reach the target or the
    // command, or wrap around.
    if (n < 5 || !ParseFloat(words[n - 3], position.x) || !ParseFloat(words[n - 2], position.y) ||
        !ParseFloat(words[n - 1], position.z)) {
        return Usage("place TARGET X Y Z");
    }
    std::string name = words[1];
    // For "place Big Crate 1 2 3", n is 6: the name starts as "Big", i = 2 adds "Crate", and i = 3
    // stops. Several blanks between words become one.
    for (size_t i = 2; i + 3 < n; ++i) {
        name += " " + words[i];
    }
    engine::GameObject* target = FindScenarioTarget(mGame.runtime().scene, name);
    if (!target) {
        return "place: no object \"" + name + "\"";
    }
    target->transform().SetPosition(position);
    // The joined name goes in as one word, so the coordinates stay at positions 2 to 4 where the
    // replay reads them. Number writes them so that they read back to the same bits.
    mGame.NoteAction({"place", name, recording::Number(position.x), recording::Number(position.y),
                      recording::Number(position.z)});
    return std::nullopt;
}
