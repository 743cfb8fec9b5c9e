/*
 * Turns a frontend reading into 0-100 signal statistics. Lock comes from the status bits, and
 * strength and quality are scaled according to the scale each statistic reports. Quality falls
 * back to libdvbv5's coarse grade when the carrier-to-noise ratio has no usable scale.
 */
#include "platform/sources/linux/DvbSignalReading.h"

#include <libdvbv5/dvb-frontend.h>

#include <algorithm>

namespace {

// `value` from [low, high] onto 0-100, rounded to the nearest, clamped.
LONG Percent(int64_t value, int64_t low, int64_t high) {
    const int64_t clamped = std::clamp(value, low, high);
    // Computes floor(100 * (x - low) / (high - low) + 0.5) in integers: a CNR of 10000 over
    // 0-15000 gives (2000000 + 15000) / 30000 = 67.
    return static_cast<LONG>(((clamped - low) * 200 + (high - low)) / ((high - low) * 2));
}

LONG FromRelative(const DvbStatistic& statistic) {
    return Percent(statistic.value, 0, 65535);
}

}  // namespace

SignalStatistics SignalStatisticsFrom(const DvbFrontendReading& reading) {
    SignalStatistics statistics;
    statistics.locked = (reading.status & FE_HAS_LOCK) != 0;

    switch (reading.strength.scale) {
        case DvbStatistic::Scale::Relative:
            statistics.strength = FromRelative(reading.strength);
            break;
        case DvbStatistic::Scale::Decibel:
            statistics.strength = Percent(reading.strength.value, -85000, -25000);
            break;
        // NotAvailable and Counter leave strength as SignalStatistics initialises it.
        default:
            break;
    }

    switch (reading.cnr.scale) {
        case DvbStatistic::Scale::Relative:
            statistics.quality = FromRelative(reading.cnr);
            break;
        case DvbStatistic::Scale::Decibel:
            statistics.quality = Percent(reading.cnr.value, 0, 15000);
            break;
        default: {
            constexpr LONG kByGrade[] = {0, 33, 67, 100};
            const int grade = reading.qualityGrade;
            // A grade outside 0-3 gives 0 rather than indexing past the table.
            statistics.quality = grade >= 0 && grade <= 3 ? kByGrade[grade] : 0;
            break;
        }
    }
    return statistics;
}
