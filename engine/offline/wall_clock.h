// engine/offline/wall_clock.h: calendar times for what the offline providers write (UTC, ISO 8601) and show
// (local time), and the id of one run of the program.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace engine::offline {

// Room for any timestamp below, for callers that write one in play without allocating.
using TimestampBuffer = std::array<char, 32>;

// "2025-03-01T17:04:05Z", or with milliseconds "2025-03-01T17:04:05.123Z".
std::string UtcTimestamp(std::chrono::system_clock::time_point when, bool milliseconds);
// The same text written into `out`; the view is valid while `out` is.
std::string_view UtcTimestamp(std::chrono::system_clock::time_point when, bool milliseconds,
                              TimestampBuffer& out);
// A UTC timestamp as above shown in local time, "2025-03-01 18:04"; "" if it does not parse.
std::string LocalMinute(std::string_view utcTimestamp);
// 16 lowercase hex digits, different for every run (from the clocks and the process id, not the game's
// seeded random source, which repeats by design).
std::string NewSessionId();

} // namespace engine::offline
