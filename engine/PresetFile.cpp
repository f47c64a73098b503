/*
 * Saves the equaliser's bands and output level as an XML preset and loads such a file back as one
 * undoable change. Loading runs from a size-limited file read through the XML parse into a local
 * array of bands, and from there through the processor's parameter setters. Saving builds the same
 * elements from the current settings and adopts the preset name once the file is written. The
 * range checks and name rules are free functions outside the anonymous namespace, so other code
 * can apply the same rules.
 */
#include "Processor.h"
#include "PresetRules.h"

#include "safeio/NumberText.h"
#include "safeio/OutsideFile.h"
#include "safeio/SafeFileWriter.h"
#include "safeio/SafeXml.h"
#include "safeio/StrictUtf8.h"

#include <cmath>

namespace orvektamlo
{
namespace
{
const char* const presetTag = "ORVEK_TAMLO_PRESET";

// One band's settings between checking and applying, so a file refused halfway has touched no
// parameter.
struct PresetBand
{
    bool visible = false, enabled = false;
    int type = 0, channel = 0, slope = 0;
    float hz = 0.0f, gain = 0.0f, q = 0.0f;
};

// Every rule of one BAND element; slot and tag were checked by the caller.
bool readBand (const juce::XmlElement& e, PresetBand& band)
{
    if (! wholeAttributeInRange (e, "visible", 0.0, 1.0) || ! wholeAttributeInRange (e, "enabled", 0.0, 1.0))
        return false;
    if (! wholeAttributeInRange (e, "type", 0.0, 4.0) || ! wholeAttributeInRange (e, "channel", 0.0, 2.0))
        return false;
    if (! attributeInRange (e, "hz", 20.0, 20000.0) || ! attributeInRange (e, "gain", -18.0, 18.0)
        || ! attributeInRange (e, "q", 0.1, 12.0))
        return false;
    // Slope is the one optional attribute: a band without it loads as 0, but a slope that is
    // present must still be a whole number from 0 to 4.
    if (e.hasAttribute ("slope") && ! wholeAttributeInRange (e, "slope", 0.0, 4.0))
        return false;

    band.visible = e.getBoolAttribute ("visible");
    band.enabled = e.getBoolAttribute ("enabled");
    band.type = e.getIntAttribute ("type");
    band.channel = e.getIntAttribute ("channel");
    band.slope = e.getIntAttribute ("slope", 0);
    band.hz = (float) e.getDoubleAttribute ("hz");
    band.gain = (float) e.getDoubleAttribute ("gain");
    band.q = (float) e.getDoubleAttribute ("q");
    // A hidden band may not be enabled: visible 0 with enabled 1 refuses the whole preset, since
    // that band would sound without being shown.
    return band.visible || ! band.enabled;
}

// The whole document is validated before anything is applied.
bool readPreset (const juce::XmlElement& root, PresetBand (&bands)[numBands], double& output)
{
    const auto version = root.getStringAttribute ("version");
    if (! root.getTagName().equalsIgnoreCase (presetTag) || ! safeio::isSafeNumberText (version) || version.getIntValue() != 1)
        return false;
    // With exactly numBands children, slots within range and no slot twice, each slot is filled
    // exactly once, in whatever order the elements come.
    if (root.getNumChildElements() != numBands || ! attributeInRange (root, "output", -18.0, 18.0))
        return false;

    bool seen[numBands] {};
    for (int i = 0; i < numBands; ++i)
    {
        const auto& child = *root.getChildElement (i);
        const auto slotText = child.getStringAttribute ("slot");
        // A missing or unsafe slot becomes -1, which the range test below refuses before it can
        // index seen or bands.
        const int slot = child.hasAttribute ("slot") && safeio::isSafeNumberText (slotText) ? slotText.getIntValue() : -1;
        if (slot < 0 || slot >= numBands || ! child.getTagName().equalsIgnoreCase ("BAND") || seen[slot])
            return false;
        seen[slot] = true;
        if (! readBand (child, bands[slot]))
            return false;
    }

    output = root.getDoubleAttribute ("output");
    return true;
}

// CRLF line ends; a failed or short write keeps the old file.
bool writeTextSafely (const juce::File& target, const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, "\r\n");
    return safeio::replaceFileContent (target, bytes.getData(), bytes.getDataSize(), true);
}
} // namespace

std::unique_ptr<juce::XmlElement> readPresetFileXml (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! safeio::readRegularFile (file, (size_t) maxPresetFileBytes, data))
        return {};

    return safeio::parseOutsideXml (data.getData(), data.getSize());
}

