// tests/engine/ServicesDeviceTest.cpp: the SDL URL opener and rumble in a headless run (no SDL started): they
// log, report failure and never launch anything; the strength mapping; the facility's providers and modes.
#include "engine/sdl/sdl_device.h"
#include "engine/services.h"

#include "services/ServiceTestKit.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using engine::ServiceKind;
using engine::ServiceMode;
using engine::sdl::SdlUrlOpener;
using engine::sdl::SdlVibration;

// The loop compares the whole list of captured lines, so an extra line fails a case as much as a
// wrong one. OpenUrl returns false in Working mode too, because a headless run has no display to
// open the link on; only the wording tells that case apart from the two switched-off modes.
TEST(SdlDevice, TheOpenerNeedsADisplayAndAWorkingModeAndLogsEitherWay) {
    struct Case {
        ServiceMode mode;
        const char* logged;
    };
    for (const Case c :
         {Case{ServiceMode::Working, "url opener: no display to open the https link on: https://x.test/a"},
          Case{ServiceMode::Unavailable,
               "url opener: not available; https link not opened: https://x.test/a"},
          Case{ServiceMode::Failing, "url opener: failed; https link not opened: https://x.test/a"}}) {
        SCOPED_TRACE(engine::ServiceModeName(c.mode));
        SdlUrlOpener opener;
        opener.SetMode(c.mode);
        // The capture starts after SetMode, so the list holds only what OpenUrl itself logs.
        test::LogCapture log;
        EXPECT_FALSE(opener.OpenUrl("https://x.test/a"));
        EXPECT_EQ(log.lines, std::vector<std::string>{c.logged});
    }
}

TEST(SdlDevice, RumbleStrengthMapsOntoTheMotorsFullRange) {
    struct Case {
        int strength;
        uint16_t force;
    };
    // The factor is 65535 / 255 = 257, so strength 50 gives 50 * 257 = 12850 and 255 reaches
    // exactly 65535. Strengths outside 1 to 255 are clamped first: 0 counts as 1 and gives 257,
    // and 400 counts as 255, which also keeps the product inside uint16_t.
    for (const Case c : {Case{1, 257}, Case{50, 12850}, Case{100, 25700}, Case{255, 65535}, Case{0, 257},
                         Case{400, 65535}}) {
        EXPECT_EQ(SdlVibration::MotorForce(c.strength), c.force) << c.strength;
    }
}

TEST(SdlDevice, EveryVibrationIsLoggedWithOrWithoutAGamepad) {
    struct Case {
        ServiceMode mode;
        int strength;
        int length;
        const char* logged;
    };
    // The logged numbers are the clamped ones, not the arguments: strength 0 and length 0 both
    // become 1, and strength 300 becomes 255 even when nothing is played.
    for (const Case c :
         {Case{ServiceMode::Working, 100, 50, "vibration: strength 100 for 50 ms: no gamepad attached"},
          Case{ServiceMode::Working, 0, 0, "vibration: strength 1 for 1 ms: no gamepad attached"},
          Case{ServiceMode::Unavailable, 300, 50,
               "vibration: strength 255 for 50 ms not played: no vibration here"},
          Case{ServiceMode::Failing, 50, 50,
               "vibration: strength 50 for 50 ms not played: the vibration failed"}}) {
        SdlVibration vibration;
        vibration.SetMode(c.mode);
        test::LogCapture log;
        vibration.Vibrate(c.strength, c.length);
        EXPECT_EQ(log.lines, std::vector<std::string>{c.logged});
    }
}

TEST(ServicesFacility, KeepsGivenProvidersFillsTheRestAndSwitchesEachKindsOwnProvider) {
    test::TestRuntime test;
    auto recording = std::make_unique<test::RecordingVibration>();
    // The reference is taken before the move, since the unique_ptr is null afterwards. The object
    // itself stays at the same address while ownership passes on, which is what lets the test
    // compare addresses below.
    test::RecordingVibration& vibration = *recording;
    engine::ServiceProviders given;
    given.vibration = std::move(recording);
    test.runtime.Install(std::make_unique<engine::Services>(test.runtime, std::move(given)));
    engine::Services& services = *test.runtime.Find<engine::Services>();
    EXPECT_EQ(&services.vibration(), &vibration);
    EXPECT_EQ(engine::Services::Current(), &services);

    // The accessors must stand in the numeric order of ServiceKind, because the loop below uses
    // one index both as the kind and as the position here. A new kind needs an entry at its own
    // place.
    const std::array<const engine::ServiceProvider*, engine::kServiceKindCount> byAccessor = {
        &services.ads(),          &services.gameServices(), &services.analytics(), &services.attribution(),
        &services.remoteConfig(), &services.appEvents(),    &services.urlOpener(), &services.vibration()};
    for (size_t i = 0; i < engine::kServiceKindCount; ++i) {
        const auto kind = static_cast<ServiceKind>(i);
        SCOPED_TRACE(engine::ServiceKindName(kind));
        EXPECT_EQ(engine::ParseServiceKind(engine::ServiceKindName(kind)), kind);
        services.SetMode(kind, ServiceMode::Failing);
        for (size_t j = 0; j < byAccessor.size(); ++j) {
            // Exactly one provider may fail in each round: with i = 2 only services.analytics() is
            // Failing and the other seven stay Working.
            EXPECT_EQ(byAccessor[j]->mode(), j == i ? ServiceMode::Failing : ServiceMode::Working) << j;
        }
        // Puts the kind back before the next round, which expects a single failing provider again.
        services.SetMode(kind, ServiceMode::Working);
    }
}

TEST(ServicesFacility, CurrentIsTheNewestLiveOne) {
    // Held by pointer so that the test can destroy this runtime itself and then check that
    // Current() becomes null.
    auto first = std::make_unique<test::TestRuntime>();
    engine::Services& older = first->runtime.Get<engine::Services>();
    {
        test::TestRuntime second;
        engine::Services& newer = second.runtime.Get<engine::Services>();
        EXPECT_EQ(engine::Services::Current(), &newer);
    }
    // When the newer runtime ends, Current() must fall back to the older one and not stay on the
    // destroyed object or turn null.
    EXPECT_EQ(engine::Services::Current(), &older);
    first.reset();
    EXPECT_EQ(engine::Services::Current(), nullptr);
}

} // namespace
