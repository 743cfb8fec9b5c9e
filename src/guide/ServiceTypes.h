#pragma once
// The service types (EN 300 468's service descriptor) whose programmes a viewer's guide lists:
// television and radio of every coding. Data, teletext, mosaic and NVOD reference services
// carry no programmes of their own.

#include <cstdint>

constexpr bool IsTelevisionOrRadio(uint8_t serviceType) {
    switch (serviceType) {
        case 0x01:  // digital television
        case 0x02:  // digital radio sound
        case 0x05:  // NVOD time-shifted
        case 0x07:  // FM radio
        case 0x0A:  // advanced codec digital radio sound
        case 0x11:  // MPEG-2 HD digital television
        case 0x16:  // advanced codec SD digital television
        case 0x17:  // advanced codec SD NVOD time-shifted
        case 0x19:  // advanced codec HD digital television
        case 0x1A:  // advanced codec HD NVOD time-shifted
        case 0x1C:  // advanced codec frame compatible plano-stereoscopic HD television
        case 0x1D:  // the same, NVOD time-shifted
        case 0x1F:  // HEVC digital television
        case 0x20:  // HEVC UHD digital television
            return true;
        default:
            return false;
    }
}
