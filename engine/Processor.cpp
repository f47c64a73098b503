#include "Processor.h"
#include "safeio/NumberText.h"

#include <cmath>

namespace orvektamlo
{
namespace
{
// Skews that put 1000 Hz and Q 1 at the middle of the normalised ranges.
constexpr float frequencySkew = 0.22990455f;
// For Q 1 the linear position is (1 - 0.1) / 11.9 = 0.0756, and 0.0756 raised to this skew is 0.5.
// A change to the range's ends needs a new skew.
constexpr float qSkew = 0.26846412f;

// The 1 is the version hint the framework stores with each parameter ID.
juce::ParameterID pid (const juce::String& id) { return { id, 1 }; }

// Hosts and the editor's text boxes hand typed text to these; the framework's own readers
// overflow on long digit runs and exponents and negate INT_MIN.
juce::AudioParameterFloatAttributes floatTexts()
{
    return juce::AudioParameterFloatAttributes().withValueFromStringFunction (
        [] (const juce::String& text) { return (float) safeio::readNumberText (text); });
}

juce::AudioParameterBoolAttributes boolTexts()
{
    return juce::AudioParameterBoolAttributes().withValueFromStringFunction ([] (const juce::String& text) {
        const auto word = text.toLowerCase();
        if (word == "on" || word == "yes" || word == "true")
            return true;
        if (word == "off" || word == "no" || word == "false")
            return false;
        return safeio::readIntText (text) != 0;
    });
}

// A skewed range whose values survive the trip through the normalised form exactly. The
// framework's own mapping drifts by an ulp or two per trip (and leaves the default it starts
// with unsnapped), so after an undo the next flush would write a slightly different value back,
// which counts as a new edit and wipes the redo history. Every value the range produces is
// snapped, so a snapped value maps back onto itself.
template <typename Snap>
juce::NormalisableRange<float> exactSkewedRange (float start, float end, float skew, float interval, Snap snap)
{
    // The three functions are, in order, from normalised, to normalised and snap. The first one
    // snaps as well, so no caller can get an unsnapped value out of a host position.
    juce::NormalisableRange<float> range (
        start, end,
        [skew, snap] (float s, float e, float proportion) {
            // Inverts the pow below. With the frequency skew, 0.5 becomes 0.04905, and 20 + 19980
            // * 0.04905 is 1000 Hz. Zero skips the logarithm and stays at the range's start.
            if (proportion > 0.0f)
                proportion = std::exp (std::log (proportion) / skew);
            return snap (s, e, s + (e - s) * proportion);
        },
        [skew] (float s, float e, float value) { return std::pow (juce::jlimit (0.0f, 1.0f, (value - s) / (e - s)), skew); },
        snap);
    range.interval = interval; // what hosts are told about the step
    return range;
}

// Frequencies are continuous but keep six significant digits (0.001 Hz at 600 Hz).
juce::NormalisableRange<float> frequencyRange()
{
    // The interval of 0 tells hosts the range is continuous, although the snap still rounds.
    return exactSkewedRange (20.0f, 20000.0f, frequencySkew, 0.0f, [] (float s, float e, float v) {
        // The size of the last kept digit: 632.4567 Hz has a floored log10 of 2, so the step is
        // 10^-3 and the result 632.457. Clamping first keeps zero and negative input away from the
        // logarithm.
        const double magnitude = std::pow (10.0, std::floor (std::log10 (juce::jlimit (s, e, v))) - 5.0);
        return juce::jlimit (s, e, (float) (std::round ((double) v / magnitude) * magnitude));
    });
}

juce::NormalisableRange<float> qRange()
{
    return exactSkewedRange (0.1f, 12.0f, qSkew, 0.001f, [] (float s, float e, float v) {
        // Steps are counted from the lower end: 0.7074 lies 607.4 steps above 0.1, rounds to 607
        // and gives 0.707.
        return juce::jlimit (s, e, s + 0.001f * std::floor ((v - s) / 0.001f + 0.5f));
    });
}

} // namespace

juce::String Processor::bandParameterId (int band, const char* word)
{
    // Parameter IDs number bands from 1, so band 0 with "hz" is "band1_hz". Saved states find
    // their values by these IDs.
    return "band" + juce::String (band + 1) + "_" + word;
}

// Made once: the editor asks for a band's visibility on every refresh.
const juce::Identifier& Processor::visibleProperty (int band)
{
    // Unlike the parameter IDs, these names count from 0. The list has to grow along with
    // numBands, or the added bands would share a null identifier.
    static const juce::Identifier names[numBands] { "visible0", "visible1", "visible2", "visible3", "visible4", "visible5" };
    return names[band];
}

// Hosts that address parameters by index see them in the order added here. The slopes follow the
// global parameters instead of sitting with their bands, so inserting anything earlier shifts
// every index after it.
juce::AudioProcessorValueTreeState::ParameterLayout Processor::createParameterLayout()
{
    using namespace juce;
    AudioProcessorValueTreeState::ParameterLayout layout;

    for (int b = 0; b < numBands; ++b)
    {
        const String name = "Band " + String (b + 1) + " ";
        layout.add (std::make_unique<AudioParameterBool> (pid (bandParameterId (b, "enabled")), name + "Enabled", false, boolTexts()));
        // getBandSettings clamps choice indices with literal limits of 4, 2 and 4; a choice list
        // that outgrows its limit needs that changed too.
        layout.add (std::make_unique<AudioParameterChoice> (pid (bandParameterId (b, "type")), name + "Filter",
                                                            StringArray (filterTypeNames, numFilterTypes), 0));
        layout.add (std::make_unique<AudioParameterChoice> (pid (bandParameterId (b, "channel")), name + "Channel",
                                                            StringArray (channelModeNames, numChannelModes), 0));
        layout.add (std::make_unique<AudioParameterFloat> (pid (bandParameterId (b, "hz")), name + "Frequency",
                                                           frequencyRange(),
                                                           bandDefaultFrequencies[b], floatTexts()));
        // Gain is linear (skew 1) in steps of 0.01, so it uses the framework's own mapping.
        layout.add (std::make_unique<AudioParameterFloat> (pid (bandParameterId (b, "gain")), name + "Gain",
                                                           NormalisableRange<float> (-18.0f, 18.0f, 0.01f, 1.0f), 0.0f, floatTexts()));
        layout.add (std::make_unique<AudioParameterFloat> (pid (bandParameterId (b, "q")), name + "Q",
                                                           qRange(), defaultQ, floatTexts()));
    }

    layout.add (std::make_unique<AudioParameterFloat> (pid ("output"), "Output Gain",
                                                       NormalisableRange<float> (-18.0f, 18.0f, 0.01f, 1.0f), 0.0f, floatTexts()));
    layout.add (std::make_unique<AudioParameterBool> (pid ("bypass"), "Bypass", false, boolTexts()));
    layout.add (std::make_unique<AudioParameterBool> (pid ("analyzer"), "Analyzer", true, boolTexts()));
    layout.add (std::make_unique<AudioParameterBool> (pid ("gainMatch"), "Gain Match", false, boolTexts()));

    for (int b = 0; b < numBands; ++b)
        layout.add (std::make_unique<AudioParameterChoice> (pid (bandParameterId (b, "slope")),
                                                            "Band " + String (b + 1) + " Cut Slope",
                                                            StringArray (cutSlopeNames, numCutSlopes), 0));
    return layout;
}

Processor::Processor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, "ORVEK_TAMLO_STATE", createParameterLayout())
{
    for (int b = 0; b < numBands; ++b)
    {
        auto raw = [&] (const char* word) { return parameters.getRawParameterValue (bandParameterId (b, word)); };
        bandParameters[b] = { raw ("enabled"), raw ("type"), raw ("channel"), raw ("hz"),
                              raw ("gain"), raw ("q"), raw ("slope") };
    }

    outputRaw = parameters.getRawParameterValue ("output");
    bypassRaw = parameters.getRawParameterValue ("bypass");
    analyzerRaw = parameters.getRawParameterValue ("analyzer");
    gainMatchRaw = parameters.getRawParameterValue ("gainMatch");

    for (int b = 0; b < numBands; ++b)
        parameters.state.setProperty (visibleProperty (b), false, nullptr);

    setPresetName ("Init");
    undoManager.clearUndoHistory();
    stateMirror.attach (parameters);
}

