// tests/services/ServiceTestKit.h: what the service tests share: the log lines a test caused, offline
// services with files in a temporary data directory, recording providers, and reading JSON-lines files.
#pragma once

#include "engine/log.h"
#include "engine/offline/offline_services.h"
#include "engine/services.h"

#include "support/TestRuntime.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace test {

// Every engine log line written while it lives.
class LogCapture {
public:
    LogCapture()
        : mId(engine::Log::AddListener([this](std::string_view line) { lines.emplace_back(line); })) {}
    ~LogCapture() { engine::Log::RemoveListener(mId); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Has(std::string_view line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    int Count(std::string_view line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Lines that contain `part`.
    std::vector<std::string> With(std::string_view part) const {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    std::vector<std::string> lines;

private:
    int mId;
};

// Installs offline services configured by `settings` (plus `given` providers) into the runtime.
inline engine::Services& InstallOffline(engine::SceneRuntime& runtime,
                                        const engine::offline::OfflineSettings& settings,
                                        engine::ServiceProviders given = {}) {
    engine::offline::CompleteWithOffline(given, runtime, settings, nullptr);
    auto services = std::make_unique<engine::Services>(runtime, std::move(given));
    engine::Services& installed = *services;
    runtime.Install(std::move(services));
    return installed;
}

// A URL opener that only remembers what it was given (and answers as its mode says).
class RecordingUrlOpener final : public engine::UrlOpener {
public:
    bool OpenUrl(std::string_view url) override {
        opened.emplace_back(url);
        return working();
    }
    std::vector<std::string> opened;
};

// An analytics service that only remembers the events, with their parameters.
class RecordingAnalytics final : public engine::Analytics {
public:
    void LogEvent(std::string_view name, const engine::EventParams& params) override {
        events.emplace_back(name, params);
    }
    std::vector<std::pair<std::string, engine::EventParams>> events;
};

// A vibration bridge that only remembers the calls.
class RecordingVibration final : public engine::VibrationBridge {
public:
    void Vibrate(int strength, int lengthMilliseconds) override {
        calls.emplace_back(strength, lengthMilliseconds);
    }
    std::vector<std::pair<int, int>> calls;
};

// A JSON-lines file, one parsed object per line; empty when the file is missing.
inline std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

inline void WriteFile(const std::filesystem::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace test
