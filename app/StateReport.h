// app/StateReport.h: the game's state as one JSON object, for the scenario driver and smoke runs.
//
// Keys, in order: "scene", "frame", "time" (scaled game time), "timeScale", "prefs" (every key, typed),
// "match" (the published fields of the components on the object tagged "manager", or null),
// "player" (the object tagged "player", or null), "bots" (every object tagged "bot0", by slot), "ui",
// "pools", "log" (lines written since the previous report), "audio" ({"started": the sounds started since the
// previous report, by clip name, in order; "music": the track asked for, or null; "musicOn": whether it is
// heard}). Fighters carry "name", "tag", "active", "position", "velocity", "localScale", "mass" and
// "components" {type name: published fields}; "forward" (the facing, a unit vector) and "plate" (the
// fighter's name panel: {"name", "flag" (the country), "active", "position" [x, y] on the canvas}, or null
// without one) are added to that list. "platforms" follows "audio": the floor tiles of a platforms arena
// that are still there ({"index", "destroyTime", "warned", "falling", "y"}), [] in any other arena.
// Sections added with AddSection follow "platforms".
#pragma once

#include "engine/scene_runtime.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

// One line of JSON. A stored text that is not valid UTF-8 (a damaged name, say) shows with U+FFFD in its
// place rather than ending the program.
std::string JsonLine(const nlohmann::ordered_json& value);

class StateReport {
public:
    explicit StateReport(engine::SceneRuntime& runtime);
    ~StateReport();
    StateReport(const StateReport&) = delete;
    StateReport& operator=(const StateReport&) = delete;

    // The report; the log lines reported are taken out of the buffer.
    nlohmann::ordered_json Take();
    // Adds a key after the others, filled at each report (the autopilot's tally).
    void AddSection(std::string key, std::function<nlohmann::ordered_json()> fill);

private:
    engine::SceneRuntime& mRuntime;
    // The log lines since the last report, end to end, and where each ends: cleared, never freed, so that
    // a line logged in play reuses the room the earlier ones took.
    std::string mLogText;
    std::vector<size_t> mLogEnds;
    uint64_t mAudioCursor = 0;
    int mListener;
    std::vector<std::pair<std::string, std::function<nlohmann::ordered_json()>>> mSections;
};

// Published fields of one object's components, merged: {type name: {field: value}}.
nlohmann::ordered_json ComponentFields(const engine::GameObject& object);
// The value of an integer field a component publishes under `field`, if any component of the object does.
bool FindIntField(const engine::GameObject& object, std::string_view field, int64_t& value);
// The same for a true/false field.
bool FindBoolField(const engine::GameObject& object, std::string_view field, bool& value);
