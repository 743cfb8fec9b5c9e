/*
 * Turns a clock option into a ClockSetting. The words "stream" and "system" choose those modes.
 * Anything else must be a UTC time written exactly as YYYY-MM-DDTHH:MM:SSZ; it is checked for a
 * real calendar date and time of day and becomes a count of seconds from DaysFromCivil's day zero.
 */
#include "platform/sources/ClockSetting.h"

#include "base/DvbTime.h"

namespace {

// The decimal number at text[at, at + count), or -1 when a character there is not a digit.
int Digits(std::string_view text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 is leap, 1900 is not, 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<ClockSetting> ParseClockSetting(std::string_view text, std::string& reason) {
    if (text == "stream")
        return ClockSetting{ClockSetting::Mode::Stream, 0};
    if (text == "system")
        return ClockSetting{ClockSetting::Mode::System, 0};

    constexpr std::string_view kForm = "YYYY-MM-DDTHH:MM:SSZ";
    // The length and separators are checked before any digit is read, so Digits only ever runs on
    // text of the exact length and never reads past its end.
    const bool shaped = text.size() == kForm.size() && text[4] == '-' && text[7] == '-' &&
                        text[10] == 'T' && text[13] == ':' && text[16] == ':' && text[19] == 'Z';
    const int year = shaped ? Digits(text, 0, 4) : -1;
    const int month = shaped ? Digits(text, 5, 2) : -1;
    const int day = shaped ? Digits(text, 8, 2) : -1;
    const int hour = shaped ? Digits(text, 11, 2) : -1;
    const int minute = shaped ? Digits(text, 14, 2) : -1;
    const int second = shaped ? Digits(text, 17, 2) : -1;
    // A -1 from any field, whether from a non-digit or from the wrong shape, gives the format
    // reason; ranges are checked only after that.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) {
        reason = "expected stream, system or a UTC time as YYYY-MM-DDTHH:MM:SSZ";
        return std::nullopt;
    }
    // DaysInMonth runs only once month is known to be 1 to 12, so kDays is never indexed out of
    // range; 2023-02-29 fails here because 2023 is not leap.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        reason = "no such date";
        return std::nullopt;
    }
    if (hour > 23 || minute > 59 || second > 59) {
        reason = "no such time of day";
        return std::nullopt;
    }
    const int64_t days = DaysFromCivil(year, month, day);
    // The time of day adds to the days: 01:02:03 adds 3600 + 120 + 3 = 3723 seconds.
    return ClockSetting{ClockSetting::Mode::Fixed,
                        days * 86400 + hour * 3600 + minute * 60 + second};
}
