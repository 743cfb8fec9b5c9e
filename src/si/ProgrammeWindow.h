#pragma once
// The time window of the programmes a guide holds: an event whose stop lies from one day before
// now to fourteen days after it, both bounds included.

#include <cstdint>

constexpr int64_t kWindowBefore = 86400;    // one day back
constexpr int64_t kWindowAfter = 1209600;   // fourteen days ahead

constexpr bool InProgrammeWindow(int64_t stop, int64_t now) {
    return stop >= now - kWindowBefore && stop <= now + kWindowAfter;
}
