// The read-ahead ring between a producer and a consumer thread: every slot arrives once and in
// order, the producer never overwrites a slot the consumer still holds, both sides get through
// the spinning and the sleeping handover, the last slot wakes the consumer, and closing the
// ring frees a side that waits.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sources/ReadAheadRing.h"

namespace {

struct Slot {
    uint64_t sequence = 0;
    std::vector<uint64_t> payload;  // sequence repeated: a torn handover shows as a mix
};

using std::chrono::microseconds;

TEST(ReadAheadRingThreaded, EverySlotArrivesOnceInOrderWithinTheBound) {
    struct Case {
        const char* name;
        size_t slots;
        microseconds producerPause;  // per slot: a slow side makes the other one sleep
        microseconds consumerPause;
    };
    const Case cases[] = {
        {"both fast", 4, microseconds(0), microseconds(0)},
        {"one slot", 1, microseconds(0), microseconds(0)},
        {"slow reader", 3, microseconds(300), microseconds(0)},
        {"slow consumer", 3, microseconds(0), microseconds(300)},
        // Sleepers are woken for half the ring at once.
        {"slow reader, wide ring", 8, microseconds(300), microseconds(0)},
        {"slow consumer, wide ring", 8, microseconds(0), microseconds(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool slow = c.producerPause.count() > 0 || c.consumerPause.count() > 0;
        const uint64_t count = slow ? 200 : 2000;
        ReadAheadRing<Slot> ring(c.slots);
        std::atomic<size_t> held{0};  // published and not yet released
        std::atomic<bool> overrun{false};
        std::thread producer([&] {
            for (uint64_t i = 0; i < count; ++i) {
                Slot* slot = ring.NextFree();
                if (slot == nullptr)
                    return;
                if (held.load() >= ring.Size())
                    overrun = true;
                slot->sequence = i;
                slot->payload.assign(64, i);
                std::this_thread::sleep_for(c.producerPause);
                ++held;
                ring.Publish(i + 1 == count);
            }
        });
        uint64_t expected = 0;
        bool torn = false;
        while (expected < count) {
            Slot* slot = ring.NextFilled();
            ASSERT_NE(slot, nullptr);
            ASSERT_EQ(slot->sequence, expected);
            for (uint64_t value : slot->payload)
                torn = torn || value != expected;
            std::this_thread::sleep_for(c.consumerPause);
            --held;
            ring.Release();
            ++expected;
        }
        producer.join();
        EXPECT_FALSE(overrun) << "a slot was refilled while the consumer held it";
        EXPECT_FALSE(torn);
    }
}

TEST(ReadAheadRingThreaded, TheLastSlotWakesASleepingConsumerAtOnce) {
    // Fewer slots than a wake-up waits for: without the last one's own wake-up the consumer
    // would sleep until the ring is closed.
    ReadAheadRing<Slot> ring(8);
    std::atomic<bool> got{false};
    std::thread consumer([&] {
        Slot* slot = ring.NextFilled();
        got = slot != nullptr && slot->sequence == 7;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // asleep by now
    Slot* slot = ring.NextFree();
    ASSERT_NE(slot, nullptr);
    slot->sequence = 7;
    ring.Publish(true);
    for (int i = 0; i < 2000 && !got; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(got);
    ring.Close();  // frees a consumer that was never woken, so the test ends either way
    consumer.join();
}

TEST(ReadAheadRingThreaded, ClosingFreesTheSideThatWaits) {
    // The producer waits for a free slot in a full ring...
    {
        ReadAheadRing<Slot> ring(2);
        std::atomic<int> filled{0};
        std::atomic<bool> gotNull{false};
        std::thread producer([&] {
            while (Slot* slot = ring.NextFree()) {
                (void)slot;
                ++filled;
                ring.Publish();
            }
            gotNull = true;
        });
        while (filled < 2)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // asleep by now
        EXPECT_EQ(filled, 2);
        ring.Close();
        producer.join();
        EXPECT_TRUE(gotNull);
    }
    // ...and the consumer for a filled one in an empty ring.
    {
        ReadAheadRing<Slot> ring(2);
        std::atomic<bool> gotNull{false};
        std::thread consumer([&] { gotNull = ring.NextFilled() == nullptr; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ring.Close();
        consumer.join();
        EXPECT_TRUE(gotNull);
    }
    // Once closed, filled slots do not change hands either: a stopped replay takes nothing more.
    {
        ReadAheadRing<Slot> ring(2);
        ASSERT_NE(ring.NextFree(), nullptr);
        ring.Publish();
        ring.Close();
        EXPECT_EQ(ring.NextFilled(), nullptr);
        EXPECT_EQ(ring.NextFree(), nullptr);
    }
}

}  // namespace
