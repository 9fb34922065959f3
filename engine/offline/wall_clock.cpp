// engine/offline/wall_clock.cpp: timestamps and run ids.
#include "engine/offline/wall_clock.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace engine::offline {

namespace {

// Every step here can be undone (an addition, xors with a shifted copy, multiplications by odd
// numbers), so two different inputs never give the same result, while a small difference in the
// input spreads over all 64 bits.
uint64_t Mix(uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

} // namespace

std::string_view UtcTimestamp(std::chrono::system_clock::time_point when, bool milliseconds,
                              TimestampBuffer& out) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // A four-digit year gives 19 characters, which leaves 13 of the buffer's 32 for the fraction,
    // the Z and the terminator.
    size_t length = std::strftime(out.data(), out.size(), "%Y-%m-%dT%H:%M:%S", &utc);
    if (milliseconds) {
        const auto sinceSecond = when - std::chrono::system_clock::from_time_t(seconds);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count();
        const int written = std::snprintf(out.data() + length, out.size() - length, ".%03d",
                                          static_cast<int>(ms < 0 ? 0 : ms % 1000));
        length += written > 0 ? static_cast<size_t>(written) : 0;
    }
    // Needs room for both the Z and the terminator: with milliseconds the length is 23, so the Z
    // goes to index 23, the terminator to 24, and the view covers 24 characters.
    if (length + 1 < out.size()) {
        out[length++] = 'Z';
        out[length] = '\0';
    }
    return std::string_view(out.data(), length);
}

std::string UtcTimestamp(std::chrono::system_clock::time_point when, bool milliseconds) {
    TimestampBuffer buffer;
    return std::string(UtcTimestamp(when, milliseconds, buffer));
}

std::string LocalMinute(std::string_view utcTimestamp) {
    std::tm utc{};
    // sscanf needs a terminated string, which a view does not promise.
    const std::string text(utcTimestamp);
    // Parsing stops after the seconds, so a fraction and the Z are ignored, and the time is taken
    // as UTC whatever follows.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &utc.tm_year, &utc.tm_mon, &utc.tm_mday,
                    &utc.tm_hour, &utc.tm_min, &utc.tm_sec) != 6) {
        return {};
    }
    // std::tm counts years from 1900 and months from 0: 2025-03 is stored as 125 and 2.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    const std::time_t seconds = timegm(&utc);
    // -1 is also the valid second 1969-12-31T23:59:59, so that one moment gives an empty string
    // too.
    if (seconds == static_cast<std::time_t>(-1)) {
        return {};
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
    return buffer;
}

std::string NewSessionId() {
    const auto wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const auto steady = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The steady clock and process id are mixed before the wall clock joins them, so two clocks
    // advancing together cannot simply cancel out in the xor.
    const uint64_t id = Mix(wall ^ Mix(steady ^ (static_cast<uint64_t>(getpid()) << 32)));
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(id));
    return buffer;
}

} // namespace engine::offline
