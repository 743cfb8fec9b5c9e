/*
 * Describes the capture file and UDP/RTP sources as devices. Each DeviceDescription carries a
 * display name and a factory that opens the file or socket only when the filter is created, so
 * opening and any failure report happen then, not when the description is made. Also converts
 * UTF-8 to wide text for those names.
 */
#include "platform/sources/SourceDevices.h"

#include "platform/bda/TunerDeviceFilter.h"
#include "platform/sources/CaptureFileSource.h"
#include "platform/sources/UdpSource.h"

DeviceDescription CaptureFileDevice(const std::string& path, std::shared_ptr<CaptureTime> clock,
                                    std::shared_ptr<EndOfCaptureSignal> endOfCapture) {
    DeviceDescription device;
    device.friendlyName = WideFromUtf8("Capture file " + path);
    // The lambda copies path, clock and signal, so the factory works after the caller's arguments
    // are gone, and each call opens the capture anew.
    device.createFilter = TunerDeviceFactory([=]() -> std::shared_ptr<TunerSource> {
        return CaptureFileSource::Open(path, clock, endOfCapture);
    });
    return device;
}

DeviceDescription StreamUrlDevice(const StreamUrl& url) {
    DeviceDescription device;
    device.friendlyName = WideFromUtf8(StreamUrlName(url));
    device.createFilter =
        TunerDeviceFactory([=]() -> std::shared_ptr<TunerSource> { return UdpSource::Open(url); });
    return device;
}

std::wstring WideFromUtf8(const std::string& text) {
    std::wstring wide;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte sets the sequence length. 0xC0 and 0xC1 could only start overlong two-byte
        // forms, and 0xF5 and up would pass U+10FFFF, so they get length 0 and count as invalid.
        size_t length = byte < 0x80                   ? 1
                        : byte >= 0xC2 && byte < 0xE0 ? 2
                        : byte >= 0xE0 && byte < 0xF0 ? 3
                        : byte >= 0xF0 && byte < 0xF5 ? 4
                                                      : 0;
        char32_t code = length == 1   ? byte
                        : length == 2 ? byte & 0x1F
                        : length == 3 ? byte & 0x0F
                                      : byte & 0x07;
        // A sequence cut short by the end of the text is invalid.
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) &&
                !(code >= 0xD800 && code < 0xE000) && code <= 0x10FFFF;
        // An invalid sequence gives one U+FFFD and resumes at the very next byte, so a valid
        // character right after it is not swallowed.
        if (!valid) {
            wide.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        if (sizeof(wchar_t) == 2 && code > 0xFFFF) {
            // UTF-16 (Windows): a surrogate pair, not the code truncated to 16 bits.
            code -= 0x10000;
            // Example: U+1F600 less 0x10000 is 0xF600; 0xF600 >> 10 = 0x3D gives 0xD83D, and
            // 0xF600 & 0x3FF = 0x200 gives 0xDE00.
            wide.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
        } else {
            wide.push_back(static_cast<wchar_t>(code));
        }
        i += length;
    }
    return wide;
}
