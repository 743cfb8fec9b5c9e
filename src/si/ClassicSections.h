#pragma once
// The classic profile: every table's parser writes its elements the moment they are new, so
// nothing is held back for the end of the document.

#include "si/SectionConsumer.h"
#include "si/SectionParser.h"

class ClassicSections : public SectionConsumer {
public:
    explicit ClassicSections(SectionParser& parser) : parser(parser) {}

    bool TakeSdtSection(const uint8_t* section, int32_t totalLength) override;
    bool TakeBatSection(const uint8_t* section) override;
    bool TakeEitSection(const uint8_t* section, int32_t totalLength) override;
    void WriteHeld(FILE*) override {}
    uint32_t ChannelCount() const override { return parser.channelsWritten.Read(); }
    uint32_t ProgrammeCount() const override { return parser.programmesWritten.Read(); }

private:
    SectionParser& parser;
};
