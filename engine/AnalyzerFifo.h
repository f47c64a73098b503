#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace orvektamlo
{

// Six floats, three left/right pairs; the output travels in the second pair.
struct AnalyzerFrame
{
    float values[6] {};
};

// Single-producer (audio thread) single-consumer (editor) ring living inside the processor.
// One slot stays empty, so at most 8191 frames wait at once.
struct AnalyzerFifo
{
    static constexpr int size = 8192;

    std::array<AnalyzerFrame, size> frames {};
    alignas (64) std::atomic<int> writeIndex { 0 };
    alignas (64) std::atomic<int> readIndex { 0 };

    // Audio thread only. Returns false when the ring is full and the frame was dropped.
    bool push (const AnalyzerFrame& frame) noexcept
    {
        const int w = writeIndex.load (std::memory_order_relaxed);
        const int next = (w + 1) % size;

        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        frames[(std::size_t) w] = frame;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    // Editor only: hands up to maxFrames waiting frames to fn, oldest first, then releases them.
    template <typename Fn>
    int drain (Fn&& fn, int maxFrames = size) noexcept
    {
        const int w = writeIndex.load (std::memory_order_acquire);
        int r = readIndex.load (std::memory_order_relaxed);
        int count = 0;

        for (; r != w && count < maxFrames; r = (r + 1) % size, ++count)
            fn (frames[(std::size_t) r]);

        readIndex.store (r, std::memory_order_release);
        return count;
    }

    // Editor only: releases up to maxFrames waiting frames unread; returns how many.
    int skip (int maxFrames) noexcept
    {
        return drain ([] (const AnalyzerFrame&) {}, maxFrames);
    }

    // Editor only: the number of frames waiting.
    int numReady() const noexcept
    {
        const int w = writeIndex.load (std::memory_order_acquire);
        const int r = readIndex.load (std::memory_order_relaxed);
        return (w - r + size) % size;
    }
};

} // namespace orvektamlo
