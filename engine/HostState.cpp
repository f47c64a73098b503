#include "Processor.h"
#include "PresetRules.h"

#include "safeio/NumberText.h"
#include "safeio/SafeXml.h"

#include <cmath>
#include <cstring>

namespace orvektamlo
{
namespace
{
const juce::Identifier editionId ("edition");
// The names the parameter tree gives its children's properties.
const juce::Identifier parameterIdProperty ("id");
const juce::Identifier parameterValueProperty ("value");

// Our states are a few kilobytes: a root with about twenty attributes and one child per parameter.
// The caps leave ample room and keep a hostile chunk's parse and restore short.
constexpr size_t maxStateTextBytes = 256 * 1024;
constexpr safeio::XmlLimits stateLimits { 8, 1024, 64 };

struct EditorSetting
{
    const char* id;
    int defaultValue, minimum, maximum;
};

constexpr EditorSetting widthSetting { "editorWidth", 1060, 940, 1440 };
constexpr EditorSetting heightSetting { "editorHeight", 700, 600, 900 };
constexpr EditorSetting selectedSetting { "editorSelected", 2, 0, numBands - 1 };

// Attributes from XML are texts; the framework's own conversion of them negates INT_MIN.
int restoredInt (const juce::ValueTree& state, const EditorSetting& s)
{
    const auto value = state.hasProperty (s.id) ? safeio::readIntText (state.getProperty (s.id).toString()) : s.defaultValue;
    return juce::jlimit (s.minimum, s.maximum, value);
}

bool restoredBool (const juce::ValueTree& state, const juce::Identifier& id, bool defaultValue)
{
    return state.hasProperty (id) ? safeio::readBoolText (state.getProperty (id).toString()) : defaultValue;
}

// ValueTree::fromXml decodes an attribute named "base64:..." as binary data sized by the number
// before its '.' (a negative one asks for 2^64 - 2 bytes), and asserts on text elements. Neither
// is ever written into a state, so a chunk holding one is not ours.
bool holdsOnlyPlainAttributes (const juce::XmlElement& element)
{
    if (element.isTextElement())
        return false;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i).startsWith ("base64:"))
            return false;
    for (auto* child : element.getChildIterator())
        if (! holdsOnlyPlainAttributes (*child))
            return false;
    return true;
}

// Host automation, not user edits: the values are set without change gestures.
void setWithoutGesture (juce::RangedAudioParameter& p, float value)
{
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}
} // namespace

Processor::StateMirror::~StateMirror()
{
    root.removeListener (this);
}

void Processor::StateMirror::attach (juce::AudioProcessorValueTreeState& tree)
{
    root = tree.state;
    rootType = root.getType();
    for (const auto& child : root)
    {
        const auto id = child.getProperty (parameterIdProperty);
        children.push_back ({ child.getType(), id, tree.getRawParameterValue (id.toString()) });
    }
    mirrorProperties();
    root.addListener (this);
}

void Processor::StateMirror::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (tree == root)
        mirrorProperties();
}

void Processor::StateMirror::mirrorProperties()
{
    juce::NamedValueSet now;
    for (int i = 0; i < root.getNumProperties(); ++i)
    {
        const auto name = root.getPropertyName (i);
        now.set (name, root.getProperty (name));
    }
    const juce::ScopedLock hold (lock);
    properties = std::move (now);
}

// The tree as the message thread's flush would leave it: the parameters' children carry the
// values the parameters hold now.
juce::ValueTree Processor::StateMirror::copy() const
{
    juce::ValueTree state (rootType);
    {
        const juce::ScopedLock hold (lock);
        for (const auto& property : properties)
            state.setProperty (property.name, property.value, nullptr);
    }
    for (const auto& c : children)
    {
        juce::ValueTree child (c.type);
        child.setProperty (parameterIdProperty, c.id, nullptr);
        child.setProperty (parameterValueProperty, c.value->load(), nullptr);
        state.appendChild (child, nullptr);
    }
    return state;
}

