// The processor driven the way hosts drive it: one thread runs the block routine without pause
// while the message thread restores and saves states, moves parameters with gestures, runs edit
// actions, undo and redo, loads presets and reads the analyzer as the editor does; besides, host
// automation on the audio thread and saves from a third thread. The sanitizer builds run it too;
// under ThreadSanitizer (scripts/tsan.sh) a data race fails it.
#include "EngineFixture.h"
#include "support/AudioThread.h"
#include "editor/GraphSpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace orvektamlo;
using namespace tamlotest;

namespace
{
juce::MemoryBlock stateOf (Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

struct BandRow
{
    int band, type;
    float hz, gain, q;
    int channel, slope;
};

struct EditedState
{
    std::vector<BandRow> bands;
    float output;
    bool bypass, gainMatch;
};

// Saved states that differ in every way the block routine cares about: band types, channels and
// slopes (so a restore redesigns and crossfades), bypass, gain match, hidden bands.
std::vector<juce::MemoryBlock> editedStates()
{
    std::vector<juce::MemoryBlock> states;
    {
        Processor p;
        states.push_back (stateOf (p));
    }
    for (int preset : { 1, 3, 6, 7 })
    {
        Processor p;
        p.loadFactoryPreset (preset);
        states.push_back (stateOf (p));
    }

    const EditedState edited[] {
        { { { 0, highCut, 8000.0f, 0.0f, 2.0f, mid, slope48 }, { 1, lowCut, 120.0f, 0.0f, 0.9f, side, slope18 },
            { 2, lowShelf, 200.0f, 6.0f, 0.707f, stereo, slope12 }, { 3, highShelf, 6000.0f, -6.0f, 0.707f, side, slope12 },
            { 4, bell, 1000.0f, 9.0f, 4.0f, mid, slope12 }, { 5, bell, 3000.0f, -9.0f, 1.0f, stereo, slope12 } },
          -3.0f, false, true },
        { { { 0, bell, 150.0f, 5.0f, 1.5f, stereo, slope12 }, { 1, bell, 300.0f, -5.0f, 1.5f, stereo, slope12 },
            { 2, bell, 450.0f, 5.0f, 1.5f, stereo, slope12 }, { 3, bell, 600.0f, -5.0f, 1.5f, stereo, slope12 },
            { 4, bell, 750.0f, 5.0f, 1.5f, stereo, slope12 }, { 5, bell, 900.0f, -5.0f, 1.5f, stereo, slope12 } },
          0.0f, true, false },
        { { { 0, lowCut, 40.0f, 0.0f, 0.707f, stereo, slope24 }, { 5, highCut, 12000.0f, 0.0f, 0.707f, stereo, slope36 },
            { 2, bell, 700.0f, -4.0f, 2.0f, side, slope12 } },
          0.0f, false, false },
    };
    for (const auto& e : edited)
    {
        Processor p;
        for (const auto& r : e.bands)
        {
            p.setBand (r.band, r.type, r.hz, r.gain, r.q, r.channel);
            p.setParameterValue (bandId (r.band, "slope"), (float) r.slope);
        }
        p.setParameterValue ("output", e.output);
        p.setParameterValue ("bypass", e.bypass ? 1.0f : 0.0f);
        p.setParameterValue ("gainMatch", e.gainMatch ? 1.0f : 0.0f);
        states.push_back (stateOf (p));
    }
    return states;
}

// What the message thread does, one operation a call: what hosts, the editor and its menus do.
struct MessageThread
{
    MessageThread (Processor& p, const std::vector<juce::MemoryBlock>& s) : processor (p), states (s) {}

    void gesture (const juce::String& id, float normalised)
    {
        auto* param = processor.parameters.getParameter (id);
        param->beginChangeGesture();
        param->setValueNotifyingHost (normalised);
        param->endChangeGesture();
    }

    void step (int i)
    {
        auto& p = processor;
        const int band = rng.nextInt (numBands);
        switch (i % 12)
        {
            case 0:
            {
                const auto& state = states[(size_t) rng.nextInt ((int) states.size())];
                p.setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
            case 1:
            {
                const auto saved = stateOf (p);
                if (Processor::readStateXml (saved.getData(), (int) saved.getSize()) == nullptr)
                    ++unreadableStates;
                break;
            }
            case 2:
                p.beginTransaction ("Drag");
                for (const char* word : { "hz", "gain", "q" })
                    gesture (bandId (band, word), between (rng, 0.1f, 0.9f));
                break;
            case 3:
                p.beginTransaction ("Type");
                gesture (bandId (band, "type"), (float) rng.nextInt (numFilterTypes) / (numFilterTypes - 1));
                gesture (bandId (band, "channel"), (float) rng.nextInt (numChannelModes) / (numChannelModes - 1));
                gesture (bandId (band, "slope"), (float) rng.nextInt (numCutSlopes) / (numCutSlopes - 1));
                break;
            case 4: p.addBand (between (rng, 30.0f, 15000.0f), between (rng, -9.0f, 9.0f)); break;
            case 5: rng.nextInt (2) == 0 ? p.removeBand (band) : p.resetBand (band, true); break;
            case 6: p.loadFactoryPreset (rng.nextInt (Processor::getFactoryPresetNames().size())); break;
            case 7: rng.nextInt (3) == 0 ? p.undoManager.redo() : p.undoManager.undo(); break;
            case 8:
                p.beginTransaction ("Toggle");
                gesture (rng.nextInt (2) == 0 ? "bypass" : "gainMatch", (float) rng.nextInt (2));
                gesture ("output", between (rng, 0.3f, 0.7f));
                break;
            case 9:
                // The editor's timer: the analyzer switched by visibility, its ring drained.
                p.analyzerActive.store (rng.nextInt (5) != 0);
                analyzer.pullFromFifo (p.analyzerFifo, p.currentSampleRate.load(), SpectrumAnalyzer::fallRate, rng.nextInt (4) != 0);
                break;
            case 10:
                p.flushParameters();
                (void) p.getPresetDisplayName();
                (void) p.getTailLengthSeconds();
                break;
            case 11:
                if (rng.nextInt (8) == 0)
                    p.clearEq();
                else
                    gesture (bandId (band, "enabled"), (float) rng.nextInt (2));
                break;
        }
    }

    Processor& processor;
    const std::vector<juce::MemoryBlock>& states;
    SpectrumAnalyzer analyzer;
    juce::Random rng { 777 };
    int unreadableStates = 0;
};

// Hosts that save a session in the background ask for the state on a thread of their own.
struct AutosaveThread
{
    explicit AutosaveThread (Processor& p) : processor (p)
    {
        thread = std::thread ([this] {
            while (! stop.load (std::memory_order_relaxed))
            {
                const auto saved = stateOf (processor);
                if (Processor::readStateXml (saved.getData(), (int) saved.getSize()) == nullptr)
                    unreadable.fetch_add (1, std::memory_order_relaxed);
                saves.fetch_add (1, std::memory_order_relaxed);
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }
        });
    }

    ~AutosaveThread() { stopAndJoin(); }

    void stopAndJoin()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    Processor& processor;
    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, unreadable { 0 };
    std::thread thread;
};

void stress (bool automation, bool autosave = false)
{
    const auto states = editedStates();
    Processor p;
    p.setStateInformation (states[5].getData(), (int) states[5].getSize());
    p.prepareToPlay (48000.0, 2048);
    p.analyzerActive = true;

    // Generous: the sanitizer builds run many times slower.
    Watchdog watchdog (std::chrono::seconds (120));
    MessageThread message (p, states);
    AudioThread audio (p, automation);
    std::unique_ptr<AutosaveThread> saver;
    if (autosave)
        saver = std::make_unique<AutosaveThread> (p);

    // A block or more passes every two operations, so both threads always overlap.
    constexpr int operations = 6000;
    BlockPace pace;
    for (int i = 0; i < operations; ++i)
    {
        message.step (i);
        if (i % 2 == 1)
            pace.wait (audio);
    }
    audio.stopAndJoin();
    if (saver != nullptr)
    {
        saver->stopAndJoin();
        EXPECT_GT (saver->saves.load(), 0);
        EXPECT_EQ (saver->unreadable.load(), 0);
    }

    EXPECT_EQ (audio.badSamples.load(), 0) << "first: " << audio.firstBad.load();
    EXPECT_GE (audio.blocks.load(), operations / 2);
    EXPECT_EQ (message.unreadableStates, 0);

    // The state still round-trips, and once playback starts again the instance plays a state
    // exactly as a fresh one does: nothing the threads shared was left torn.
    const auto saved = stateOf (p);
    Processor copy;
    copy.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (stateOf (copy) == saved);

    const auto& last = states.back();
    p.setStateInformation (last.getData(), (int) last.getSize());
    Processor fresh;
    fresh.setStateInformation (last.getData(), (int) last.getSize());
    EXPECT_TRUE (stateOf (p) == stateOf (fresh));

    for (auto* instance : { &p, &fresh })
        instance->prepareToPlay (48000.0, 2048);
    const auto input = sine (440.0, 48000.0);
    const auto played = render (p, 2, 12000, 480, input);
    const auto reference = render (fresh, 2, 12000, 480, input);
    EXPECT_EQ (played.left, reference.left);
    EXPECT_EQ (played.right, reference.right);
}
} // namespace

TEST (HostThreads, MessageThreadEditsWhileBlocksRun)
{
    stress (false);
}

TEST (HostThreads, HostAutomationOnTheAudioThreadMeetsMessageThreadEdits)
{
    stress (true);
}

TEST (HostThreads, BackgroundSavesMeetMessageThreadEdits)
{
    stress (false, true);
}

// Hosts process tracks in parallel: two instances, each on an audio thread of its own, while the
// message thread edits both. Nothing in the block routine may be shared between instances.
TEST (HostThreads, TwoInstancesOnTheirOwnAudioThreads)
{
    const auto states = editedStates();
    Processor first, second;
    for (auto* p : { &first, &second })
    {
        p->setStateInformation (states[5].getData(), (int) states[5].getSize());
        p->prepareToPlay (48000.0, 2048);
        p->analyzerActive = true;
    }

    Watchdog watchdog (std::chrono::seconds (120));
    MessageThread firstEdits (first, states), secondEdits (second, states);
    secondEdits.rng.setSeed (4242);
    AudioThread firstAudio (first, true), secondAudio (second, false);
    BlockPace firstPace, secondPace;
    for (int i = 0; i < 3000; ++i)
    {
        firstEdits.step (i);
        secondEdits.step (i + 5);
        if (i % 2 == 1)
        {
            firstPace.wait (firstAudio);
            secondPace.wait (secondAudio);
        }
    }
    firstAudio.stopAndJoin();
    secondAudio.stopAndJoin();

    for (const auto* audio : { &firstAudio, &secondAudio })
        EXPECT_EQ (audio->badSamples.load(), 0) << "first: " << audio->firstBad.load();
    EXPECT_EQ (firstEdits.unreadableStates + secondEdits.unreadableStates, 0);
}

// A save on another thread gives the chunk the message thread would, also with values not yet
// flushed into the tree, after an undo and with the editor's settings changed.
TEST (HostThreads, ASaveOnAnotherThreadIsTheMessageThreadsChunk)
{
    const auto states = editedStates();
    const std::function<void (Processor&)> edits[] {
        [] (Processor&) {},
        [] (Processor& p) { setParam (p, bandId (3, "gain"), 7.5f); setParam (p, "output", -2.0f); },
        [] (Processor& p) { p.addBand (2500.0f, 4.0f); p.undoManager.undo(); setParam (p, bandId (0, "q"), 3.0f); },
        [] (Processor& p) { p.clearEq(); p.setPresetName ("Mine"); p.editorWidth = 1200; p.showBandBar = true; },
    };

    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
    for (size_t s = 0; s < states.size(); ++s)
        for (size_t e = 0; e < std::size (edits); ++e)
        {
            Processor p;
            p.setStateInformation (states[s].getData(), (int) states[s].getSize());
            edits[e] (p);

            juce::MemoryBlock elsewhere;
            std::thread ([&] { p.getStateInformation (elsewhere); }).join();
            EXPECT_TRUE (elsewhere == stateOf (p)) << "state " << s << ", edit " << e;
        }
}
