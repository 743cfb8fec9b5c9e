#pragma once
// Where the section dispatch hands every verified section of a parsed table: the parsers of one
// output profile, chosen once at start-up. Each Take returns the section's news flag, which
// keeps the run from ending while sections still bring something new.

#include <cstdint>
#include <cstdio>

#include "si/ProgressCounter.h"

class SectionConsumer {
public:
    virtual ~SectionConsumer() = default;

    // SDT, actual or other transport stream (0x42, 0x46); `totalLength` includes the CRC.
    virtual bool TakeSdtSection(const uint8_t* section, int32_t totalLength) = 0;
    // BAT (0x4A); it is walked by its own section_length.
    virtual bool TakeBatSection(const uint8_t* section) = 0;
    // EIT, any table id 0x4E to 0x6F.
    virtual bool TakeEitSection(const uint8_t* section, int32_t totalLength) = 0;

    // Writes what the profile holds back for the end of the document, just before its closing
    // tag; a profile that writes as it goes holds nothing.
    virtual void WriteHeld(FILE* stream) = 0;

    // For a progress display, from any thread: channels and programmes harvested so far.
    virtual uint32_t ChannelCount() const = 0;
    virtual uint32_t ProgrammeCount() const = 0;

    ProgressCounter sectionsSeen;  // raised by the dispatch for every whole section
};
