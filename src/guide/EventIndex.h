#pragma once
// The events of one service by event_id: an open-addressing table of eight-byte slots, so that
// a repeated section, whose events are all of one service, is looked up in cache.

#include <cstddef>
#include <cstdint>
#include <vector>

class EventIndex {
public:
    struct Slot {
        uint32_t position = 0;  // 0: free; else the event's index + 1
        uint16_t eventId = 0;
        uint8_t tableId = 0;  // of the copy held
        uint8_t version = 0;
    };

    // The slot of `eventId`. When there is none, one is taken for it with `newPosition`
    // (non-zero) and `added` is set. The reference holds until the next call.
    Slot& FindOrAdd(uint16_t eventId, uint32_t newPosition, bool& added);

private:
    size_t Home(uint16_t eventId) const;
    void Grow();

    std::vector<Slot> slots;
    size_t used = 0;
    int bits = 0;
};
