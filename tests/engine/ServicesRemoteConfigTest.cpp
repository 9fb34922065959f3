// tests/engine/ServicesRemoteConfigTest.cpp: remote configuration offline: registered defaults, the override
// file (valid, broken, of the wrong types) and the modes that fall back to the defaults.
#include "engine/offline/offline_remote_config.h"
#include "engine/offline/offline_services.h"

#include "services/ServiceTestKit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::RemoteDefaults;
using engine::ServiceMode;
using engine::offline::OfflineRemoteConfig;

// Exercises the offline remote config by building one, registering these four defaults, one per
// value type, and reading them back through typed getters. Some tests first write an override file
// to a temporary directory, so a read can come from the file or fall back to the default. The file
// values used in the tests differ from these defaults, which lets a single read show which source
// answered. Log captures check that a rejected file or entry is also reported.
const RemoteDefaults kDefaults = {{"notification_message", std::string("come back")},
                                  {"notification_days", int64_t{2}},
                                  {"ratio", 0.5},
                                  {"enabled", false}};

TEST(OfflineRemoteConfig, AnswersTheRegisteredDefaultsAndNothingElse) {
    OfflineRemoteConfig config("");
    config.SetDefaults(kDefaults);
    EXPECT_EQ(config.GetString("notification_message"), "come back");
    EXPECT_EQ(config.GetInt("notification_days"), 2);
    EXPECT_DOUBLE_EQ(config.GetDouble("ratio"), 0.5);
    // The stored default is the integer 2, so an integer widens to 2.0 when read as a double.
    // GetString does no such conversion and gives an empty string for the same name.
    EXPECT_DOUBLE_EQ(config.GetDouble("notification_days"), 2.0);
    EXPECT_FALSE(config.GetBool("enabled"));
    EXPECT_FALSE(config.GetValue("unknown").has_value());
    EXPECT_EQ(config.GetString("notification_days"), "") << "a value of another type reads empty";
    config.SetDefaults({{"notification_days", int64_t{3}}});
    EXPECT_EQ(config.GetInt("notification_days"), 3) << "a later registration replaces";
    EXPECT_EQ(config.GetString("notification_message"), "come back") << "and keeps the others";
}

TEST(OfflineRemoteConfig, AValidOverrideFileWinsOverTheDefaults) {
    test::TempDir dir;
    test::WriteFile(dir / "remote-config.json",
                    R"({"notification_days": 5, "notification_message": "hello", "ratio": 1, "enabled": true,
                        "campaign_only": "kept for later"})");
    OfflineRemoteConfig config(dir / "remote-config.json");
    config.SetDefaults(kDefaults);
    EXPECT_EQ(config.GetInt("notification_days"), 5);
    EXPECT_EQ(config.GetString("notification_message"), "hello");
    EXPECT_DOUBLE_EQ(config.GetDouble("ratio"), 1.0) << "a whole number serves a fractional default";
    EXPECT_TRUE(config.GetBool("enabled"));
    EXPECT_FALSE(config.GetValue("campaign_only").has_value())
        << "only parameters with a default are answered";

    // The mode is switched on a config that has already answered 5 from its file, so the drop to 2
    // comes from the mode alone.
    for (const ServiceMode mode : {ServiceMode::Unavailable, ServiceMode::Failing}) {
        config.SetMode(mode);
        EXPECT_EQ(config.GetInt("notification_days"), 2) << engine::ServiceModeName(mode);
    }
}

TEST(OfflineRemoteConfig, ABadFileIsLoggedWithFileFieldAndProblemAndIgnoredWhole) {
    struct Case {
        const char* text;
        const char* field; // what the log line names after the file
    };
    // The third case puts a good 5 beside an object value, so reading 2 proves that one bad entry
    // discards the whole file. The last number is 2^64 - 1, above the int64_t maximum of 2^63 - 1,
    // and must be refused rather than wrapped to -1.
    for (const Case c :
         {Case{R"({"notification_days": 5, )", "(file): not valid JSON"},
          Case{R"([1, 2])", "(file): must be an object"},
          Case{R"({"notification_days": 5, "notification_message": {"text": "x"}})",
               "notification_message: must be a string, a number or true/false, got an object"},
          Case{R"({"notification_days": null})", "notification_days: must be"},
          Case{R"({"notification_days": 18446744073709551615})", "notification_days: must fit"}}) {
        SCOPED_TRACE(c.text);
        test::TempDir dir;
        const auto file = dir / "remote-config.json";
        test::WriteFile(file, c.text);
        // The capture starts before the config exists, so a message logged by the constructor is
        // counted as well as one logged by SetDefaults.
        test::LogCapture log;
        OfflineRemoteConfig config(file);
        config.SetDefaults(kDefaults);
        EXPECT_EQ(config.GetInt("notification_days"), 2)
            << "the good parts of a bad file are not used either";
        // Exactly one match is required, which also catches the same problem being reported twice.
        EXPECT_EQ(log.With(file.string() + ": " + c.field).size(), 1u);
        EXPECT_EQ(log.With("ignored").size(), 1u);
    }
}

TEST(OfflineRemoteConfig, AnOverrideOfAnotherTypeThanItsDefaultIsLoggedAndNotUsed) {
    test::TempDir dir;
    // This file is well formed and holds only plain values, so entries are judged one by one
    // against their defaults: 0.75 is used although its two neighbours are refused. The number 1
    // does not count as true.
    test::WriteFile(dir / "remote-config.json",
                    R"({"notification_days": "five", "ratio": 0.75, "enabled": 1})");
    test::LogCapture log;
    OfflineRemoteConfig config(dir / "remote-config.json");
    config.SetDefaults(kDefaults);
    EXPECT_EQ(config.GetInt("notification_days"), 2);
    EXPECT_FALSE(config.GetBool("enabled"));
    EXPECT_DOUBLE_EQ(config.GetDouble("ratio"), 0.75);
    EXPECT_EQ(
        log.With("remote-config.json: notification_days: must be an integer like its default, got a string")
            .size(),
        1u);
    EXPECT_EQ(log.With("remote-config.json: enabled: must be true/false").size(), 1u);
}

TEST(OfflineRemoteConfig, TheInstalledProviderReadsTheFileInTheDataDirectory) {
    test::TempDir dir;
    // The file is in place before the provider is installed, so the test does not depend on
    // whether it is read at installation or at SetDefaults. Reading 9 instead of 2 shows that the
    // provider looked in dataDir under kRemoteConfigFileName.
    test::WriteFile(dir / engine::offline::kRemoteConfigFileName, R"({"notification_days": 9})");
    test::TestRuntime test;
    engine::offline::OfflineSettings settings;
    settings.dataDir = dir.path();
    engine::Services& services = test::InstallOffline(test.runtime, settings);
    services.remoteConfig().SetDefaults(kDefaults);
    EXPECT_EQ(services.remoteConfig().GetInt("notification_days"), 9);
}

} // namespace