Processor::~Processor() = default;

bool Processor::isBandVisible (int band) const
{
    // Reads the tree, which is not thread-safe, so this belongs on the message thread, unlike
    // getBandSettings. A missing property counts as hidden.
    return (bool) parameters.state.getProperty (visibleProperty (band), false);
}

const juce::String Processor::getName() const { return "VESKARO EQ TAMLO"; }
void Processor::releaseResources() {}
bool Processor::acceptsMidi() const { return false; }
bool Processor::producesMidi() const { return false; }
bool Processor::hasEditor() const { return true; }
// Some hosts cannot cope with zero programs, so one fixed program is reported.
int Processor::getNumPrograms() { return 1; }
int Processor::getCurrentProgram() { return 0; }
void Processor::setCurrentProgram (int) {}
const juce::String Processor::getProgramName (int) { return "Default"; }
void Processor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    // Lets a host tie its own bypass switch to this parameter.
    return parameters.getParameter ("bypass");
}

} // namespace orvektamlo

namespace orvektamlo
{
void Processor::setPresetName (const juce::String& name)
{
    // Both writes go through the undo manager, so within one transaction a single undo restores
    // the name together with its signature.
    parameters.state.setProperty ("presetName", name, &undoManager);
    parameters.state.setProperty ("presetSignature", computePresetSignature(), &undoManager);
}
} // namespace orvektamlo
