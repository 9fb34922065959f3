// engine/offline/event_log.h: analytics, attribution and app events offline: one JSON object per line,
// appended to a file in the data directory by the background worker, so logging an event never waits
// for the disk.
//
// A line: {"event": NAME, "source": "analytics" | "attribution" | "appEvents", "time": UTC ISO 8601 with
// milliseconds, "session": the run's 16-hex-digit id}, and "params": {NAME: number or text, …} after
// them for an event logged with parameters. The event's time is taken when the game logs it.
// When a line would take the file past rotateBytes, the file becomes FILE.1 (FILE.1 becomes FILE.2, and
// so on up to keptFiles; the oldest goes) and a new FILE begins. Lines reach the file in the order logged;
// every line logged before a normal exit is written (the worker drains before it stops).
//
// Modes: Unavailable drops events (logged once); Failing drops each event with a log line. Disk
// errors are logged once until writing works again.
#pragma once

#include "engine/services.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace engine::offline {

class Worker;

struct EventLogSettings {
    std::filesystem::path file; // empty: events are not kept
    uintmax_t rotateBytes = 1024 * 1024;
    int keptFiles = 3;
};

// The file. Append runs on the worker thread only.
class EventLogFile {
public:
    explicit EventLogFile(EventLogSettings settings);

    // Appends `line` and a newline; returns a problem to log, or "" (a problem is reported once until a
    // line is written again).
    std::string Append(std::string_view line);
    // FILE.n
    static std::filesystem::path RotatedName(const std::filesystem::path& file, int n);

private:
    std::string Open();
    std::string Rotate();

    EventLogSettings mSettings;
    std::ofstream mOut;
    uintmax_t mSize = 0;
    bool mFailing = false;
};

// What the three providers share: the worker, the file and the run's id.
class EventSink {
public:
    EventSink(std::shared_ptr<Worker> worker, EventLogSettings settings);

    // Main thread: queues one line. `provider` names the provider in log lines; the line carries "params"
    // only when there are some.
    void Write(std::string_view source, std::string_view event, const ServiceProvider& provider,
               const EventParams& params = {});
    void Flush();
    void Pump();
    const std::string& session() const { return mSession; }

private:
    std::shared_ptr<Worker> mWorker;
    std::shared_ptr<EventLogFile> mFile;
    std::string mSession;
    bool mToldNotKept = false;
    std::set<std::string, std::less<>> mToldUnavailable; // sources that said so once
};

class OfflineAnalytics final : public Analytics {
public:
    explicit OfflineAnalytics(std::shared_ptr<EventSink> sink)
        : mSink(std::move(sink)) {}
    using Analytics::LogEvent;
    void LogEvent(std::string_view name, const EventParams& params) override {
        mSink->Write("analytics", name, *this, params);
    }
    void Pump() override { mSink->Pump(); }
    void Flush() override { mSink->Flush(); }

private:
    std::shared_ptr<EventSink> mSink;
};

class OfflineAttribution final : public Attribution {
public:
    explicit OfflineAttribution(std::shared_ptr<EventSink> sink)
        : mSink(std::move(sink)) {}
    using Attribution::TrackEvent;
    void TrackEvent(std::string_view token, const EventParams& params) override {
        mSink->Write("attribution", token, *this, params);
    }
    void Pump() override { mSink->Pump(); }
    void Flush() override { mSink->Flush(); }

private:
    std::shared_ptr<EventSink> mSink;
};

// Initialises at the next frame while Working (never otherwise); an activation before that is dropped
// with a log line. Activations are written as the event "activate_app".
class OfflineAppEvents final : public AppEvents {
public:
    explicit OfflineAppEvents(std::shared_ptr<EventSink> sink)
        : mSink(std::move(sink)) {}
    bool IsInitialized() const override { return mInitialized; }
    void Initialize(std::function<void()> onInitialized) override;
    void ActivateApp() override;
    void Pump() override;
    void Flush() override { Pump(); }

private:
    std::shared_ptr<EventSink> mSink;
    std::vector<std::function<void()>> mPending;
    bool mInitialized = false;
};

} // namespace engine::offline
