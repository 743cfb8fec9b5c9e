/*
 * Finds the transport stream inside a UDP datagram. A datagram that starts with the sync byte is
 * taken whole. Otherwise the RTP version 2 header, its CSRC list, its header extension and its
 * padding are stripped.
 */
#include "platform/sources/RtpPayload.h"

#include <optional>

#include "base/ByteReader.h"

namespace {

constexpr uint8_t kSyncByte = 0x47;

// The payload of a valid RTP version 2 packet.
std::optional<std::span<const uint8_t>> RtpPayload(std::span<const uint8_t> datagram) {
    ByteReader reader(datagram);
    const uint8_t first = reader.U8();
    // The top two bits of the first byte hold the RTP version, and anything but 2 is not RTP.
    if (!reader.Ok() || first >> 6 != 2)
        return std::nullopt;
    const bool padding = (first & 0x20) != 0;
    const bool extension = (first & 0x10) != 0;
    const size_t csrcCount = first & 0x0F;
    reader.Skip(1 + 2 + 4 + 4);  // marker and payload type, sequence number, timestamp, SSRC
    reader.Skip(4 * csrcCount);
    if (extension) {
        reader.Skip(2);  // profile-defined
        // The extension's length counts 32-bit words that follow its own four bytes.
        reader.Skip(4 * size_t{reader.U16()});
    }
    if (!reader.Ok())
        return std::nullopt;
    std::span<const uint8_t> payload(reader.Position(), reader.Remaining());
    if (padding) {
        const size_t padBytes = payload.empty() ? 0 : payload.back();
        // The last byte counts the padding, itself included, so a value of 0 or one larger than
        // the payload is malformed.
        if (padBytes == 0 || padBytes > payload.size())
            return std::nullopt;
        payload = payload.first(payload.size() - padBytes);
    }
    return payload;
}

}  // namespace

std::span<const uint8_t> TransportStreamPayload(std::span<const uint8_t> datagram,
                                                bool rtpExpected) {
    if (!datagram.empty() && datagram[0] == kSyncByte)
        return datagram;
    std::optional<std::span<const uint8_t>> payload = RtpPayload(datagram);
    // When RTP is expected, a datagram that does not parse gives an empty span. Otherwise a parsed
    // payload is used only if it starts with a sync byte, and the datagram is kept whole as the
    // fallback.
    if (rtpExpected)
        return payload.value_or(std::span<const uint8_t>());
    if (payload && !payload->empty() && (*payload)[0] == kSyncByte)
        return *payload;
    return datagram;
}
