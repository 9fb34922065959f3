// engine/log.h: the engine log: plain diagnostic lines to stderr, also handed to any listeners.
//
// Game code writes with Log::Write(...) (the engine log the game's diagnostics go to). The scenario
// driver adds a listener to collect the lines it reports in `state`. Lines are written whole; a listener
// must not write to the log itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    using Listener = std::function<void(std::string_view line)>;

    static void Write(std::string_view line);
    // Joins the pieces without separators, as the game's diagnostics are written ("initialKill : " + n).
    template <class... Pieces>
    static void Line(const Pieces&... pieces) {
        std::string text;
        (Append(text, pieces), ...);
        Write(text);
    }

    // Returns an id for RemoveListener.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    // Silences stderr (tests that drive thousands of frames); listeners still receive every line.
    static void SetEchoToStderr(bool echo);

private:
    static void Append(std::string& text, std::string_view piece) { text += piece; }
    static void Append(std::string& text, const char* piece) { text += piece; }
    static void Append(std::string& text, const std::string& piece) { text += piece; }
    static void Append(std::string& text, char piece) { text += piece; }
    static void Append(std::string& text, bool piece) { text += piece ? "True" : "False"; }
    static void Append(std::string& text, int piece) { text += std::to_string(piece); }
    static void Append(std::string& text, long piece) { text += std::to_string(piece); }
    static void Append(std::string& text, long long piece) { text += std::to_string(piece); }
    static void Append(std::string& text, unsigned piece) { text += std::to_string(piece); }
    static void Append(std::string& text, unsigned long piece) { text += std::to_string(piece); }
    static void Append(std::string& text, unsigned long long piece) { text += std::to_string(piece); }
    static void Append(std::string& text, float piece) { AppendNumber(text, piece); }
    static void Append(std::string& text, double piece) { AppendNumber(text, piece); }
    static void AppendNumber(std::string& text, double value);
};

} // namespace engine
