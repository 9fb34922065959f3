// fuzz/remote_config_fuzz.cpp: remote-config.json. A text with problems overrides nothing; a clean one
// gives named parameters; and whatever the file holds, every parameter answers in its default's type
// (offline_remote_config.h: an override of another type is not used).
#include "engine/log.h"
#include "engine/offline/offline_remote_config.h"

#include "support.h"

#include <functional>

namespace {

using engine::RemoteDefaults;
using engine::RemoteValue;

// A default for one parameter the file names: its type picked from the name, so that some overrides fit
// and some do not.
RemoteValue DefaultFor(const std::string& key) {
    // The type depends on the name alone, so within a run a key gets the same default each time it
    // is asked for. A hash of 6 gives 6 % 4 = 2 and so the default 2.5.
    switch (std::hash<std::string>{}(key) % 4) {
    case 0:
        return RemoteValue(true);
    case 1:
        return RemoteValue(int64_t{3});
    case 2:
        return RemoteValue(2.5);
    default:
        return RemoteValue(std::string("default"));
    }
}

// Compares which alternative the two variants hold and not their contents: 3 and 7 match, 3 and
// 3.0 do not.
bool Answers(const RemoteValue& value, const RemoteValue& byDefault) {
    return value.index() == byDefault.index();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The map starts with an entry so that a parse which clears or partly fills it before
    // reporting a problem differs from the copy below.
    RemoteDefaults values = {{"earlier", RemoteValue(int64_t{1})}};
    const RemoteDefaults before = values;
    const std::vector<std::string> problems = engine::offline::OfflineRemoteConfig::Parse(text, values);
    fuzz::CheckMessages(problems, "", "remote-config.json problems");
    if (!problems.empty()) {
        FUZZ_REQUIRE(values == before, "a text with problems overrode: " + problems.front());
        return 0;
    }
    for (const auto& [key, value] : values) {
        FUZZ_REQUIRE(!key.empty(), "a parameter without a name was taken");
    }

    // The same text now goes through a file and the config object, whose answers are held against
    // the map parsed above.
    const std::filesystem::path folder = fuzz::FreshFolder("remote-config");
    const std::filesystem::path file = folder / "remote-config.json";
    fuzz::WriteFile(file, text);
    engine::offline::OfflineRemoteConfig config(file);
    RemoteDefaults defaults = {{"unnamed", RemoteValue(std::string("x"))}};
    for (const auto& [key, value] : values) {
        defaults[key] = DefaultFor(key);
        // The size is tested after the insertion, so the loop stops once 65 defaults are held,
        // "unnamed" included; later parameters get none.
        if (defaults.size() > 64) {
            break;
        }
    }
    config.SetDefaults(defaults);
    for (const auto& [key, byDefault] : defaults) {
        const std::optional<RemoteValue> answer = config.GetValue(key);
        // Must come before the checks below, which dereference the optional.
        FUZZ_REQUIRE(answer.has_value(), "no answer for a parameter with a default: " + key);
        FUZZ_REQUIRE(Answers(*answer, byDefault),
                     "parameter " + key + " answers in another type than its default");
        const auto overridden = values.find(key);
        // Four outcomes. With a default of 2.5, no override answers 2.5, an override of 4.5
        // answers 4.5, a whole 7 answers 7.0, and a string leaves 2.5.
        if (overridden == values.end()) {
            FUZZ_REQUIRE(*answer == byDefault, "parameter " + key + " changed without an override");
        } else if (overridden->second.index() == byDefault.index()) {
            FUZZ_REQUIRE(*answer == overridden->second, "parameter " + key + " lost its fitting override");
        } else if (std::holds_alternative<int64_t>(overridden->second) &&
                   std::holds_alternative<double>(byDefault)) {
            // A whole number serves a fractional parameter.
            FUZZ_REQUIRE(*answer == RemoteValue(static_cast<double>(std::get<int64_t>(overridden->second))),
                         "parameter " + key + " lost its whole-number override");
        } else {
            // Widening goes one way: an override of 7.5 against the default 3 still answers 3.
            FUZZ_REQUIRE(*answer == byDefault, "parameter " + key + " took an override of another type");
        }
    }
    // The control character makes it unlikely that an input names this key, which could give it a
    // default in the loop above.
    FUZZ_REQUIRE(!config.GetValue("no such parameter \x01").has_value(),
                 "an answer for a parameter without a default");
    return 0;
}
