// engine/android/android_native_bridge.cpp: Java plugin calls through JNI, in SDL's Java environment.
#include "engine/assert.h"
#include "engine/native_bridge.h"

#include <SDL2/SDL_system.h>

#include <array>
#include <jni.h>

namespace engine {

namespace {

// The plugin's own failures are its business, but a Java exception left pending would abort the process
// at the next JNI call, so one is cleared here.
void ClearPendingException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
}

// Holds no data of its own: the environment and the activity are fetched anew for each call, so
// one shared object is enough.
class AndroidBridge final : public NativeBridge {
public:
    bool HasJava() const override { return true; }
    bool IsPhone() const override { return true; }
    void CallJavaWithContext(const JavaMethod& method, std::span<const int32_t> ints) override;
};

void AndroidBridge::CallJavaWithContext(const JavaMethod& method, std::span<const int32_t> ints) {
    // Slot 0 of the argument array is the context, so more integers than this would be written
    // past its end.
    ENGINE_ASSERT(ints.size() <= kMaxJavaIntArguments, "too many arguments for a Java call");
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (!env || !activity) {
        return;
    }
    jclass activityClass = env->GetObjectClass(activity);
    jmethodID getContext =
        env->GetMethodID(activityClass, "getApplicationContext", "()Landroid/content/Context;");
    jobject context = getContext ? env->CallObjectMethod(activity, getContext) : nullptr;
    // A failed lookup or call leaves an exception pending, which must be gone before FindClass.
    ClearPendingException(env);
    jclass plugin = env->FindClass(method.className);
    ClearPendingException(env);
    if (plugin && context) {
        if (jmethodID call = env->GetStaticMethodID(plugin, method.name, method.signature)) {
            // The Java method must be static, return void and take a Context followed by one int
            // per entry, as "(Landroid/content/Context;I)V" for a single one.
            std::array<jvalue, 1 + kMaxJavaIntArguments> arguments{};
            arguments[0].l = context;
            for (size_t i = 0; i < ints.size(); ++i) {
                arguments[i + 1].i = static_cast<jint>(ints[i]);
            }
            env->CallStaticVoidMethodA(plugin, call, arguments.data());
        }
        // Covers both a method that was not found and one that threw.
        ClearPendingException(env);
    }
    if (plugin) {
        env->DeleteLocalRef(plugin);
    }
    if (context) {
        env->DeleteLocalRef(context);
    }
    // Local references are freed by hand, since a native thread that stays out of Java would
    // otherwise pile them up with each call.
    env->DeleteLocalRef(activityClass);
    env->DeleteLocalRef(activity);
}

} // namespace

NativeBridge& NativeBridge::Current() {
    static AndroidBridge android;
    return android;
}

} // namespace engine
