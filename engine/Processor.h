#pragma once

#include "AnalyzerFifo.h"
#include "BandModel.h"
#include "BandState.h"
#include "BlockWorkspace.h"
#include "SimdPath.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace orvektamlo
{

// The plug-in instance: parameters and their tree, undo history, editor settings that travel
// with the host state, the analyzer ring and the six band engines.
class Processor : public juce::AudioProcessor
{
public:
    Processor();
    ~Processor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // Single precision only: the double-precision overloads keep the base's defaults.
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The XML of a host chunk, or nothing when the chunk is not one or its text is unsafe to parse.
    static std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The block routine: the buffer is processed in place.
    void process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;

    // Clamped, sanitised snapshot of one band; lock-free, any thread.
    BandSettings getBandSettings (int band) const noexcept;
    bool isBandVisible (int band) const;

    // Edit operations (message thread). Each parameter change is its own host gesture.
    void setPresetName (const juce::String& name);
    void setParameterValue (const juce::String& parameterId, float value);
    void resetBand (int band, bool withTransaction);
    void removeBand (int band);
    int addBand (float hz, float gainDb);
    void clearEq();

    // Factory presets and the preset signature.
    static juce::StringArray getFactoryPresetNames();
    bool loadFactoryPreset (int index);
    void setBand (int band, int type, float hz, float gain, float q, int channel);
    juce::String computePresetSignature() const;
    juce::String getPresetDisplayName() const;

    // User preset files.
    bool savePresetFile (const juce::File& file, const juce::String& name);
    bool loadPresetFile (const juce::File& file);

    // Writes pending parameter values into the tree, and so into the current undo transaction.
    void flushParameters();
    // Flushes, then opens a named undo transaction: every edit operation and editor gesture
    // opens its transaction through this, so one user action stays one undo step.
    void beginTransaction (const juce::String& name);

    juce::UndoManager undoManager { 50000, 30 };
    juce::AudioProcessorValueTreeState parameters;

    std::atomic<int> themeIndex { -1 };
    std::atomic<int> editorWidth { 940 };
    std::atomic<int> editorHeight { 600 };
    std::atomic<int> editorSelected { 0 };
    std::atomic<bool> autoCard { true };
    std::atomic<bool> showBandControls { false };
    std::atomic<bool> showBandBar { false };
    std::atomic<bool> analyzerTilt { true };
    AnalyzerFifo analyzerFifo;
    alignas (64) std::atomic<bool> analyzerActive { false };
    std::atomic<double> currentSampleRate { 48000.0 };

    static juce::String bandParameterId (int band, const char* word);
    static const juce::Identifier& visibleProperty (int band);

protected:
    // The audio path's state is protected so tests can look at the engines they drive.
    struct BandParameters
    {
        std::atomic<float>* enabled = nullptr;
        std::atomic<float>* type = nullptr;
        std::atomic<float>* channel = nullptr;
        std::atomic<float>* hz = nullptr;
        std::atomic<float>* gain = nullptr;
        std::atomic<float>* q = nullptr;
        std::atomic<float>* slope = nullptr;
    };

    // One band's parameter values as stored: enabled, type, channel, hz, gain, q, slope.
    struct RawBandValues
    {
        float values[numRawBandValues];
    };
    RawBandValues readRawBand (int band) const noexcept;
    static BandSettings sanitisedBand (const RawBandValues& raw, int band) noexcept;

    void setBandVisible (int band, bool visible);
    void restoreParameters (const juce::ValueTree& state);

    // The state tree belongs to the message thread. A host that asks for the state on another
    // thread gets it built from this: the tree's own properties as the message thread last left
    // them, and each parameter child with its value read from the parameter.
    class StateMirror : private juce::ValueTree::Listener
    {
    public:
        ~StateMirror() override;
        void attach (juce::AudioProcessorValueTreeState& tree); // message thread
        juce::ValueTree copy() const;                            // any thread

    private:
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override;
        void mirrorProperties();

        struct Child
        {
            juce::Identifier type;
            juce::var id;
            const std::atomic<float>* value;
        };
        juce::ValueTree root; // message thread only
        juce::Identifier rootType;
        std::vector<Child> children;
        juce::CriticalSection lock;
        juce::NamedValueSet properties;
    };
    StateMirror stateMirror; // after parameters: it listens to their tree

    struct Chunk;
    struct Span;
    struct SpanControls;
    // True while the band's parameter values are those it last started a block with, and
    // settled: starting a block for it would change nothing.
    bool bandUnmoved (const BandState& state, int band) const noexcept;
    void startBlockForBand (BandState& state, int band, double fs) noexcept;
    bool advanceBandControls (BandState& state, int length, bool redesignDue, double fs) noexcept;
    void runBandOverChunk (BandState& state, Chunk& chunk, bool controlsDue, bool redesignDue, double fs) noexcept;
    void runBandOverSpan (BandState& state, const Span& span, double fs) noexcept;
    static bool joinsWavefront (const BandState& state, bool mono) noexcept;
    void runWavefrontOverSpan (int firstBand, int endBand, const Span& span, double fs, SimdPath path) noexcept;
    void readSpanInput (const float* left, const float* right, const Span& span) noexcept;
    void fillGainMatch (const Span& span, bool gainMatchOn) noexcept;
    void writeSpanOutput (const Span& span, float* left, float* right, bool gainMatchOn, bool push) noexcept;
    bool redesignIfMoved (BandState& state, double lf, double gain, double q, double fs) noexcept;
    double gainMatchFactor (double L, double R, double xL, double xR, bool mono, bool gainMatchOn) noexcept;

    BandParameters bandParameters[numBands];
    BandState bandStates[numBands];
    std::atomic<float>* outputRaw = nullptr;
    std::atomic<float>* bypassRaw = nullptr;
    std::atomic<float>* analyzerRaw = nullptr;
    std::atomic<float>* gainMatchRaw = nullptr;
    LinearRamp outputGainRamp;
    LinearRamp wetRamp;
    OutputGainMemo outputGainMemo;
    double gainMatchInputPower = 0.0;
    double gainMatchOutputPower = 0.0;
    double gainMatchGain = 1.0;
    double gainMatchTarget = 1.0;
    double gainMatchPowerCoefficient = 0.0;
    double gainMatchGainCoefficient = 0.0;
    int gainMatchCounter = 0;
    int redesignCounter = 0;
    BlockWorkspace workspace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};

namespace detail
{
inline float sanitised (float v, float lo, float hi, float fallback) noexcept
{
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : fallback;
}

inline int32_t sanitisedChoice (float v, int maxIndex) noexcept
{
    return std::isfinite (v) ? (int32_t) juce::jlimit (0.0f, (float) maxIndex, v) : 0;
}
} // namespace detail

// Inline: the block routine reads every band at the start of each block, and a call returning
// the settings through memory made it wait for the stores (small host blocks felt it).
inline Processor::RawBandValues Processor::readRawBand (int band) const noexcept
{
    const auto& p = bandParameters[band];
    return { { p.enabled->load(), p.type->load(), p.channel->load(), p.hz->load(),
               p.gain->load(), p.q->load(), p.slope->load() } };
}

inline BandSettings Processor::sanitisedBand (const RawBandValues& raw, int band) noexcept
{
    const float* v = raw.values;
    BandSettings s;
    s.enabled = v[0] > 0.5f;
    s.type = detail::sanitisedChoice (v[1], 4);
    s.channel = detail::sanitisedChoice (v[2], 2);
    s.hz = detail::sanitised (v[3], 20.0f, 20000.0f, bandDefaultFrequencies[band]);
    s.gain = detail::sanitised (v[4], -18.0f, 18.0f, 0.0f);
    s.q = detail::sanitised (v[5], 0.1f, 12.0f, defaultQ);
    s.slope = detail::sanitisedChoice (v[6], 4);
    return s;
}

inline BandSettings Processor::getBandSettings (int band) const noexcept
{
    return sanitisedBand (readRawBand (band), band);
}

} // namespace orvektamlo
