// engine/offline/wall_clock.h: calendar times for what the offline providers write (UTC, ISO 8601) and show
// (local time), and the id of one run of the program.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace engine::offline {

// "2025-03-01T17:04:05Z", or with milliseconds "2025-03-01T17:04:05.123Z".
std::string UtcTimestamp(std::chrono::system_clock::time_point when, bool milliseconds);
// A UTC timestamp as above shown in local time, "2025-03-01 18:04"; "" if it does not parse.
std::string LocalMinute(std::string_view utcTimestamp);
// 16 lowercase hex digits, different for every run (from the clocks and the process id, not the game's
// seeded random source, which repeats by design).
std::string NewSessionId();

} // namespace engine::offline
