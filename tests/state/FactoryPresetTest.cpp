/*
 * Checks the factory presets against a table of expected bands, together with the signature text
 * and the preset name shown to the user. The signature is computed from the current bands and
 * output and compared with the one stored in the state; a difference adds " *" to the name. Most
 * load tests start from altered values, so anything a preset fails to overwrite shows up.
 */
#include "StateFixture.h"

using namespace orvektamlo;
using namespace tamlotest;

namespace
{
// One band that a preset shows, with slots counted from 0. Slope has no field because each loaded
// band is expected to have slope12.
struct Row
{
    int slot, type;
    float hz, gain, q;
    int channel;
};

// The name is checked in two places, as the displayed preset name and after "Load " in the undo
// description. Slots without a row must be hidden and hold their defaults.
struct PresetCase
{
    int index;
    const char* name;
    std::vector<Row> rows;
};

// The empty list for "Init" means six default bands. A Q of 0.707 is the value after snapping to
// the parameter's 0.001 step.
const std::vector<PresetCase> presetTable {
    { 0, "Init", {} },
    { 1, "Low Cut", { { 0, lowCut, 35.0f, 0.0f, 0.707f, stereo } } },
    { 2, "Warmth", { { 0, lowShelf, 120.0f, 2.0f, 0.707f, stereo }, { 1, highShelf, 7000.0f, -1.0f, 0.707f, stereo } } },
    { 3, "Vocal Presence", { { 0, lowCut, 80.0f, 0.0f, 0.707f, stereo }, { 1, bell, 280.0f, -2.0f, 1.0f, stereo },
                             { 2, bell, 3200.0f, 2.0f, 0.8f, stereo } } },
    { 4, "Less Mud", { { 0, bell, 300.0f, -3.0f, 1.0f, stereo } } },
    { 5, "Air", { { 0, highShelf, 10000.0f, 2.0f, 0.707f, stereo } } },
    { 6, "Gentle Smile", { { 0, lowShelf, 100.0f, 1.5f, 0.707f, stereo }, { 1, bell, 500.0f, -1.0f, 0.7f, stereo },
                           { 2, highShelf, 8000.0f, 1.5f, 0.707f, stereo } } },
    { 7, "Side Low Cut", { { 0, lowCut, 100.0f, 0.0f, 0.707f, side } } },
};

// Leaves every band in a non-default state, so a load must overwrite all of it.
void scramble (Processor& p)
{
    for (int b = 0; b < numBands; ++b)
    {
        p.parameters.state.setProperty (Processor::visibleProperty (b), true, nullptr);
        setBandParams (p, b, highCut, 333.0f, 7.0f, 5.0f, slope36, mid);
    }
    // A load resets output and bypass but must keep analyzer and gainMatch, so all four get values
    // that tell the two cases apart.
    setParam (p, "output", 5.0f);
    setParam (p, "bypass", 1.0f);
    setParam (p, "analyzer", 0.0f);
    setParam (p, "gainMatch", 1.0f);
}

// Each band reads visible:enabled:type:channel:hz:gain:q with three decimals, bands are separated
// by ";", and the output gain comes last.
const char* const defaultSignature = "0:0:0:0:60.000:0.000:0.707;0:0:0:0:180.000:0.000:0.707;"
                                     "0:0:0:0:600.000:0.000:0.707;0:0:0:0:1800.000:0.000:0.707;"
                                     "0:0:0:0:5500.000:0.000:0.707;0:0:0:0:14000.000:0.000:0.707;0.000";
} // namespace

TEST (FactoryPresets, NamesInOrder)
{
    EXPECT_EQ (Processor::getFactoryPresetNames(),
               (juce::StringArray { "Init", "Low Cut", "Warmth", "Vocal Presence", "Less Mud", "Air",
                                    "Gentle Smile", "Side Low Cut" }));
}

