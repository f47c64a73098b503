#pragma once

// A thread that runs the processor's block routine without pause, as a host's audio thread
// does, checking every output sample; for tests that do the message thread's work beside it.
#include "engine/Processor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tamlotest
{
// A value between lo and hi from a seeded generator: every run does the same operations in the
// same order.
inline float between (juce::Random& random, float lo, float hi) { return lo + (hi - lo) * random.nextFloat(); }

// A hang is a failure too: the program ends instead of waiting for the ctest timeout.
struct Watchdog
{
    explicit Watchdog (std::chrono::seconds limit)
        : thread ([this, limit] {
              std::unique_lock<std::mutex> lock (mutex);
              if (! done.wait_for (lock, limit, [this] { return finished; }))
              {
                  std::fprintf (stderr, "the message and audio threads did not finish: deadlock?\n");
                  std::abort();
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        done.notify_one();
        thread.join();
    }

    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

// The audio thread: blocks of 1 to 2048 samples, stereo and mono, bypassed now and then, each
// sample of the output checked. With automation, parameters move between blocks on this thread
// as the VST3 wrapper applies a host's automation (the value set, its listeners told).
struct AudioThread
{
    AudioThread (orvektamlo::Processor& p, bool automation) : processor (p), withAutomation (automation)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stopAndJoin(); }

    void stopAndJoin()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        juce::Random rng { 12345 };
        juce::AudioBuffer<float> stereoBuffer (2, 2048), monoBuffer (1, 2048);
        juce::MidiBuffer midi;
        double phase = 0.0;
        auto* hz = processor.parameters.getParameter (orvektamlo::Processor::bandParameterId (2, "hz"));
        auto* output = processor.parameters.getParameter ("output");

        while (! stop.load (std::memory_order_relaxed))
        {
            const int n = 1 + rng.nextInt (2048);
            auto& buffer = rng.nextInt (3) == 0 ? monoBuffer : stereoBuffer;
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);
            for (int i = 0; i < n; ++i, phase += 0.031)
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, i, 0.4f * (float) std::sin (phase + ch) + between (rng, -0.1f, 0.1f));

            if (withAutomation && rng.nextInt (4) == 0)
            {
                auto* param = rng.nextInt (2) == 0 ? hz : output;
                const float value = between (rng, 0.2f, 0.8f);
                if (param->getValue() != value)
                    param->setValueNotifyingHost (value);
            }

            if (rng.nextInt (16) == 0)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const float x = buffer.getSample (ch, i);
                    if (! std::isfinite (x) || std::abs (x) > 1.0e6f)
                        if (badSamples.fetch_add (1, std::memory_order_relaxed) == 0)
                            firstBad.store (x, std::memory_order_relaxed);
                }
            blocks.fetch_add (1, std::memory_order_relaxed);
        }
    }

    orvektamlo::Processor& processor;
    const bool withAutomation;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<int> badSamples { 0 };
    std::atomic<float> firstBad { 0.0f };
    std::thread thread;
};

// Waits until the audio thread has finished a block since the last call, by relaxed loads only:
// a handshake that synchronised the threads would order each operation after a block and hide
// the races from the race build.
struct BlockPace
{
    void wait (const AudioThread& audio)
    {
        while (audio.blocks.load (std::memory_order_relaxed) == seen)
            std::this_thread::yield();
        seen = audio.blocks.load (std::memory_order_relaxed);
    }

    int seen = 0;
};
} // namespace tamlotest
