// app/Recording.cpp: writing and reading the recording's text form.
#include "Recording.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <spritzel_build_id.h>
#include <sstream>

namespace recording {

namespace {

// Converts a recording between its text form and typed entries. Header, Line and EndLine write the
// text; Read takes it back line by line, handing body lines to ReadEvent, which picks a parser by
// the verb after the frame number. Both directions share the name tables, Escape and Unescape, and
// Number, so a change to one side needs the same change on the other. Parsers report failure by
// returning false with a message, and Read adds the file and line number and stops at the first
// problem.
constexpr std::array<const char*, static_cast<size_t>(engine::Key::Count)> kKeyNames = {
    "Unknown", "W",      "A",     "S",         "D",      "Up",  "Down", "Left", "Right",
    "Enter",   "Escape", "Space", "Backspace", "Delete", "Tab", "Home", "End"};

// The position in this table is the PointerEvent::Type value, in writing and in reading, so the
// order has to follow that enum.
constexpr std::array<const char*, 4> kPointerTypes = {"down", "move", "up", "cancel"};

// The longest line a recording holds: a check with a minute of frame bits at 240 per second and a lobby
// of parts stays far below it; anything longer is not a recording.
constexpr size_t kLongestLine = 1 << 20;

// Fills the text from the right, four bits at a time, and leaves leading zeros: Hex(10, 4) gives
// "000a". Bits that don't fit in `digits` are dropped.
std::string Hex(uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        text[static_cast<size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return text;
}

// Succeeds only when the number uses up the whole text, so "12x", an empty word, a leading plus
// and a value too large for T all fail.
template <class T>
bool ParseWhole(std::string_view text, T& value, int base = 10) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// The exact length is part of the check: eight digits can't exceed 32 bits, which is why ReadParts
// may narrow its hash without loss.
bool ParseHex(std::string_view text, size_t digits, uint64_t& value) {
    return text.size() == digits && ParseWhole(text, value, 16);
}

// from_chars also accepts "inf" and "nan", so the finite test is needed to keep them out of the
// game's input.
bool ParseFloat(std::string_view text, float& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// The words are views into `line` and are valid only as long as it is unchanged. Runs of spaces
// count as one separator, so an empty word can't be seen here; Escape writes "%00" for it.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) {
            break;
        }
        // The last word has no space after it; find then returns npos, which min turns into the
        // line's length.
        const size_t end = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// Starts every part with a space, so the result can be appended straight to a hash or to frame
// bits, and no parts give an empty text.
std::string PartsText(const StateDigest& digest) {
    std::string text;
    for (const StateDigest::Part& part : digest.parts) {
        text += ' ';
        text += Escape(part.name);
        text += '=';
        text += Hex(part.hash, 8);
    }
    return text;
}

// "NAME=HHHHHHHH" words into parts; false with `error` on a bad one.
bool ReadParts(const std::vector<std::string_view>& words, size_t from, StateDigest& digest,
               std::string& error) {
    for (size_t i = from; i < words.size(); ++i) {
        // Escape writes '=' in a name as "%3D", so the separator is the one plain '=' in a written
        // part.
        const size_t equals = words[i].rfind('=');
        uint64_t hash = 0;
        StateDigest::Part part;
        if (equals == std::string_view::npos || !Unescape(words[i].substr(0, equals), part.name) ||
            part.name.empty() || !ParseHex(words[i].substr(equals + 1), 8, hash)) {
            error = "a state part must read NAME=8 hex digits, got \"" + std::string(words[i]) + "\"";
            return false;
        }
        part.hash = static_cast<uint32_t>(hash);
        digest.parts.push_back(std::move(part));
    }
    return true;
}

// services clip SECONDS | services reward NAME | services switch KIND MODE
bool ReadServices(const std::vector<std::string_view>& w, ServiceSettings& services, std::string& error) {
    if (w.size() == 3 && w[1] == "clip") {
        float seconds = 0.0f;
        if (!ParseFloat(w[2], seconds) || !(seconds > 0.0f && seconds <= 600.0f)) {
            error = "services clip needs the clip's seconds (above 0, at most 600)";
            return false;
        }
        services.rewardedClipSeconds = seconds;
        return true;
    }
    if (w.size() == 3 && w[1] == "reward") {
        std::string name;
        // The length is tested after unescaping and counts bytes, so an escaped space counts as
        // one and a non-ASCII letter as several.
        if (!Unescape(w[2], name) || name.empty() || name.size() > 64) {
            error = "services reward needs the reward's name (1 to 64 characters, percent-escaped)";
            return false;
        }
        services.rewardName = name;
        return true;
    }
    if (w.size() == 4 && w[1] == "switch") {
        const std::optional<engine::ServiceKind> kind = engine::ParseServiceKind(w[2]);
        const std::optional<engine::ServiceMode> mode = engine::ParseServiceMode(w[3]);
        if (!kind || !mode) {
            error =
                "services switch needs a service (ads, gameServices, …) and working, unavailable or failing";
            return false;
        }
        // The kind's enum value is the index into the switches, as in Header. A second line for
        // the same service replaces the first.
        services.switches[static_cast<size_t>(*kind)] = *mode;
        return true;
    }
    error = "services needs clip SECONDS, reward NAME or switch SERVICE MODE";
    return false;
}

// Reads a preference change starting at word `from`: 1 in the header, 2 in the body, where the
// frame number comes first. On success `out` holds "pref", the operation, the key and, except for
// delete, the value; Read relies on these positions. `words` must have at least `from` words, or
// the unsigned count would wrap.
bool ReadPref(const std::vector<std::string_view>& words, size_t from, std::vector<std::string>& out,
              std::string& error) {
    // pref int KEY VALUE | pref string KEY TEXT | pref delete KEY
    const size_t n = words.size() - from;
    out.assign({"pref"});
    if (n == 3 && words[from] == "int") {
        int32_t value = 0;
        std::string key;
        if (!Unescape(words[from + 1], key) || !ParseWhole(words[from + 2], value)) {
            error = "pref int needs KEY and a 32-bit whole number";
            return false;
        }
        // The number is written anew from its parsed value, so "007" is kept as "7".
        out.insert(out.end(), {"int", key, std::to_string(value)});
        return true;
    }
    // With the text left out, the value is an empty string, the same as writing "%00".
    if ((n == 3 || n == 2) && words[from] == "string") {
        std::string key;
        std::string text;
        if (!Unescape(words[from + 1], key) || (n == 3 && !Unescape(words[from + 2], text))) {
            error = "pref string needs KEY and TEXT, percent-escaped";
            return false;
        }
        out.insert(out.end(), {"string", key, text});
        return true;
    }
    if (n == 2 && words[from] == "delete") {
        std::string key;
        if (!Unescape(words[from + 1], key)) {
            error = "pref delete needs KEY, percent-escaped";
            return false;
        }
        out.insert(out.end(), {"delete", key});
        return true;
    }
    error = "pref needs int KEY VALUE, string KEY TEXT or delete KEY";
    return false;
}

// One body line's event after its frame number; false with `error` on a bad line.
bool ReadEvent(const std::vector<std::string_view>& w, Event& event, std::string& error) {
    // The caller has already made sure that there are at least two words. Each branch below tests
    // the word count before it reads further ones.
    const std::string_view verb = w[1];
    const size_t n = w.size();
    float a = 0.0f;
    float b = 0.0f;
    if (verb == "dt") {
        if (n != 3 || !ParseFloat(w[2], a) || a <= 0.0f || a > 10.0f) {
            error = "dt needs the frame's seconds, above 0 and at most 10";
            return false;
        }
        event = FrameTime{a};
        return true;
    }
    if (verb == "size") {
        int width = 0;
        int height = 0;
        if (n != 4 || !ParseWhole(w[2], width) || !ParseWhole(w[3], height) || width < 1 || height < 1 ||
            width > 65536 || height > 65536) {
            error = "size needs WIDTH HEIGHT in pixels, 1 to 65536";
            return false;
        }
        event = ScreenSize{width, height};
        return true;
    }
    if (verb == "pause") {
        if (n != 3 || (w[2] != "0" && w[2] != "1")) {
            error = "pause needs 0 or 1";
            return false;
        }
        event = Pause{w[2] == "1"};
        return true;
    }
    if (verb == "stick" || verb == "pad") {
        // "none" leaves the optional value empty, which differs from a stick resting at 0 0. A pad
        // has no such form.
        if (verb == "stick" && n == 3 && w[2] == "none") {
            event = ScriptedStick{};
            return true;
        }
        if (n != 4 || !ParseFloat(w[2], a) || !ParseFloat(w[3], b) || std::abs(a) > 1.0f ||
            std::abs(b) > 1.0f) {
            error = std::string(verb) + " needs H V, each -1..1" + (verb == "stick" ? ", or none" : "");
            return false;
        }
        if (verb == "stick") {
            event = ScriptedStick{glm::vec2(a, b)};
        } else {
            event = PadStick{glm::vec2(a, b)};
        }
        return true;
    }
    if (verb == "hover") {
        if (n == 3 && w[2] == "none") {
            event = Hover{};
            return true;
        }
        if (n != 4 || !ParseFloat(w[2], a) || !ParseFloat(w[3], b)) {
            error = "hover needs X Y, or none";
            return false;
        }
        event = Hover{glm::vec2(a, b)};
        return true;
    }
    if (verb == "key") {
        // The search starts at the second name, so "Unknown" is refused. A wrong word count yields
        // end(), and the test below then stops before it reads w[3].
        const auto found = n == 4 ? std::find(kKeyNames.begin() + 1, kKeyNames.end(), w[2]) : kKeyNames.end();
        if (found == kKeyNames.end() || (w[3] != "down" && w[3] != "up" && w[3] != "repeat")) {
            error =
                "key needs a key name (W, A, S, D, Up, Down, Left, Right, Enter, Escape, Space, Backspace, "
                "Delete, Tab, Home, End) and down, up or repeat";
            return false;
        }
        engine::KeyEvent key;
        // The offset from the table's start, not from where the search began, is the Key value:
        // "W" gives 1.
        key.key = static_cast<engine::Key>(found - kKeyNames.begin());
        // A repeat is also a key held down, so both flags are set for it.
        key.down = w[3] != "up";
        key.repeat = w[3] == "repeat";
        event = KeyPress{key};
        return true;
    }
    if (verb == "pointer") {
        // As with keys, a wrong word count gives end(), which keeps the later words from being
        // read.
        const auto type =
            n == 6 ? std::find(kPointerTypes.begin(), kPointerTypes.end(), w[2]) : kPointerTypes.end();
        engine::PointerEvent pointer;
        if (type == kPointerTypes.end() || !ParseWhole(w[3], pointer.id) || !ParseFloat(w[4], a) ||
            !ParseFloat(w[5], b)) {
            error = "pointer needs down|move|up|cancel ID X Y";
            return false;
        }
        pointer.type = static_cast<engine::PointerEvent::Type>(type - kPointerTypes.begin());
        pointer.position = glm::vec2(a, b);
        event = Pointer{pointer};
        return true;
    }
    if (verb == "text") {
        // Empty text is accepted here, unlike the empty button name that "press" refuses.
        TypedText text;
        if (n != 3 || !Unescape(w[2], text.utf8)) {
            error = "text needs the typed text, percent-escaped";
            return false;
        }
        event = std::move(text);
        return true;
    }
    if (verb == "press") {
        std::string name;
        if (n != 3 || !Unescape(w[2], name) || name.empty()) {
            error = "press needs a button name, percent-escaped";
            return false;
        }
        event = Action{{"press", name}};
        return true;
    }
    if (verb == "place") {
        std::string target;
        float c = 0.0f;
        if (n != 6 || !Unescape(w[2], target) || target.empty() || !ParseFloat(w[3], a) ||
            !ParseFloat(w[4], b) || !ParseFloat(w[5], c)) {
            error = "place needs TARGET X Y Z";
            return false;
        }
        // Coordinates go through Number again, so the action's words have one spelling whatever
        // the file used: "1.50" becomes "1.5".
        event = Action{{"place", target, Number(a), Number(b), Number(c)}};
        return true;
    }
    if (verb == "pref") {
        Action action;
        if (!ReadPref(w, 2, action.words, error)) {
            return false;
        }
        event = std::move(action);
        return true;
    }
    if (verb == "load") {
        int scene = 0;
        if (n != 3 || !ParseWhole(w[2], scene) || scene < 0) {
            error = "load needs a scene number";
            return false;
        }
        event = Action{{"load", std::to_string(scene)}};
        return true;
    }
    if (verb == "check") {
        Check check;
        uint64_t hash = 0;
        // The four words are the frame number, the verb, the hash and the frame bits; state parts
        // may follow. The bits have to divide into groups of four digits.
        if (n < 4 || !ParseHex(w[2], 16, hash) || w[3].size() % 4 != 0) {
            error = "check needs a 16-digit hash, then 4 hex digits for each frame since the last check";
            return false;
        }
        check.digest.hash = hash;
        // Each group of four digits is one frame, oldest first: "0001000a" gives two frames with
        // the values 1 and 10.
        for (size_t i = 0; i < w[3].size(); i += 4) {
            uint64_t bits = 0;
            if (!ParseHex(w[3].substr(i, 4), 4, bits)) {
                error = "check's frame bits must be hex digits, got \"" + std::string(w[3]) + "\"";
                return false;
            }
            check.frameBits.push_back(static_cast<uint16_t>(bits));
        }
        if (!ReadParts(w, 4, check.digest, error)) {
            return false;
        }
        event = std::move(check);
        return true;
    }
    error = "unknown entry \"" + std::string(verb) + "\"";
    return false;
}

// Escapes word by word and joins with plain spaces, so a key "a b" is written as "a%20b" and comes
// back as one word.
std::string ActionText(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) {
            text += ' ';
        }
        text += Escape(word);
    }
    return text;
}

} // namespace

