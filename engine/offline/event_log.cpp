// engine/offline/event_log.cpp: the JSON-lines event file and its providers.
#include "engine/offline/event_log.h"

#include "engine/log.h"
#include "engine/offline/wall_clock.h"
#include "engine/offline/worker.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine::offline {

// --------------------------------------------------------------------------------------- EventLogFile

EventLogFile::EventLogFile(EventLogSettings settings)
    : mSettings(std::move(settings)) {
    // Rotate moves the current file to FILE.1, so at least one old file has to be allowed.
    mSettings.keptFiles = std::max(mSettings.keptFiles, 1);
}

// The number goes after the whole name, extension included: events.log with n = 2 gives
// events.log.2.
std::filesystem::path EventLogFile::RotatedName(const std::filesystem::path& file, int n) {
    std::filesystem::path rotated = file;
    rotated += "." + std::to_string(n);
    return rotated;
}

std::string EventLogFile::Open() {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(mSettings.file, error);
    // A missing file makes file_size fail, and the count then starts at 0. The bytes of an
    // existing file count towards the rotation limit.
    mSize = error ? 0 : size;
    mOut.open(mSettings.file, std::ios::binary | std::ios::app);
    if (!mOut) {
        return "cannot open " + mSettings.file.string() + ": " + std::strerror(errno);
    }
    return {};
}

std::string EventLogFile::Rotate() {
    // Open cannot open a stream that is still open, and Windows may refuse to rename a file in
    // use.
    mOut.close();
    std::error_code error;
    std::filesystem::remove(RotatedName(mSettings.file, mSettings.keptFiles), error);
    // Runs from the highest number down, so that each rename lands on a name already vacated. With
    // keptFiles = 3, .3 has been removed, .2 becomes .3, then .1 becomes .2.
    for (int n = mSettings.keptFiles - 1; n >= 1; --n) {
        const auto from = RotatedName(mSettings.file, n);
        if (std::filesystem::exists(from, error)) {
            std::filesystem::rename(from, RotatedName(mSettings.file, n + 1), error);
        }
    }
    // This call overwrites error, so only its own failure is reported. The stream then stays
    // closed, and the next Append begins with Open.
    std::filesystem::rename(mSettings.file, RotatedName(mSettings.file, 1), error);
    if (error) {
        return "cannot rotate " + mSettings.file.string() + ": " + error.message();
    }
    return Open();
}

std::string EventLogFile::Append(std::string_view line) {
    std::string problem;
    if (!mOut.is_open()) {
        problem = Open();
    }
    // The extra 1 is the newline. With a limit of 100 and 90 bytes written, a line of 9 still fits
    // and a line of 10 rotates. An empty file is not rotated, so a line longer than the limit
    // still gets written.
    if (problem.empty() && mSize > 0 && mSize + line.size() + 1 > mSettings.rotateBytes) {
        problem = Rotate();
    }
    if (problem.empty()) {
        mOut.write(line.data(), static_cast<std::streamsize>(line.size()));
        mOut.put('\n');
        // Pushes the line out of the stream's buffer now, so that a failed write shows in the
        // check that follows.
        mOut.flush();
        if (mOut) {
            mSize += line.size() + 1;
        } else {
            problem = "cannot write " + mSettings.file.string() + ": " + std::strerror(errno);
            // Closing makes the next Append open the file again and measure its size afresh,
            // whatever part of the line got through.
            mOut.close();
        }
    }
    if (!problem.empty()) {
        const bool first = !mFailing;
        mFailing = true;
        return first ? problem + " (events are lost until it works again)" : std::string();
    }
    if (mFailing) {
        mFailing = false;
        return "writing " + mSettings.file.string() + " again";
    }
    return {};
}

// ------------------------------------------------------------------------------------------ EventSink

EventSink::EventSink(std::shared_ptr<Worker> worker, EventLogSettings settings)
    : mWorker(std::move(worker))
    , mSession(NewSessionId()) {
    if (!settings.file.empty()) {
        mFile = std::make_shared<EventLogFile>(std::move(settings));
    }
}

void EventSink::Write(std::string_view source, std::string_view event, const ServiceProvider& provider,
                      const EventParams& params) {
    if (provider.mode() == ServiceMode::Unavailable) {
        if (mToldUnavailable.insert(std::string(source)).second) {
            Log::Line(source, ": not available; events are dropped");
        }
        return;
    }
    if (provider.mode() == ServiceMode::Failing) {
        Log::Line(source, ": could not send \"", event, "\" (the service failed)");
        return;
    }
    if (!mFile) {
        // exchange sets the flag and returns its old value, so the message appears once per sink.
        if (!std::exchange(mToldNotKept, true)) {
            Log::Line(source, ": no data directory; events are not kept");
        }
        return;
    }
    // ordered_json writes keys in the order they are added; plain json would sort them by name.
    nlohmann::ordered_json line;
    line["event"] = event;
    line["source"] = source;
    line["time"] = UtcTimestamp(std::chrono::system_clock::now(), true);
    line["session"] = mSession;
    if (!params.empty()) {
        nlohmann::ordered_json& fields = line["params"];
        for (const auto& [name, value] : params) {
            std::visit([&fields, &name = name](const auto& v) { fields[name] = v; }, value);
        }
    }
    // Invalid UTF-8 in a name is replaced rather than thrown on: the frame loop never sees an exception.
    mWorker->Run([file = mFile, worker = mWorker.get(),
                  text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)] {
        // The job's own shared pointer keeps the file alive even if the sink is destroyed first.
        if (std::string problem = file->Append(text); !problem.empty()) {
            worker->Report("events: " + problem);
        }
    });
}

// Waits first, so that the queued lines have been tried, and their problems reported, before Pump
// runs.
void EventSink::Flush() {
    mWorker->WaitIdle();
    mWorker->Pump();
}

void EventSink::Pump() {
    mWorker->Pump();
}

// ------------------------------------------------------------------------------------ OfflineAppEvents

void OfflineAppEvents::Initialize(std::function<void()> onInitialized) {
    if (mode() == ServiceMode::Unavailable) {
        Log::Write("app events: not available; not initialised");
        return;
    }
    if (mode() == ServiceMode::Failing) {
        Log::Write("app events: initialisation failed");
        return;
    }
    // An empty callback is queued too: it is a non-empty mPending that makes Pump set
    // mInitialized.
    mPending.push_back(std::move(onInitialized));
}

void OfflineAppEvents::ActivateApp() {
    if (!mInitialized) {
        Log::Write("app events: activation dropped: not initialised");
        return;
    }
    mSink->Write("appEvents", "activate_app", *this);
}

void OfflineAppEvents::Pump() {
    mSink->Pump();
    if (mPending.empty()) {
        return;
    }
    // The mode may have changed since Initialize, so it is tested again; the waiting callbacks are
    // then dropped without being called.
    if (!working()) {
        mPending.clear();
        Log::Write("app events: initialisation failed");
        return;
    }
    // Set before the callbacks run, so that one of them can already call ActivateApp.
    mInitialized = true;
    std::vector<std::function<void()>> done;
    // A callback may call Initialize again. That adds to the emptied mPending, to be served by the
    // next Pump, and leaves the list being walked alone.
    done.swap(mPending);
    for (const auto& callback : done) {
        if (callback) {
            callback();
        }
    }
}

} // namespace engine::offline
