// The open editor ticks, paints and edits while the block routine runs on a thread of its own and
// host automation arrives on that thread, as the VST3 wrapper delivers it: the editor must see
// the audio through the analyzer ring and end showing what the processor holds.
#include "EditorTestSupport.h"
#include "support/AudioThread.h"

#include <algorithm>

using namespace editortest;

TEST_F (EditorTest, TicksPaintsAndEditsWhileBlocksRun)
{
    using orvektamlo::Processor;
    for (int band = 0; band < 5; ++band)
        processor->setBand (band, band, 150.0f * (float) (band + 1), 4.0f, 1.2f, band % 3);
    processor->prepareToPlay (48000.0, 2048);
    juce::MemoryBlock own, preset;
    processor->getStateInformation (own);
    {
        Processor other;
        other.loadFactoryPreset (3);
        other.getStateInformation (preset);
    }

    auto& e = open();
    setParameter ("analyzer", 1.0f);
    e.selectBand (1);

    tamlotest::Watchdog watchdog (std::chrono::seconds (120));
    tamlotest::AudioThread audio (*processor, true);
    tamlotest::BlockPace pace;
    for (int i = 0; i < 90; ++i)
    {
        e.refreshTick (true);
        if (i % 10 == 0)
            snapshot (e);
        if (i % 15 == 5)
        {
            const auto& state = (i / 15) % 2 == 0 ? preset : own;
            processor->setStateInformation (state.getData(), (int) state.getSize());
        }
        if (i % 15 == 10)
            processor->addBand (2000.0f, -3.0f);
        if (i % 15 == 12)
            processor->undoManager.undo();
        // The controls' attachments hear of automation from the audio thread through messages.
        pumpMessages();
        pace.wait (audio);
    }
    audio.stopAndJoin();
    EXPECT_EQ (audio.badSamples.load(), 0) << "first: " << audio.firstBad.load();

    const auto& spectrum = e.graph.analyzer.spectrum;
    EXPECT_GT (*std::max_element (std::begin (spectrum), std::end (spectrum)), -60.0f)
        << "the editor saw the audio through the ring";

    processor->setStateInformation (own.getData(), (int) own.getSize());
    pumpMessages();
    e.refreshTick (true);
    EXPECT_FLOAT_EQ ((float) e.outputKnob.getValue(), value ("output"));
    EXPECT_FLOAT_EQ ((float) e.frequencyKnob.getValue(), value (Processor::bandParameterId (e.selectedBand, "hz")));
}