const char* BuildId() {
    return SPRITZEL_BUILD_ID;
}

// Escapes what would break a line apart: control bytes, space, DEL, '%' and '='. A space becomes
// "%20". Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable; the unsigned cast keeps
// them from comparing as negative and being taken for control bytes.
std::string Escape(std::string_view word) {
    std::string out;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '%' || c == '=') {
            out += '%';
            out += Hex(byte, 2);
        } else {
            out += c;
        }
    }
    // An empty word still takes a place on the line.
    return out.empty() ? "%00" : out;
}

// Returns false when a '%' isn't followed by two hex digits; `out` then holds the part decoded so
// far, so callers should drop it. Digits may be in either case.
bool Unescape(std::string_view word, std::string& out) {
    out.clear();
    // Must be tested before the loop, which would decode this word to a single zero byte instead
    // of an empty text.
    if (word == "%00") {
        return true;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        uint64_t byte = 0;
        if (i + 2 >= word.size() || !ParseHex(word.substr(i + 1, 2), 2, byte)) {
            return false;
        }
        out += static_cast<char>(byte);
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return true;
}

// to_chars without a precision writes the shortest text that reads back to the same float,
// whatever the locale, so a replay gets exactly the recorded value.
std::string Number(float value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// Writes the lines in the order of Read's stages: the magic line, build, seed, scene, then saved
// values and services, then "frames". Moving one of the first four makes Read refuse the file.
std::string Header(const std::string& build, uint64_t seed, int scene, const PrefValues& prefs,
                   const ServiceSettings& services) {
    std::ostringstream out;
    out << kMagic << "\nbuild " << Escape(build) << "\nseed " << seed << "\nscene " << scene << "\n";
    for (const auto& [key, value] : prefs) {
        if (const auto* number = std::get_if<int32_t>(&value)) {
            out << "pref int " << Escape(key) << " " << *number << "\n";
        } else {
            out << "pref string " << Escape(key) << " " << Escape(std::get<std::string>(value)) << "\n";
        }
    }
    // Service settings equal to the defaults are left out, and Read leaves its own in place for
    // them. Changing a default therefore changes what an existing recording means.
    const ServiceSettings defaults;
    if (services.rewardedClipSeconds != defaults.rewardedClipSeconds) {
        out << "services clip " << Number(services.rewardedClipSeconds) << "\n";
    }
    if (services.rewardName != defaults.rewardName) {
        out << "services reward " << Escape(services.rewardName) << "\n";
    }
    for (size_t kind = 0; kind < services.switches.size(); ++kind) {
        if (services.switches[kind] != defaults.switches[kind]) {
            out << "services switch " << engine::ServiceKindName(static_cast<engine::ServiceKind>(kind))
                << " " << engine::ServiceModeName(services.switches[kind]) << "\n";
        }
    }
    out << "frames\n";
    return out.str();
}

// Gives the entry's text without a line break. Each branch is chosen at compile time, because the
// event types have different members and the others wouldn't compile; the words and their order
// have to match ReadEvent.
std::string Line(const Entry& entry) {
    std::string line = std::to_string(entry.frame) + " ";
    const auto vec = [](const glm::vec2& v) { return Number(v.x) + " " + Number(v.y); };
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, FrameTime>) {
                line += "dt " + Number(e.seconds);
            } else if constexpr (std::is_same_v<T, ScreenSize>) {
                line += "size " + std::to_string(e.width) + " " + std::to_string(e.height);
            } else if constexpr (std::is_same_v<T, Pause>) {
                line += e.paused ? "pause 1" : "pause 0";
            } else if constexpr (std::is_same_v<T, ScriptedStick>) {
                line += "stick " + (e.value ? vec(*e.value) : std::string("none"));
            } else if constexpr (std::is_same_v<T, PadStick>) {
                line += "pad " + vec(e.value);
            } else if constexpr (std::is_same_v<T, Hover>) {
                line += "hover " + (e.position ? vec(*e.position) : std::string("none"));
            } else if constexpr (std::is_same_v<T, KeyPress>) {
                // Repeat is tested first: a repeated key is down as well and would otherwise be
                // written as a fresh press.
                line += std::string("key ") + kKeyNames[static_cast<size_t>(e.event.key)] +
                        (e.event.repeat ? " repeat"
                         : e.event.down ? " down"
                                        : " up");
            } else if constexpr (std::is_same_v<T, Pointer>) {
                line += std::string("pointer ") + kPointerTypes[static_cast<size_t>(e.event.type)] + " " +
                        std::to_string(e.event.id) + " " + vec(e.event.position);
            } else if constexpr (std::is_same_v<T, TypedText>) {
                line += "text " + Escape(e.utf8);
            } else if constexpr (std::is_same_v<T, Action>) {
                line += ActionText(e.words);
            } else if constexpr (std::is_same_v<T, Check>) {
                // The frame bits are written as one unbroken word, four digits a frame, which is
                // how ReadEvent cuts them up again.
                line += "check " + Hex(e.digest.hash, 16) + " ";
                for (const uint16_t bits : e.frameBits) {
                    line += Hex(bits, 4);
                }
                line += PartsText(e.digest);
            }
        },
        entry.event);
    return line;
}

