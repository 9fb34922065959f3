// engine/native_bridge.h: the few calls the game makes straight into a phone's own platform: a class-wide
// method of a Java plugin on Android, UIKit's haptic feedback and the system vibration on iOS.
//
// NativeBridge::Current() is this build's bridge, made by the one backend the build compiles:
// engine/android (JNI, through SDL's Java environment), engine/ios (the Objective-C runtime, reached from
// C++) or engine/desktop (neither). This base class is the platform that has none of them: every query
// answers false and every call does nothing, and a backend overrides only what its platform has. So ask
// HasJava() or HasHapticFeedback() first and take your own fallback where it is false (such as the
// vibration bridge of engine/services.h). Calls are synchronous and made from the game's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// A class-wide Java method, by its JNI names.
struct JavaMethod {
    const char* className; // "com/example/plugin/Vibration"
    const char* name;      // "vibrate"
    const char* signature; // "(Landroid/content/Context;II)V": the context, then one int per argument
};

class NativeBridge {
public:
    static constexpr size_t kMaxJavaIntArguments = 8;

    static NativeBridge& Current();

    virtual ~NativeBridge() = default;

    // True on Android.
    virtual bool HasJava() const { return false; }
    // A phone (Android or iOS), whose app store is where players rate the game.
    virtual bool IsPhone() const { return false; }
    // Calls the static void method with the application's context, then the ints as Java ints (at most
    // kMaxJavaIntArguments). Nothing happens when the Java environment, the context, the class or the
    // method is missing. A Java exception left pending is cleared: it would abort the process at the next
    // JNI call.
    virtual void CallJavaWithContext(const JavaMethod& /*method*/, std::span<const int32_t> /*ints*/) {}

    // True on iOS.
    virtual bool HasHapticFeedback() const { return false; }
    // Plays UIKit's feedback of a type: 0 selection, 1..3 light/medium/heavy impact, 4..6 success/warning/
    // failure, 7 none (nothing to play, and true). False for any other type, or when UIKit lacks the
    // generator.
    virtual bool PlayHapticFeedback(int /*type*/) { return false; }
    // The system's own short vibration (iOS: the vibrate system sound).
    virtual void PlaySystemVibration() {}
};

} // namespace engine
