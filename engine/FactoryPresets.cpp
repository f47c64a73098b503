/*
 * Holds the built-in presets, applies one by index, and shows whether the current settings still
 * match the named preset. Loading first puts the bands back to defaults and hides them, then
 * writes the preset's rows over the first slots, so no earlier band setting remains.
 * computePresetSignature turns the current settings into one text, and getPresetDisplayName
 * compares it with the "presetSignature" text in the state. Changing that text's format would make
 * signatures already saved in sessions read as modified.
 */
#include "Processor.h"

namespace orvektamlo
{
namespace
{
// A row carries no slope, so a cut in the table gets the slope that resetBand leaves, 12 dB/oct.
struct PresetRow
{
    int type;
    float hz, gain, q;
    int channel;
};

struct FactoryPreset
{
    const char* name;
    // Only this many rows are applied, so it must equal the number of rows filled in and stay at
    // most 3.
    int numRows;
    PresetRow rows[3];
};

// Rows fill slots 0, 1, 2 in order; every other band is hidden and disabled.
const FactoryPreset factoryPresets[] {
    { "Init", 0, {} },
    { "Low Cut", 1, { { lowCut, 35.0f, 0.0f, 0.707f, stereo } } },
    { "Warmth", 2, { { lowShelf, 120.0f, 2.0f, 0.707f, stereo }, { highShelf, 7000.0f, -1.0f, 0.707f, stereo } } },
    { "Vocal Presence", 3, { { lowCut, 80.0f, 0.0f, 0.707f, stereo },
                             { bell, 280.0f, -2.0f, 1.0f, stereo },
                             { bell, 3200.0f, 2.0f, 0.8f, stereo } } },
    { "Less Mud", 1, { { bell, 300.0f, -3.0f, 1.0f, stereo } } },
    { "Air", 1, { { highShelf, 10000.0f, 2.0f, 0.707f, stereo } } },
    { "Gentle Smile", 3, { { lowShelf, 100.0f, 1.5f, 0.707f, stereo },
                           { bell, 500.0f, -1.0f, 0.7f, stereo },
                           { highShelf, 8000.0f, 1.5f, 0.707f, stereo } } },
    { "Side Low Cut", 1, { { lowCut, 100.0f, 0.0f, 0.707f, side } } },
};

constexpr int numFactoryPresets = (int) std::size (factoryPresets);

// Fixed-point with three decimals, no exponent; -0.0004 keeps its sign ("-0.000").
juce::String threeDecimals (float value)
{
    return juce::String ((double) value, 3, false);
}
} // namespace

// Table order, so a name's position here is the index loadFactoryPreset expects.
juce::StringArray Processor::getFactoryPresetNames()
{
    juce::StringArray names;
    for (const auto& preset : factoryPresets)
        names.add (preset.name);
    return names;
}

bool Processor::loadFactoryPreset (int index)
{
    const auto names = getFactoryPresetNames();
    if (index < 0 || index >= numFactoryPresets)
        return false;

    beginTransaction ("Load " + names[index]);

    for (int band = 0; band < numBands; ++band)
    {
        // False keeps resetBand from opening a transaction of its own for each band. It also shows
        // and enables the band, so the two lines below must come after it.
        resetBand (band, false);
        setBandVisible (band, false);
        setParameterValue (bandParameterId (band, "enabled"), 0.0f);
    }

    const auto& preset = factoryPresets[index];
    for (int row = 0; row < preset.numRows; ++row)
    {
        const auto& r = preset.rows[row];
        setBand (row, r.type, r.hz, r.gain, r.q, r.channel);
    }

    setParameterValue ("output", 0.0f);
    setParameterValue ("bypass", 0.0f);
    flushParameters();
    setPresetName (names[index]);
    return true;
}

// Leaves the slope alone: the caller has to reset the band first, or an earlier slope would carry
// over.
void Processor::setBand (int band, int type, float hz, float gain, float q, int channel)
{
    setBandVisible (band, true);
    setParameterValue (bandParameterId (band, "enabled"), 1.0f);
    setParameterValue (bandParameterId (band, "type"), (float) type);
    setParameterValue (bandParameterId (band, "channel"), (float) channel);
    setParameterValue (bandParameterId (band, "hz"), hz);
    setParameterValue (bandParameterId (band, "gain"), gain);
    setParameterValue (bandParameterId (band, "q"), q);
}

// A hidden, disabled stereo bell at 60 Hz, 0 dB and default Q gives "0:0:0:0:60.000:0.000:0.707;".
// With three decimals, a Q of 0.70710677 and a table value of 0.707 read the same. Bypass is not
// part of the text, so toggling it does not mark a preset as changed.
juce::String Processor::computePresetSignature() const
{
    juce::String signature;

    for (int band = 0; band < numBands; ++band)
    {
        const auto s = getBandSettings (band);
        signature << (isBandVisible (band) ? 1 : 0) << ":" << (s.enabled ? 1 : 0)
                  << ":" << (int) s.type << ":" << (int) s.channel
                  << ":" << threeDecimals (s.hz) << ":" << threeDecimals (s.gain) << ":" << threeDecimals (s.q);

        // Left out at 12 dB/oct, so signatures stored without a slope part still match such bands.
        if (s.slope != slope12)
            signature << ":slope=" << (int) s.slope;

        signature << ";";
    }

    // The raw value on purpose: the signature follows exactly what the host state holds.
    return signature + threeDecimals (outputRaw->load());
}

juce::String Processor::getPresetDisplayName() const
{
    const auto& state = parameters.state;
    const auto name = state.hasProperty ("presetName") ? state.getProperty ("presetName").toString()
                                                       : juce::String ("Custom");
    // With no stored signature the texts differ, since the computed one is never empty, and the
    // name gets its " *".
    const auto stored = state.getProperty ("presetSignature").toString();
    return computePresetSignature() == stored ? name : name + " *";
}

} // namespace orvektamlo
