/*
 * Finds or adds an event's slot by linear probing in a power-of-two table. The table doubles
 * before it passes half full, and a slot whose position is 0 is free.
 */
#include "guide/EventIndex.h"

// The top bits of the 32-bit product pick the home slot. FindOrAdd grows an empty table before its
// first probe, so bits is set by then.
size_t EventIndex::Home(uint16_t eventId) const {
    // Fibonacci hashing: neighbouring ids, as broadcasters number events, spread evenly.
    return static_cast<size_t>((eventId * 0x9E3779B1u) >> (32 - bits));
}

void EventIndex::Grow() {
    std::vector<Slot> old;
    old.swap(slots);
    // The table starts at 64 slots and doubles after that.
    bits = bits == 0 ? 6 : bits + 1;
    slots.assign(size_t{1} << bits, Slot());
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position == 0)
            continue;
        size_t at = Home(slot.eventId);
        // Each entry is placed again from its new home, because the home depends on bits.
        while (slots[at].position != 0)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
}

EventIndex::Slot& EventIndex::FindOrAdd(uint16_t eventId, uint32_t newPosition, bool& added) {
    // At most half full, so that a probe ends soon.
    if ((used + 1) * 2 > slots.size())
        Grow();
    const size_t mask = slots.size() - 1;
    size_t at = Home(eventId);
    while (slots[at].position != 0 && slots[at].eventId != eventId)
        at = (at + 1) & mask;
    Slot& slot = slots[at];
    added = slot.position == 0;
    if (added) {
        slot.position = newPosition;
        slot.eventId = eventId;
        ++used;
    }
    return slot;
}
