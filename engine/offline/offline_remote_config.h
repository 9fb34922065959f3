// engine/offline/offline_remote_config.h: remote configuration offline: the registered defaults, overridden
// by an optional JSON file read once at construction.
//
// The file is one object of parameters: {"name": value, ...}, each value a string, a number or
// true/false. A file that is not valid JSON, not an object, or holds another kind of value is logged
// (file, field, problem; every problem at once) and ignored whole. An override whose type differs from its
// parameter's default (a string for an integer, a fraction for an integer) is logged when the default is
// registered and not used. Unavailable and Failing answer the defaults only.
#pragma once

#include "engine/services.h"

#include <filesystem>
#include <string>
#include <vector>

namespace engine::offline {

class OfflineRemoteConfig final : public RemoteConfig {
public:
    // An empty `overrideFile`, or one that does not exist, overrides nothing.
    explicit OfflineRemoteConfig(const std::filesystem::path& overrideFile);

    void SetDefaults(const RemoteDefaults& defaults) override;
    std::optional<RemoteValue> GetValue(std::string_view key) const override;

    // The problems found in a file's text ("field: problem"), filling `values` only when there are none.
    static std::vector<std::string> Parse(std::string_view text, RemoteDefaults& values);

protected:
    void ModeChanged(ServiceMode previous) override;

private:
    std::string mFileName;
    RemoteDefaults mDefaults;
    RemoteDefaults mOverrides;
};

} // namespace engine::offline