TEST (FactoryPresets, EveryPresetSetsExactlyItsRows)
{
    for (const auto& preset : presetTable)
    {
        Processor p;
        scramble (p);
        p.flushParameters();
        p.undoManager.clearUndoHistory();

        ASSERT_TRUE (p.loadFactoryPreset (preset.index)) << preset.name;

        for (int b = 0; b < numBands; ++b)
        {
            SCOPED_TRACE (std::string (preset.name) + " band " + std::to_string (b));
            const auto s = p.getBandSettings (b);
            EXPECT_EQ (s.slope, slope12);
            // The slots within a preset's rows are unique, so the first match is the only one.
            auto row = std::find_if (preset.rows.begin(), preset.rows.end(), [b] (const Row& r) { return r.slot == b; });
            if (row == preset.rows.end())
            {
                EXPECT_FALSE (p.isBandVisible (b));
                expectBand (s, { false, bell, stereo, bandDefaultFrequencies[b], 0.0f, 0.707f, slope12 });
                continue;
            }
            EXPECT_TRUE (p.isBandVisible (b));
            EXPECT_TRUE (s.enabled);
            EXPECT_EQ (s.type, row->type);
            EXPECT_EQ (s.channel, row->channel);
            // The tolerance grows with the frequency, as float precision does: 0.1 Hz at 10000 Hz,
            // but 0.00035 Hz at 35 Hz.
            EXPECT_NEAR (s.hz, row->hz, row->hz * 1e-5f);
            EXPECT_FLOAT_EQ (s.gain, row->gain);
            EXPECT_NEAR (s.q, row->q, 1e-6f);
        }

        EXPECT_EQ (p.parameters.getRawParameterValue ("output")->load(), 0.0f);
        EXPECT_EQ (p.parameters.getRawParameterValue ("bypass")->load(), 0.0f);
        EXPECT_EQ (p.parameters.getRawParameterValue ("analyzer")->load(), 0.0f) << "analyzer untouched";
        EXPECT_EQ (p.parameters.getRawParameterValue ("gainMatch")->load(), 1.0f) << "gain match untouched";
        EXPECT_EQ (p.getPresetDisplayName(), preset.name);
        // A single entry shows that the band resets inside the load join its transaction instead
        // of adding "Reset band" steps.
        EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray { juce::String ("Load ") + preset.name });
    }
}

TEST (FactoryPresets, OutOfRangeIndexChangesNothing)
{
    Processor p;
    scramble (p);
    p.addBand (100.0f, 1.0f);
    const auto before = observableState (p);
    // Valid indexes are 0 to 7, so -1 and 8 are the nearest values outside on either side.
    for (int index : { -1, 8, 1000 })
        EXPECT_FALSE (p.loadFactoryPreset (index));
    EXPECT_EQ (observableState (p), before);
}

TEST (FactoryPresets, OneUndoRestoresBandsNameAndSignature)
{
    Processor p;
    ASSERT_TRUE (p.loadFactoryPreset (2));
    // Moving the shelf from 120 to 150 Hz makes the current signature differ from the stored one,
    // hence the star. This edit precedes the load, so undoing the load must not undo it.
    setParam (p, bandId (0, "hz"), 150.0f);
    const auto before = observableState (p);
    const auto beforeName = p.getPresetDisplayName();
    ASSERT_EQ (beforeName, "Warmth *");

    ASSERT_TRUE (p.loadFactoryPreset (7));
    p.undoManager.undo();

    // The last two "|" fields of the state text are cut off on both sides before comparing.
    EXPECT_EQ (observableState (p).upToLastOccurrenceOf ("|", false, false).upToLastOccurrenceOf ("|", false, false),
               before.upToLastOccurrenceOf ("|", false, false).upToLastOccurrenceOf ("|", false, false));
    EXPECT_EQ (p.getPresetDisplayName(), "Warmth *");
}

TEST (PresetSignature, DefaultBandsGiveTheDefaultText)
{
    Processor p;
    setExactDefaults (p);
    EXPECT_EQ (p.computePresetSignature(), defaultSignature);
}

