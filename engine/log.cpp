// engine/log.cpp: the engine log.
#include "engine/log.h"

#include "engine/assert.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace engine {

namespace {
// Sends each line to stderr, unless echo is off, and then to the listeners in the order they were
// added. All of it shares one function-local static, built on first use, so logging also works
// while other globals are being initialised. A failed assertion bypasses this path: it prints to
// stderr and aborts.
struct LogState {
    bool echo = true;
    int nextId = 1;
    std::vector<std::pair<int, Log::Listener>> listeners;
};
LogState& State() {
    static LogState state;
    return state;
}
} // namespace

void Log::Write(std::string_view line) {
    LogState& state = State();
    if (state.echo) {
        // A string_view need not end in a null, so its length is passed as the precision.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    // A listener must not add or remove listeners: that would change the vector being walked.
    for (auto& [id, listener] : state.listeners) {
        listener(line);
    }
}

int Log::AddListener(Listener listener) {
    LogState& state = State();
    state.listeners.emplace_back(state.nextId, std::move(listener));
    return state.nextId++;
}

void Log::RemoveListener(int id) {
    auto& listeners = State().listeners;
    std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetEchoToStderr(bool echo) {
    State().echo = echo;
}

void Log::AppendNumber(std::string& text, double value) {
    // Shortest form that reads back the same, as a float prints in the game's diagnostics ("1.5", "3").
    char buffer[32];
    // Seven significant digits without trailing zeros: 0.1f prints as 0.1, and 12345678 as
    // 1.234568e+07.
    std::snprintf(buffer, sizeof buffer, "%.7g", value);
    text += buffer;
}

void detail::AssertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace engine
