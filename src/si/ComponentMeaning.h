#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// What a component descriptor says about a programme, in XMLTV's words. Each field is empty
// where the component says nothing of it (a video component says nothing of audio), and all
// are for components that are no part of the programme as most viewers get it (audio
// description, music and effects, the dependent view of a stereoscopic pair) and for
// reserved or user-defined types.
struct ComponentMeaning {
    std::string_view aspect;     // video: "4:3", "16:9", or "2.21:1" for wider than 16:9
    std::string_view quality;    // video: "HDTV" or "UHDTV"; empty for standard definition
    std::string_view audio;      // "mono", "stereo", "dolby", "dolby digital", "bilingual",
                                 // "surround"
    std::string_view subtitles;  // "teletext", "onscreen" or "deaf-signed" (sign language)
    bool hardOfHearing = false;  // the subtitles are for the hard of hearing
};

// From a component descriptor's stream_content, stream_content_ext (which only the newer
// stream_content values use) and component_type, by EN 300 468's component table.
ComponentMeaning InterpretComponent(uint8_t streamContent, uint8_t streamContentExt,
                                    uint8_t componentType);

// The minimum age of a parental rating descriptor's rating: 0x01-0x0F mean rating + 3;
// 0x00 (undefined) and the broadcaster-defined 0x10-0xFF give none.
std::optional<int> MinimumAge(uint8_t rating);