// Both bounds are inclusive. The text is checked before it is converted, and a missing attribute
// fails instead of counting as 0.
bool attributeInRange (const juce::XmlElement& element, juce::StringRef name, double minimum, double maximum)
{
    const auto text = element.getStringAttribute (name);
    if (! element.hasAttribute (name) || ! safeio::isSafeNumberText (text))
        return false;

    const double v = text.getDoubleValue();
    return std::isfinite (v) && v >= minimum && v <= maximum;
}

// For 0 to 4, "3" and "3.0" pass, while "2.5" is in range but differs from its floor and fails.
bool wholeAttributeInRange (const juce::XmlElement& element, juce::StringRef name, double minimum, double maximum)
{
    if (! attributeInRange (element, name, minimum, maximum))
        return false;

    const double v = element.getStringAttribute (name).getDoubleValue();
    return v == std::floor (v);
}

// Trimming comes before the empty test, so a name of spaces alone becomes "User Preset".
juce::String presetNameForWriting (const juce::String& name)
{
    const auto trimmed = safeio::withValidCharacters (name).trim();
    return trimmed.isEmpty() ? juce::String ("User Preset") : trimmed.substring (0, maxPresetNameLength);
}

juce::String presetNameForReading (const juce::XmlElement& root, const juce::File& file)
{
    if (root.hasAttribute ("name"))
        return root.getStringAttribute ("name").substring (0, maxPresetNameLength);

    // Only the last extension goes: "Warm.v2.xml" gives "Warm.v2", and a name without a dot stays
    // whole.
    const auto fileName = safeio::withValidCharacters (file.getFileName());
    const int dot = fileName.lastIndexOfChar ('.');
    return (dot >= 0 ? fileName.substring (0, dot) : fileName).substring (0, maxPresetNameLength);
}

bool Processor::savePresetFile (const juce::File& file, const juce::String& name)
{
    juce::XmlElement root (presetTag);
    root.setAttribute ("version", 1);
    root.setAttribute ("name", presetNameForWriting (name));
    root.setAttribute ("output", (double) outputRaw->load());

    for (int band = 0; band < numBands; ++band)
    {
        const auto s = getBandSettings (band);
        auto* e = root.createNewChildElement ("BAND");
        e->setAttribute ("slot", band);
        e->setAttribute ("visible", isBandVisible (band) ? 1 : 0);
        e->setAttribute ("enabled", s.enabled ? 1 : 0);
        e->setAttribute ("type", (int) s.type);
        e->setAttribute ("channel", (int) s.channel);
        e->setAttribute ("hz", (double) s.hz);
        e->setAttribute ("gain", (double) s.gain);
        e->setAttribute ("q", (double) s.q);
        e->setAttribute ("slope", (int) s.slope);
    }

    // A failed write returns here, before the preset name changes or a transaction begins.
    if (! writeTextSafely (file, root.toString()))
        return false;

    beginTransaction ("Save preset name");
    // The name is taken from the element, so the session shows the cleaned and shortened one that
    // went into the file.
    setPresetName (root.getStringAttribute ("name"));
    return true;
}

bool Processor::loadPresetFile (const juce::File& file)
{
    const auto root = readPresetFileXml (file);
    PresetBand bands[numBands];
    double output = 0.0;

    if (root == nullptr || ! readPreset (*root, bands, output))
        return false;

    // Begun only after validation, so a refused file adds no undo step; values still pending go to
    // the transaction before it.
    beginTransaction ("Load preset");

    for (int slot = 0; slot < numBands; ++slot)
    {
        const auto& b = bands[slot];
        setBandVisible (slot, b.visible);
        setParameterValue (bandParameterId (slot, "enabled"), b.enabled ? 1.0f : 0.0f);
        setParameterValue (bandParameterId (slot, "type"), (float) b.type);
        setParameterValue (bandParameterId (slot, "channel"), (float) b.channel);
        setParameterValue (bandParameterId (slot, "hz"), b.hz);
        setParameterValue (bandParameterId (slot, "gain"), b.gain);
        setParameterValue (bandParameterId (slot, "q"), b.q);
        setParameterValue (bandParameterId (slot, "slope"), (float) b.slope);
    }

    setParameterValue ("output", (float) output);
    // The preset format holds no bypass state; loading switches bypass off so that the preset is
    // heard.
    setParameterValue ("bypass", 0.0f);
    // Moves the new parameter values into the tree while the load's transaction is current, so
    // they are undone together with the visibility changes.
    flushParameters();
    setPresetName (presetNameForReading (*root, file));
    return true;
}

} // namespace orvektamlo
