// services/Native.cpp: the JNI call on Android, the vibration bridge elsewhere.
#include "services/Native.h"

#include "engine/services.h"

#include "services/Vibration.h"

#if defined(__ANDROID__)
#include <SDL2/SDL_system.h>

#include <jni.h>
#endif

#if defined(__ANDROID__)

namespace {

// The plugin's own failures are its business, but a Java exception left pending would abort the process
// at the next JNI call, so one is cleared here.
void ClearPendingException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
}

} // namespace

void Native::Vibrate(int level) {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (!env || !activity) {
        return;
    }
    jclass activityClass = env->GetObjectClass(activity);
    jmethodID getContext =
        env->GetMethodID(activityClass, "getApplicationContext", "()Landroid/content/Context;");
    jobject context = getContext ? env->CallObjectMethod(activity, getContext) : nullptr;
    ClearPendingException(env);
    jclass plugin = env->FindClass(kPluginClass);
    ClearPendingException(env);
    if (plugin && context) {
        if (jmethodID vibrate = env->GetStaticMethodID(plugin, kPluginMethod, kPluginSignature)) {
            env->CallStaticVoidMethod(plugin, vibrate, context,
                                      static_cast<jint>(Vibration::Amplitude(level)),
                                      static_cast<jint>(Vibration::kLengthMilliseconds));
        }
        ClearPendingException(env);
    }
    if (plugin) {
        env->DeleteLocalRef(plugin);
    }
    if (context) {
        env->DeleteLocalRef(context);
    }
    env->DeleteLocalRef(activityClass);
    env->DeleteLocalRef(activity);
}

#else

void Native::Vibrate(int level) {
    if (engine::Services* services = engine::Services::Current()) {
        services->vibration().Vibrate(Vibration::Amplitude(level), Vibration::kLengthMilliseconds);
    }
}

#endif
