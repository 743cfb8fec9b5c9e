/*
 * Passes each SDT, BAT or EIT section with the shared parser to its parse function and returns its
 * result; a BAT section's extent comes from itself.
 */
#include "si/ClassicSections.h"

#include "si/ParseBatSection.h"
#include "si/ParseEitSection.h"
#include "si/ParseSdtSection.h"

bool ClassicSections::TakeSdtSection(const uint8_t* section, int32_t totalLength) {
    return ParseSdtSection(parser, section, totalLength);
}

bool ClassicSections::TakeBatSection(const uint8_t* section) {
    return ParseBatSection(parser, section);
}

bool ClassicSections::TakeEitSection(const uint8_t* section, int32_t totalLength) {
    return ParseEitSection(parser, section, totalLength);
}
