#include "si/ComponentMeaning.h"

namespace {

constexpr uint8_t kAnyExt = 0xFF;  // stream_content values that do not use the extension

struct Entry {
    uint8_t streamContent;
    uint8_t streamContentExt;
    uint8_t firstType;
    uint8_t lastType;
    ComponentMeaning meaning;
};

constexpr ComponentMeaning Video(std::string_view aspect, std::string_view quality = {}) {
    return {aspect, quality, {}, {}, false};
}
constexpr ComponentMeaning Audio(std::string_view audio) {
    return {{}, {}, audio, {}, false};
}
constexpr ComponentMeaning Subtitles(std::string_view kind, bool hardOfHearing = false) {
    return {{}, {}, {}, kind, hardOfHearing};
}

// The component table, type by type; absent types mean nothing here. AC-3 is a bit field
// and has its own reading below.
constexpr Entry kTable[] = {
    // MPEG-2 video: 25 Hz, then 30 Hz; standard definition, then high definition.
    {0x1, kAnyExt, 0x01, 0x01, Video("4:3")},
    {0x1, kAnyExt, 0x02, 0x03, Video("16:9")},  // with and without pan vectors
    {0x1, kAnyExt, 0x04, 0x04, Video("2.21:1")},
    {0x1, kAnyExt, 0x05, 0x05, Video("4:3")},
    {0x1, kAnyExt, 0x06, 0x07, Video("16:9")},
    {0x1, kAnyExt, 0x08, 0x08, Video("2.21:1")},
    {0x1, kAnyExt, 0x09, 0x09, Video("4:3", "HDTV")},
    {0x1, kAnyExt, 0x0A, 0x0B, Video("16:9", "HDTV")},
    {0x1, kAnyExt, 0x0C, 0x0C, Video("2.21:1", "HDTV")},
    {0x1, kAnyExt, 0x0D, 0x0D, Video("4:3", "HDTV")},
    {0x1, kAnyExt, 0x0E, 0x0F, Video("16:9", "HDTV")},
    {0x1, kAnyExt, 0x10, 0x10, Video("2.21:1", "HDTV")},
    // MPEG-1 Layer 2 audio. 0x04 (multilingual, multichannel) names no one layout; 0x40 on
    // are supplementary (audio description, hard of hearing).
    {0x2, kAnyExt, 0x01, 0x01, Audio("mono")},
    {0x2, kAnyExt, 0x02, 0x02, Audio("bilingual")},  // dual mono
    {0x2, kAnyExt, 0x03, 0x03, Audio("stereo")},
    {0x2, kAnyExt, 0x05, 0x05, Audio("surround")},
    // Teletext and DVB subtitles (0x02 associated teletext and 0x03 VBI data are none).
    {0x3, kAnyExt, 0x01, 0x01, Subtitles("teletext")},
    {0x3, kAnyExt, 0x10, 0x16, Subtitles("onscreen")},
    {0x3, kAnyExt, 0x20, 0x26, Subtitles("onscreen", true)},
    {0x3, kAnyExt, 0x30, 0x31, Subtitles("deaf-signed")},  // open and closed sign language
    // H.264/AVC video, as MPEG-2 where the types coincide; 0x80-0x83 are frame-compatible
    // plano-stereoscopic high definition.
    {0x5, kAnyExt, 0x01, 0x01, Video("4:3")},
    {0x5, kAnyExt, 0x03, 0x03, Video("16:9")},
    {0x5, kAnyExt, 0x04, 0x04, Video("2.21:1")},
    {0x5, kAnyExt, 0x05, 0x05, Video("4:3")},
    {0x5, kAnyExt, 0x07, 0x07, Video("16:9")},
    {0x5, kAnyExt, 0x08, 0x08, Video("2.21:1")},
    {0x5, kAnyExt, 0x0B, 0x0B, Video("16:9", "HDTV")},
    {0x5, kAnyExt, 0x0C, 0x0C, Video("2.21:1", "HDTV")},
    {0x5, kAnyExt, 0x0F, 0x0F, Video("16:9", "HDTV")},
    {0x5, kAnyExt, 0x10, 0x10, Video("2.21:1", "HDTV")},
    {0x5, kAnyExt, 0x80, 0x83, Video("16:9", "HDTV")},
    // HE-AAC audio; 0x43 is HE-AAC v2 stereo, the rest from 0x40 on supplementary.
    {0x6, kAnyExt, 0x01, 0x01, Audio("mono")},
    {0x6, kAnyExt, 0x03, 0x03, Audio("stereo")},
    {0x6, kAnyExt, 0x05, 0x05, Audio("surround")},
    {0x6, kAnyExt, 0x43, 0x43, Audio("stereo")},
    // HEVC video: high definition, then ultra high definition of every frame rate and range.
    {0x9, 0x0, 0x00, 0x03, Video({}, "HDTV")},
    {0x9, 0x0, 0x04, 0x09, Video({}, "UHDTV")},
    // AC-4 main audio, each with and without dialogue enhancement.
    {0x9, 0x1, 0x00, 0x01, Audio("mono")},
    {0x9, 0x1, 0x02, 0x03, Audio("stereo")},
    {0x9, 0x1, 0x04, 0x05, Audio("surround")},
};

// AC-3 and enhanced AC-3: bit 7 enhanced, bit 6 full service, bits 5-3 the service type,
// bits 2-0 the channels. Only the complete main service is the programme's own sound.
ComponentMeaning InterpretAc3(uint8_t componentType) {
    constexpr uint8_t kCompleteMain = 0;
    if ((componentType >> 3 & 0x07) != kCompleteMain)
        return {};
    switch (componentType & 0x07) {
        case 0:
            return Audio("mono");
        case 1:
            return Audio("bilingual");  // 1+1
        case 2:
            return Audio("stereo");
        case 3:
            return Audio("dolby");  // two channels, Dolby Surround encoded
        case 4:
        case 5:
            return Audio("dolby digital");  // multichannel
        default:
            return {};  // independent programmes in substreams; reserved
    }
}

}  // namespace

ComponentMeaning InterpretComponent(uint8_t streamContent, uint8_t streamContentExt,
                                    uint8_t componentType) {
    streamContent &= 0x0F;
    streamContentExt &= 0x0F;
    if (streamContent == 0x4)
        return InterpretAc3(componentType);
    for (const Entry& entry : kTable) {
        if (entry.streamContent == streamContent &&
            (entry.streamContentExt == kAnyExt || entry.streamContentExt == streamContentExt) &&
            componentType >= entry.firstType && componentType <= entry.lastType)
            return entry.meaning;
    }
    return {};
}

std::optional<int> MinimumAge(uint8_t rating) {
    if (rating >= 0x01 && rating <= 0x0F)
        return rating + 3;
    return std::nullopt;
}
