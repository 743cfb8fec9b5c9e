/*
 * Table-driven checks of InterpretComponent and MinimumAge. InterpretComponent takes a component's
 * stream_content, its extension and component_type, and returns aspect, quality, audio, subtitles
 * and a hard-of-hearing flag. An empty string means the component says nothing for that field.
 * Each row of kCases becomes its own named test, so a failure names the exact table entry.
 * MinimumAge maps a rating byte to an age or to nothing.
 */
#include "si/ComponentMeaning.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the component table: the three input bytes and the five expected outputs. Every
// output is checked, so a meaning reported under the wrong field fails too.
struct ComponentCase {
    const char* name;
    uint8_t streamContent;
    uint8_t streamContentExt;
    uint8_t componentType;
    std::string aspect;
    std::string quality;
    std::string audio;
    std::string subtitles;
    bool hardOfHearing;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ComponentCase& c, std::ostream* os) {
    *os << c.name;
}

class ComponentCases : public ::testing::TestWithParam<ComponentCase> {};

// Compares all five fields separately, so a failure message shows which field differs.
TEST_P(ComponentCases, Means) {
    const ComponentCase& c = GetParam();
    // The extension is passed even where stream_content ignores it, as the Mpeg2ExtensionIgnored
    // row checks with 0x0 in place of 0xF.
    const ComponentMeaning meaning =
        InterpretComponent(c.streamContent, c.streamContentExt, c.componentType);
    EXPECT_EQ(meaning.aspect, c.aspect);
    EXPECT_EQ(meaning.quality, c.quality);
    EXPECT_EQ(meaning.audio, c.audio);
    EXPECT_EQ(meaning.subtitles, c.subtitles);
    EXPECT_EQ(meaning.hardOfHearing, c.hardOfHearing);
}

