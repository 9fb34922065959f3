// engine/assert.h: ENGINE_ASSERT for programmer errors (never for bad data, which is reported and survived).
#pragma once

namespace engine::detail {
// Marked noreturn, so after a passed check both the compiler and the reader may rely on the
// condition.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
}

// The do-while wrapper makes the macro a single statement, usable in an unbraced if/else; the
// condition is evaluated exactly once.
#define ENGINE_ASSERT(condition, message)                                                                    \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::engine::detail::AssertFailed(#condition, message, __FILE__, __LINE__);                         \
        }                                                                                                    \
    } while (false)
