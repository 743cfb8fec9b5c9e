#pragma once
// A bounded ring of slots handed between one producer thread (a reader that fills them ahead)
// and one consumer thread (the streaming thread that uses them), in order. The producer waits
// while every slot is filled and not yet used, the consumer while none is filled; so the
// producer is never more than the ring's size ahead and memory stays bounded whatever the
// speeds. Either side may close the ring: from then on no slot changes hands and the waiting
// calls of both sides return null at once, so a stopped consumer never leaves the reader
// blocked.
//
// A waiting side spins briefly before it sleeps: a slot is usually handed over within
// microseconds, and a sleep and wake-up for each of thousands of slots would cost more than
// the work they overlap.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

template <typename Slot>
class ReadAheadRing {
public:
    explicit ReadAheadRing(size_t count) : slots(count == 0 ? 1 : count) {}
    ReadAheadRing(const ReadAheadRing&) = delete;
    ReadAheadRing& operator=(const ReadAheadRing&) = delete;

    size_t Size() const { return slots.size(); }
    // Every slot, to set them up before the threads start.
    std::vector<Slot>& Slots() { return slots; }

    // Producer: the next slot to fill, once it is free; null when the ring is closed.
    Slot* NextFree() {
        const uint64_t want = filled.load(std::memory_order_relaxed);
        if (!WaitUntil([&] { return want - used.load(std::memory_order_acquire) < slots.size(); }))
            return nullptr;
        return &slots[want % slots.size()];
    }
    // Producer: the slot from NextFree is filled and goes to the consumer. `last`: nothing
    // follows it, so a sleeping consumer must not wait for more. A producer that stops must
    // publish its last slot so or close the ring.
    void Publish(bool last = false) {
        Advance(filled, [&] { return last || Filled() >= WakeBatch(); });
    }

    // Consumer: the oldest filled slot, once there is one; null when the ring is closed.
    Slot* NextFilled() {
        const uint64_t want = used.load(std::memory_order_relaxed);
        if (!WaitUntil([&] { return filled.load(std::memory_order_acquire) != want; }))
            return nullptr;
        return &slots[want % slots.size()];
    }
    // Consumer: done with the slot from NextFilled; the producer may fill it again.
    void Release() {
        Advance(used, [&] { return slots.size() - Filled() >= WakeBatch(); });
    }

    void Close() {
        {
            std::lock_guard guard(lock);
            closed.store(true, std::memory_order_release);
        }
        changed.notify_all();
    }

private:
    // About 5 microseconds: longer spins cost more than they save once other processes want
    // the cores.
    static constexpr int kSpins = 200;

    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }

    // False when the ring is closed before `ready` holds.
    template <typename Ready>
    bool WaitUntil(Ready ready) {
        for (int i = 0; i < kSpins; ++i) {
            if (closed.load(std::memory_order_acquire))
                return false;
            if (ready())
                return true;
            Pause();
        }
        std::unique_lock guard(lock);
        ++sleepers;
        changed.wait(guard, [&] { return closed.load(std::memory_order_acquire) || ready(); });
        --sleepers;
        return !closed.load(std::memory_order_acquire);
    }

    size_t Filled() const {
        return static_cast<size_t>(filled.load(std::memory_order_acquire) -
                                   used.load(std::memory_order_acquire));
    }
    // A side that had to sleep is woken once half the ring is ready for it, not for every slot:
    // each wake-up costs two context switches, and a thread woken for every slot tends to be
    // run on the waker's core, so the two would take turns instead of working side by side.
    // The other side never waits with half the ring ready for the sleeper, so it always wakes.
    size_t WakeBatch() const { return slots.size() > 1 ? slots.size() / 2 : 1; }

    template <typename Worth>
    void Advance(std::atomic<uint64_t>& counter, Worth worthWaking) {
        counter.fetch_add(1, std::memory_order_seq_cst);
        // The other side sleeps only after counting itself under the lock and looking once
        // more; taking the lock here orders this look after that one or the count before it.
        std::lock_guard guard(lock);
        if (sleepers > 0 && worthWaking())
            changed.notify_all();
    }

    std::vector<Slot> slots;
    std::atomic<uint64_t> filled{0};  // slots published so far
    std::atomic<uint64_t> used{0};    // slots released so far
    std::atomic<bool> closed{false};
    std::mutex lock;
    std::condition_variable changed;
    int sleepers = 0;  // under `lock`
};