TEST (PresetSignature, FormatRules)
{

    Processor p;
    setExactDefaults (p);
    p.parameters.state.setProperty (Processor::visibleProperty (0), true, nullptr);
    // lowCut is written as 3, side as 2 and slope48 as "slope=4". The slope part appears because
    // this is a cut with a slope other than 12 dB/oct.
    setBandParams (p, 0, lowCut, 100.0f, 0.0f, 0.707f, slope48, side);
    setBandParams (p, 1, lowCut, 100.0f, 0.0f, 0.707f, slope12, stereo); // a cut at 12 dB/oct: no slope part
    setRaw (p, bandId (2, "gain"), -0.0004f);   // rounds to zero, keeps its sign
    setRaw (p, bandId (3, "q"), 0.7075f);       // the float lies below the tie: 0.707
    setRaw (p, bandId (4, "gain"), 0.0625f);    // an exact binary tie rounds to even: 0.062
    setRaw (p, bandId (5, "hz"), 99999.0f);     // read clamped
    setRaw (p, "output", -19.5f);               // read raw, not clamped

    // The second band starts with "0:1" because it is enabled but hidden; the two switches are
    // separate fields.
    EXPECT_EQ (p.computePresetSignature(),
               "1:1:3:2:100.000:0.000:0.707:slope=4;"
               "0:1:3:0:100.000:0.000:0.707;"
               "0:0:0:0:600.000:-0.000:0.707;"
               "0:0:0:0:1800.000:0.000:0.707;"
               "0:0:0:0:5500.000:0.062:0.707;"
               "0:0:0:0:20000.000:0.000:0.707;"
               "-19.500");

    // The output gain follows the same sign rule as the band gains, so a tiny negative value is
    // written as "-0.000".
    setRaw (p, "output", -0.0001f);
    EXPECT_TRUE (p.computePresetSignature().endsWith (";-0.000"));
}

TEST (PresetDisplayName, StarFollowsTheSignature)
{
    Processor p;
    ASSERT_TRUE (p.loadFactoryPreset (2));
    const auto hz = bandId (1, "hz");

    setParam (p, hz, 7001.0f);
    EXPECT_EQ (p.getPresetDisplayName(), "Warmth *");
    setParam (p, hz, 7000.0f);
    EXPECT_EQ (p.getPresetDisplayName(), "Warmth");
    // Floats near 7000 lie about 0.00049 apart, so this is stored as roughly 7000.00049 and still
    // printed as 7000.000.
    setRaw (p, hz, 7000.0005f); // below the third decimal
    EXPECT_EQ (p.getPresetDisplayName(), "Warmth");

    // These three are not part of the signature, so switching them leaves the name unmarked.
    for (const char* id : { "bypass", "analyzer", "gainMatch" })
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (1.0f - param->getValue());
        EXPECT_EQ (p.getPresetDisplayName(), "Warmth") << id;
    }

    setParam (p, "output", 0.5f);
    EXPECT_EQ (p.getPresetDisplayName(), "Warmth *");
    // The output goes back to 0 first, so that the next star comes from the visibility of band 4
    // alone.
    setParam (p, "output", 0.0f);
    p.parameters.state.setProperty (Processor::visibleProperty (4), true, nullptr);
    EXPECT_EQ (p.getPresetDisplayName(), "Warmth *");
}

TEST (PresetDisplayName, MissingAndEmptyProperties)
{
    Processor p;
    // Without a name the text falls back to "Custom". The stored signature still matches here, so
    // the star appears only once that property is removed too.
    p.parameters.state.removeProperty ("presetName", nullptr);
    EXPECT_EQ (p.getPresetDisplayName(), "Custom");
    p.parameters.state.removeProperty ("presetSignature", nullptr);
    EXPECT_EQ (p.getPresetDisplayName(), "Custom *");

    // An empty name is a property that exists, so it is shown as it is, without the fallback and
    // without a star.
    p.setPresetName ("");
    EXPECT_EQ (p.getPresetDisplayName(), "");
}

TEST (FactoryPresets, EveryChangeIsItsOwnGesture)
{
    Processor p;
    GestureRecorder host (p);
    ASSERT_TRUE (p.loadFactoryPreset (3));

    // 6 resets of 7 changes, 6 disables, 3 rows of 6, output and bypass.
    ASSERT_EQ (host.events.size(), (size_t) 3 * (6 * 7 + 6 + 3 * 6 + 2));
    for (size_t i = 0; i < host.events.size(); i += 3)
    {
        // "begin " has six characters, so the rest is the parameter index that all three events of
        // the group must share.
        const auto index = host.events[i].substr (6);
        EXPECT_EQ (host.events[i], "begin " + index);
        EXPECT_EQ (host.events[i + 1], "value " + index);
        EXPECT_EQ (host.events[i + 2], "end " + index);
    }
    EXPECT_EQ (host.events.back(), "end " + std::to_string (indexOf (p, "bypass")));
}
