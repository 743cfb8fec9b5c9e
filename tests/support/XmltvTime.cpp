#include "support/XmltvTime.h"

#include <chrono>
#include <cstdio>

// Calendar arithmetic of its own, not the C library's: the oracle must not share the code it
// checks, and gmtime_r is not on every platform.
std::string XmltvTimeDigits(int64_t utcSeconds) {
    using namespace std::chrono;
    const sys_seconds time{seconds(utcSeconds)};
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss clock(time - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}
