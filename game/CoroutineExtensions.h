// game/CoroutineExtensions.h: the restartable timed routine every booster uses, so that a new pickup
// restarts its seven-second count instead of running a second one alongside.
#pragma once

#include "engine/routine.h"
#include "engine/scene.h"

struct CoroutineExtensions {
    // Starts `routine` on `script` only if the component exists, is enabled and its object is active;
    // keeps the run in `handle` and returns `script` (nullptr if there is no component).
    template <class T>
    static T* StartCoroutine(T* script, engine::Routine routine, engine::RoutineHandle& handle) {
        if (!script) {
            return nullptr;
        }
        if (script->isActiveAndEnabled()) {
            handle = script->StartCoroutine(std::move(routine));
        }
        return script;
    }
    // Stops the run held in `handle`, if any, and clears it.
    template <class T>
    static T* TryStopCoroutine(T* script, engine::RoutineHandle& handle) {
        if (!script) {
            return nullptr;
        }
        if (handle) {
            script->StopCoroutine(handle);
            handle = {};
        }
        return script;
    }
    template <class T>
    static T* RestartCoroutine(T* script, engine::Routine routine, engine::RoutineHandle& handle) {
        return StartCoroutine(TryStopCoroutine(script, handle), std::move(routine), handle);
    }
};