// The VST3 contract has hosts ask on the message thread; one that asks elsewhere (a background
// save) must not read the tree while the message thread edits it, nor flush into its undo history.
void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = juce::MessageManager::existsAndIsCurrentThread() ? parameters.copyState() : stateMirror.copy();
    state.setProperty (editionId, "Tamlo", nullptr);
    state.setProperty ("editorWidth", editorWidth.load(), nullptr);
    state.setProperty ("editorHeight", editorHeight.load(), nullptr);
    state.setProperty ("editorSelected", editorSelected.load(), nullptr);
    state.setProperty ("autoCard", autoCard.load(), nullptr);
    state.setProperty ("showBandControls", showBandControls.load(), nullptr);
    state.setProperty ("showBandBar", showBandBar.load(), nullptr);
    state.setProperty ("analyzerTilt", analyzerTilt.load(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void Processor::restoreParameters (const juce::ValueTree& state)
{
    bool gainMatchApplied = false;
    bool slopeApplied[numBands] {};

    for (const auto& child : state)
    {
        const auto id = child.getProperty ("id").toString();
        const auto valueText = child.getProperty ("value").toString();
        auto* p = parameters.getParameter (id);
        if (p == nullptr || ! safeio::isSafeNumberText (valueText))
            continue;

        const float value = child.hasProperty ("value") ? valueText.getFloatValue() : 0.0f;
        if (! std::isfinite (value))
            continue;

        setWithoutGesture (*p, value);
        gainMatchApplied = gainMatchApplied || id == "gainMatch";
        for (int band = 0; band < numBands; ++band)
            slopeApplied[band] = slopeApplied[band] || id == bandParameterId (band, "slope");
    }

    // Older states lack these children; they mean off and 12 dB/oct, not "keep".
    if (! gainMatchApplied)
        parameters.getParameter ("gainMatch")->setValueNotifyingHost (0.0f);
    for (int band = 0; band < numBands; ++band)
        if (! slopeApplied[band])
            parameters.getParameter (bandParameterId (band, "slope"))->setValueNotifyingHost (0.0f);
}

std::unique_ptr<juce::XmlElement> Processor::readStateXml (const void* data, int sizeInBytes)
{
    // The framework's binary layout: "VC2!", the text's length, the text. The text is checked
    // before it is parsed, as all outside text is.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto stated = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    if (stated <= 0)
        return {};

    // As the framework's reader does, the text ends at the given length or at its first zero byte
    // (the terminator that follows it), whichever comes first.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto available = (size_t) juce::jmin (sizeInBytes - 8, stated);
    const auto* terminator = static_cast<const char*> (std::memchr (text, 0, available));
    const auto length = terminator != nullptr ? (size_t) (terminator - text) : available;
    if (length > maxStateTextBytes)
        return {};

    auto xml = safeio::parseOutsideXml (text, length, stateLimits);
    if (xml == nullptr || ! holdsOnlyPlainAttributes (*xml))
        return {};
    return xml;
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    const auto state = juce::ValueTree::fromXml (*xml);
    restoreParameters (state);

    for (int band = 0; band < numBands; ++band)
        parameters.state.setProperty (visibleProperty (band),
                                      restoredBool (state, visibleProperty (band), true), nullptr);

    editorWidth = restoredInt (state, widthSetting);
    editorHeight = restoredInt (state, heightSetting);
    editorSelected = restoredInt (state, selectedSetting);
    autoCard = restoredBool (state, "autoCard", true);
    showBandControls = restoredBool (state, "showBandControls", false);
    showBandBar = restoredBool (state, "showBandBar", false);
    analyzerTilt = restoredBool (state, "analyzerTilt", false);

    // Copied as saved: the signature tells whether the restored settings still match the preset.
    // The name is cut to the length a preset file's name is, and the signature to one that holds
    // any of ours, so that the state always saves to a chunk this reader takes: the writer
    // escapes characters into up to ten bytes, and a long text read near the cap would save past it.
    parameters.state.setProperty ("presetName", state.getProperty ("presetName", "Custom").toString()
                                                    .substring (0, maxPresetNameLength), nullptr);
    parameters.state.setProperty ("presetSignature", state.getProperty ("presetSignature", "").toString()
                                                         .substring (0, maxPresetSignatureLength), nullptr);

    // Without this flush the parameter tree's timer would later record the restored values as
    // an undoable change, and undo would take the session back to the values before restoring.
    flushParameters();
    undoManager.clearUndoHistory();
}

} // namespace orvektamlo