// A few entries of each kind from the component table; the extension is 0xF where the
// stream_content does not use it, as broadcasters set it.
const ComponentCase kCases[] = {
    {"Mpeg2FourThree", 0x1, 0xF, 0x01, "4:3", "", "", "", false},
    {"Mpeg2WideNoPan", 0x1, 0xF, 0x03, "16:9", "", "", "", false},
    {"Mpeg2WiderThanWide", 0x1, 0xF, 0x04, "2.21:1", "", "", "", false},
    {"Mpeg2Wide30Hz", 0x1, 0xF, 0x06, "16:9", "", "", "", false},
    {"Mpeg2HdWide", 0x1, 0xF, 0x0B, "16:9", "HDTV", "", "", false},
    {"Mpeg2HdFourThree30Hz", 0x1, 0xF, 0x0D, "4:3", "HDTV", "", "", false},
    {"Mpeg2ExtensionIgnored", 0x1, 0x0, 0x03, "16:9", "", "", "", false},
    {"Mpeg2Reserved", 0x1, 0xF, 0x11, "", "", "", "", false},
    {"Mpeg2UserDefined", 0x1, 0xF, 0xB0, "", "", "", "", false},
    {"AvcSdWide", 0x5, 0xF, 0x03, "16:9", "", "", "", false},
    {"AvcHdWide", 0x5, 0xF, 0x0B, "16:9", "HDTV", "", "", false},
    {"AvcHdWider30Hz", 0x5, 0xF, 0x10, "2.21:1", "HDTV", "", "", false},
    {"AvcNoPanVectorType", 0x5, 0xF, 0x02, "", "", "", "", false},
    {"AvcStereoscopicHd", 0x5, 0xF, 0x81, "16:9", "HDTV", "", "", false},
    {"HevcHd", 0x9, 0x0, 0x00, "", "HDTV", "", "", false},
    {"HevcUhdHdr", 0x9, 0x0, 0x05, "", "UHDTV", "", "", false},
    {"HevcReserved", 0x9, 0x0, 0x0A, "", "", "", "", false},
    {"Mpeg1Mono", 0x2, 0xF, 0x01, "", "", "mono", "", false},
    {"Mpeg1DualMono", 0x2, 0xF, 0x02, "", "", "bilingual", "", false},
    {"Mpeg1Stereo", 0x2, 0xF, 0x03, "", "", "stereo", "", false},
    {"Mpeg1Surround", 0x2, 0xF, 0x05, "", "", "surround", "", false},
    {"Mpeg1AudioDescription", 0x2, 0xF, 0x40, "", "", "", "", false},
    // AC-3: enhanced, full service, service type, channels.
    {"Ac3MainMono", 0x4, 0xF, 0x40, "", "", "mono", "", false},  // 0 1 000 000
    {"Ac3MainOnePlusOne", 0x4, 0xF, 0x41, "", "", "bilingual", "", false},
    {"Ac3MainStereo", 0x4, 0xF, 0x42, "", "", "stereo", "", false},
    {"Ac3MainDolbySurround", 0x4, 0xF, 0x43, "", "", "dolby", "", false},
    {"Ac3MainMultichannel", 0x4, 0xF, 0x44, "", "", "dolby digital", "", false},
    {"EnhancedAc3Beyond51", 0x4, 0xF, 0xC5, "", "", "dolby digital", "", false},
    {"Ac3VisuallyImpaired", 0x4, 0xF, 0x52, "", "", "", "", false},  // 0 1 010 010
    {"Ac3MusicAndEffects", 0x4, 0xF, 0x4A, "", "", "", "", false},   // 0 1 001 010
    {"Ac3Substreams", 0x4, 0xF, 0x46, "", "", "", "", false},
    {"HeAacStereo", 0x6, 0xF, 0x03, "", "", "stereo", "", false},
    {"HeAacV2Stereo", 0x6, 0xF, 0x43, "", "", "stereo", "", false},
    {"HeAacSurround", 0x6, 0xF, 0x05, "", "", "surround", "", false},
    {"HeAacAudioDescription", 0x6, 0xF, 0x47, "", "", "", "", false},
    {"Ac4Stereo", 0x9, 0x1, 0x02, "", "", "stereo", "", false},
    {"Ac4MultichannelDialogue", 0x9, 0x1, 0x05, "", "", "surround", "", false},
    {"TeletextSubtitles", 0x3, 0xF, 0x01, "", "", "", "teletext", false},
    {"AssociatedTeletext", 0x3, 0xF, 0x02, "", "", "", "", false},
    {"DvbSubtitles", 0x3, 0xF, 0x10, "", "", "", "onscreen", false},
    {"DvbSubtitlesHd", 0x3, 0xF, 0x14, "", "", "", "onscreen", false},
    {"DvbSubtitlesHardOfHearing", 0x3, 0xF, 0x20, "", "", "", "onscreen", true},
    {"DvbSubtitlesHardOfHearingWide", 0x3, 0xF, 0x22, "", "", "", "onscreen", true},
    {"SignLanguage", 0x3, 0xF, 0x30, "", "", "", "deaf-signed", false},
    {"ReservedContent", 0x0, 0xF, 0x01, "", "", "", "", false},
    {"UserDefinedContent", 0xC, 0xF, 0x01, "", "", "", "", false},
};

// Each name becomes a test name, so names must stay unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(ComponentTable, ComponentCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ComponentCase>& info) {
                             return std::string(info.param.name);
                         });

// Defined ratings 0x01 to 0x0F map to rating plus 3: 0x01 gives 4, 0x09 gives 12, 0x0F gives 18.
// 0x00 and everything from 0x10 upward give no age.
TEST(MinimumAge, FromRating) {
    EXPECT_EQ(MinimumAge(0x00), std::nullopt);  // undefined
    EXPECT_EQ(MinimumAge(0x01), 4);
    EXPECT_EQ(MinimumAge(0x09), 12);
    EXPECT_EQ(MinimumAge(0x0F), 18);
    EXPECT_EQ(MinimumAge(0x10), std::nullopt);  // broadcaster-defined
    EXPECT_EQ(MinimumAge(0xFF), std::nullopt);
}

}  // namespace
