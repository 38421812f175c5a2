#pragma once

// Invariant checks at the entries where misuse would corrupt state (a world's objects, the
// lifecycle, physics registration, pools). On in every build but Release (RUBBLE_ASSERTS), so
// the tests and the sanitizer pass stop at the first broken invariant; compiled out in Release,
// where the condition is not evaluated.

namespace engine::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file,
                               int line);
}  // namespace engine::detail

#if defined(RUBBLE_ASSERTS)
#define RUBBLE_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0)   \
                 : ::engine::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
#define RUBBLE_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
