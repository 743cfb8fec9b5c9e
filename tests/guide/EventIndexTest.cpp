#include "guide/EventIndex.h"

#include <gtest/gtest.h>

// Ids as broadcasters number them (runs of neighbours) and scattered ones, across the growth of
// the table: each found again at the place it was given, none taken twice.
TEST(EventIndex, EveryIdFoundAgainAcrossGrowth) {
    EventIndex index;
    uint32_t next = 1;
    auto id = [](uint32_t i) {
        return static_cast<uint16_t>(i < 1500 ? 0x8000 + i : i * 7919 % 0x8000);
    };
    for (uint32_t i = 0; i < 3000; ++i) {
        bool added = false;
        EventIndex::Slot& slot = index.FindOrAdd(id(i), next, added);
        ASSERT_TRUE(added) << i;
        slot.version = static_cast<uint8_t>(i % 32);
        ++next;
    }
    for (uint32_t i = 0; i < 3000; ++i) {
        bool added = true;
        const EventIndex::Slot& slot = index.FindOrAdd(id(i), next, added);
        EXPECT_FALSE(added);
        EXPECT_EQ(slot.position, i + 1);
        EXPECT_EQ(slot.version, i % 32);
    }
}
