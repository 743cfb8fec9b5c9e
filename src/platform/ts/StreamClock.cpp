#include "platform/ts/StreamClock.h"

#include "base/ByteReader.h"
#include "base/DvbTime.h"

// Reads the 5-byte UTC_time of a TDT or TOT section as seconds; other tables, a section_length
// below 5 or a short buffer give nothing.
std::optional<int64_t> ParseTimeSection(const uint8_t* section, size_t length) {
    ByteReader reader(section, length);
    const uint8_t tableId = reader.U8();
    if (tableId != kTimeDateTableId && tableId != kTimeOffsetTableId)
        return std::nullopt;
    if (reader.Length12() < 5)
        return std::nullopt;
    const auto utcTime = reader.Bytes(5);
    if (!reader.Ok())
        return std::nullopt;
    return UtcSecondsFromDvbTime(utcTime.data());
}
