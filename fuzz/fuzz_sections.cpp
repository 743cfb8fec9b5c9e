// The section path: the bytes of one media sample go to DispatchSections exactly as the sink's
// Receive hands them over, with every table parser behind it writing to memory. Whatever the
// bytes, the elements written must stay well-formed XML inside the document's root element; the
// standard profile's whole document must also be valid against XMLTV's DTD.
//
// The parser state is fresh for every input so that any finding replays from its input alone.
// Each input runs in both profiles, with the bouquet writing the channel elements and without,
// as the two settings take different paths through the SDT and BAT parsers.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "guide/StandardGuide.h"
#include "intake/DispatchSections.h"
#include "si/SectionParser.h"
#include "support/linux/XmlCheck.h"
#include "support/linux/XmltvDtdCheck.h"

namespace {

// The seeds' stream time (2026-01-15T18:00:00Z), so that their events fall in the window.
constexpr int64_t kFixedNow = 1768500000;

void Fail(const char* what, bool batFlag, const char* text, size_t textSize) {
    std::fprintf(stderr, "%s (batFlag %d):\n%.*s\n", what, batFlag, static_cast<int>(textSize),
                 text);
    __builtin_trap();
}

void RunClassic(const uint8_t* data, size_t size, bool batFlag) {
    char* text = nullptr;
    size_t textSize = 0;
    FILE* output = open_memstream(&text, &textSize);
    if (output == nullptr)
        std::abort();
    {
        SectionParser parser;
        parser.outputStream = output;
        parser.batFlag = batFlag;
        parser.now = [] { return kFixedNow; };
        DispatchSections(data, static_cast<int32_t>(size), parser);
    }
    std::fclose(output);
    if (!IsWellFormedXml(std::string(text, textSize)))
        Fail("output is not well-formed XML", batFlag, text, textSize);
    // To see what an input makes of the document: EPG_FUZZ_PRINT=1 fuzz_sections FILE
    static const bool print = std::getenv("EPG_FUZZ_PRINT") != nullptr;
    if (print)
        std::fprintf(stderr, "batFlag %d:\n%.*s\n", batFlag, static_cast<int>(textSize), text);
    std::free(text);
}

// The standard profile: its whole document, head to closing tag, as the run writes it.
void RunStandard(const uint8_t* data, size_t size, bool batFlag, TextCharset charset) {
    char* text = nullptr;
    size_t textSize = 0;
    FILE* output = open_memstream(&text, &textSize);
    if (output == nullptr)
        std::abort();
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">"
               "\r\n<tv>\r\n",
               output);
    {
        StandardSettings settings;
        settings.bouquet = batFlag;
        settings.defaultCharset = charset;
        settings.now = [] { return kFixedNow; };
        StandardGuide guide(settings);
        DispatchSections(data, static_cast<int32_t>(size), guide);
        guide.WriteHeld(output);
    }
    std::fputs("</tv>\r\n", output);
    std::fclose(output);
    const std::string problem = XmltvDtdProblem(std::string(text, textSize));
    if (!problem.empty())
        Fail(problem.c_str(), batFlag, text, textSize);
    static const bool print = std::getenv("EPG_FUZZ_PRINT") != nullptr;
    if (print)
        std::fprintf(stderr, "standard, batFlag %d:\n%.*s\n", batFlag, static_cast<int>(textSize),
                     text);
    std::free(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A media sample's length is a 32-bit count; samples are far smaller than this.
    if (size > (1u << 20))
        return -1;
    RunClassic(data, size, false);
    RunClassic(data, size, true);
    // The charset follows the input, so that the corpus reaches every table's decoding.
    const auto charset = static_cast<TextCharset>(size % kTextCharsetCount);
    RunStandard(data, size, false, charset);
    RunStandard(data, size, true, charset);
    return 0;
}
