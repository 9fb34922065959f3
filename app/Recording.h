// app/Recording.h: a recorded run as a small text file: what the game received, frame by frame.
//
// A recording holds the seed, the build that made it, the first scene, the saved progress the run began
// with, and then one line per thing that reached the game, each starting with the number of frames played
// before it (events at F happen before frame F+1 runs; a check at F is taken after F frames):
//
//   spritzel-recording 1
//   build de42422 GNU-12.2.0 Release
//   seed 42
//   scene 0
//   pref int levelClassic 3               (every saved value at the start; `pref string KEY TEXT` too)
//   services clip 5                       the service settings that change play, where they differ from
//   services reward SecondChance          the defaults: the rewarded clip's length and reward, and each
//   services switch ads unavailable       service's switch (never the keys and ids: recordings are sent
//                                         with bug reports)
//   frames
//   0 dt 0.016666668                      the frame time from here on
//   0 size 540 960                        the screen's size in pixels
//   0 pause 1                             the application paused (1) or resumed (0)
//   0 stick 0.5 -1 | 0 stick none         the scenario driver's stick
//   0 pad 0.25 0                          a gamepad's stick (0 0: silent)
//   0 hover 10 20 | 0 hover none          where the mouse hovers
//   0 key W down | up | repeat            a key event
//   0 pointer down|move|up|cancel ID X Y  a mouse button (ID -1) or a finger
//   0 text H%C3%A9                        typed text
//   0 press NAME | place TARGET X Y Z | pref int|string|delete KEY [VALUE] | load N   scenario actions
//   60 check HASH BITS PART=H ...         the state after 60 frames: its 64-bit hash, 16 bits for each
//                                         frame since the previous check, and each named part's hash
//   90 end HASH PART=H ...                the run ended after 90 frames, in this state
//
// Words are percent-escaped (space, '%', control bytes); numbers are written so they read back to the
// same bits. A file that does not follow this form is refused with its name, line and problem.
#pragma once

#include "engine/input.h"

#include "Game.h"
#include "StateDigest.h"
#include "services/ServiceSettings.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace recording {

inline constexpr const char* kMagic = "spritzel-recording 1";
// More frames than a day at 240 per second is not a run anyone recorded.
inline constexpr int64_t kMostFrames = 240LL * 60 * 60 * 24;

// The build this program is: commit, compiler, build type.
const char* BuildId();

struct FrameTime {
    float seconds = 0.0f;
};
struct ScreenSize {
    int width = 0;
    int height = 0;
};
struct Pause {
    bool paused = false;
};
struct ScriptedStick {
    std::optional<glm::vec2> value;
};
struct PadStick {
    glm::vec2 value{0.0f};
};
struct Hover {
    std::optional<glm::vec2> position;
};
struct KeyPress {
    engine::KeyEvent event;
};
struct Pointer {
    engine::PointerEvent event;
};
struct TypedText {
    std::string utf8;
};
// A scenario action, as the words Game::NoteAction passes.
struct Action {
    std::vector<std::string> words;
};
struct Check {
    StateDigest digest;
    std::vector<uint16_t> frameBits; // one per frame since the previous check (or the start)
};

using Event = std::variant<FrameTime, ScreenSize, Pause, ScriptedStick, PadStick, Hover, KeyPress, Pointer,
                           TypedText, Action, Check>;

struct Entry {
    int64_t frame = 0;
    Event event;
};

struct Recording {
    std::string build;
    uint64_t seed = 0;
    int scene = 0;
    PrefValues prefs;
    // The defaults but for the fields that change play, which come from the recording.
    ServiceSettings services;
    std::vector<Entry> entries; // in file order, frames never decreasing
    int64_t frames = 0;         // from the end line
    StateDigest end;
};

// Reads a recording; on failure returns nullopt with `error` as "FILE:LINE: problem".
std::optional<Recording> Read(const std::filesystem::path& file, std::string& error);

// One line of the body for an entry (no newline), and the header.
std::string Line(const Entry& entry);
std::string EndLine(int64_t frames, const StateDigest& digest);
std::string Header(const std::string& build, uint64_t seed, int scene, const PrefValues& prefs,
                   const ServiceSettings& services);

// Percent-escaping of one word.
std::string Escape(std::string_view word);
bool Unescape(std::string_view word, std::string& out);
// A float in the shortest text that reads back to the same bits.
std::string Number(float value);

} // namespace recording