// The frame count stands where other lines have their frame number, so Read checks it by the same
// rules and then takes it as the recording's length.
std::string EndLine(int64_t frames, const StateDigest& digest) {
    return std::to_string(frames) + " end " + Hex(digest.hash, 16) + PartsText(digest);
}

// Goes through the lines with a stage that moves forward only; a line that doesn't fit its stage
// ends the reading. A recording is returned only after an end line, so a caller doesn't get a
// partial one.
std::optional<Recording> Read(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open the recording";
        return std::nullopt;
    }
    Recording recording;
    int lineNumber = 0;
    // Captures the line number by reference, so the message names the line being read when it is
    // called. The nullopt it returns converts to Read's own return type.
    const auto fail = [&](const std::string& problem) {
        error = file.string() + ":" + std::to_string(lineNumber) + ": " + problem;
        return std::nullopt;
    };
    enum class Stage { Magic, Build, Seed, Scene, Prefs, Body, Ended } stage = Stage::Magic;
    int64_t lastFrame = 0;
    int64_t lastCheck = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (line.size() > kLongestLine) {
            return fail("the line is longer than a recording's lines can be");
        }
        // The file is opened in binary mode and getline removes just the '\n', so a recording
        // saved with Windows line ends needs this.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::vector<std::string_view> w = Split(line);
        if (stage == Stage::Magic) {
            // Compares the whole line, before blank lines are skipped, so even an empty line ahead
            // of it is refused.
            if (line != kMagic) {
                return fail(std::string("not a recording: the first line must read \"") + kMagic + "\"");
            }
            stage = Stage::Build;
            continue;
        }
        // Comes before the end test, so blank lines after the end line do no harm, and the stages
        // below can read w[0] freely.
        if (w.empty()) {
            continue;
        }
        if (stage == Stage::Ended) {
            return fail("nothing may follow the end line");
        }
        if (stage == Stage::Build) {
            if (w.size() != 2 || w[0] != "build" || !Unescape(w[1], recording.build)) {
                return fail("the second line must be \"build ID\"");
            }
            stage = Stage::Seed;
        } else if (stage == Stage::Seed) {
            if (w.size() != 2 || w[0] != "seed" || !ParseWhole(w[1], recording.seed)) {
                return fail("the third line must be \"seed N\" (a whole number)");
            }
            stage = Stage::Scene;
        } else if (stage == Stage::Scene) {
            if (w.size() != 2 || w[0] != "scene" || !ParseWhole(w[1], recording.scene) ||
                recording.scene < 0) {
                return fail("the fourth line must be \"scene N\"");
            }
            stage = Stage::Prefs;
        } else if (stage == Stage::Prefs) {
            if (w.size() == 1 && w[0] == "frames") {
                stage = Stage::Body;
                continue;
            }
            if (w[0] == "services") {
                std::string problem;
                if (!ReadServices(w, recording.services, problem)) {
                    return fail(problem);
                }
                continue;
            }
            std::vector<std::string> words;
            std::string problem;
            // The order matters: words[1] exists only once ReadPref has succeeded. Delete is a
            // valid change in the body but not a saved value; it leaves `problem` empty, as does a
            // foreign word, and so gets the general message.
            if (w[0] != "pref" || !ReadPref(w, 1, words, problem) || words[1] == "delete") {
                return fail(problem.empty()
                                ? "expected a saved value (pref int|string KEY VALUE) or \"frames\""
                                : problem);
            }
            // ReadPref has already checked the 32-bit range, so stol can't fail and the cast loses
            // nothing. A key given twice keeps its last value.
            if (words[1] == "int") {
                recording.prefs[words[2]] = static_cast<int32_t>(std::stol(words[3]));
            } else {
                recording.prefs[words[2]] = words[3];
            }
        } else {
            int64_t frame = 0;
            if (w.size() < 2 || !ParseWhole(w[0], frame) || frame < 0 || frame > kMostFrames) {
                return fail("a line must start with its frame number (0 to " + std::to_string(kMostFrames) +
                            ") and an entry");
            }
            // Equal numbers are allowed, since a frame can have several entries; they keep their
            // order in the file.
            if (frame < lastFrame) {
                return fail("frame " + std::to_string(frame) + " comes after frame " +
                            std::to_string(lastFrame));
            }
            lastFrame = frame;
            // Handled ahead of ReadEvent, which doesn't know this verb: the end is stored in the
            // recording itself and not among its entries.
            if (w[1] == "end") {
                uint64_t hash = 0;
                if (w.size() < 3 || !ParseHex(w[2], 16, hash)) {
                    return fail("end needs the final state's 16-digit hash");
                }
                recording.frames = frame;
                recording.end.hash = hash;
                std::string problem;
                if (!ReadParts(w, 3, recording.end, problem)) {
                    return fail(problem);
                }
                stage = Stage::Ended;
                continue;
            }
            Entry entry;
            entry.frame = frame;
            std::string problem;
            if (!ReadEvent(w, entry.event, problem)) {
                return fail(problem);
            }
            if (const auto* check = std::get_if<Check>(&entry.event)) {
                // A check has to cover each frame since the one before it, with the first counting
                // from frame 0. After a check at frame 120, one at 180 needs 60 values, which is
                // 240 hex digits.
                if (static_cast<int64_t>(check->frameBits.size()) != frame - lastCheck) {
                    return fail("the check holds bits for " + std::to_string(check->frameBits.size()) +
                                " frames, and " + std::to_string(frame - lastCheck) +
                                " frames were played since the previous check");
                }
                lastCheck = frame;
            }
            recording.entries.push_back(std::move(entry));
        }
    }
    // getline also stops on a read error. Testing this first keeps such a failure from being
    // reported as an empty or shortened file.
    if (in.bad()) {
        return fail("the file could not be read to its end");
    }
    // Still in the first stage means that no line was read, as a wrong first line has already
    // returned. The line number is 0 then, so the message is built by hand with 1.
    if (stage == Stage::Magic) {
        error = file.string() + ":1: not a recording: the file is empty";
        return std::nullopt;
    }
    if (stage != Stage::Ended) {
        return fail("the recording stops before its end line (cut short?)");
    }
    return recording;
}

} // namespace recording
