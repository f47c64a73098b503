#include "editor/BandCard.h"

#include "engine/Processor.h"
#include "safeio/NumberText.h"
#include "uikit/Fonts.h"
#include "uikit/Theme.h"

namespace orvektamlo
{
namespace
{
// Height of the strip that starts a drag; it reaches just below the title label, which ends at 30.
constexpr int titleDragZone = 32;
constexpr int edgeMargin = 8;
} // namespace

// 1530 becomes "1.53 kHz" and 440.4 becomes "440 Hz".
juce::String BandCard::frequencyToText (double hz)
{
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 2) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

double BandCard::textToFrequency (const juce::String& text)
{
    const auto value = safeio::readNumberText (text);
    return text.containsIgnoreCase ("k") ? value * 1000.0 : value;
}

// Adds the plus sign that String leaves out for positive numbers: 6 gives "+6.0 dB", while 0 stays
// unsigned.
juce::String BandCard::gainToText (double dB)
{
    return (dB > 0.005 ? "+" : "") + juce::String (dB, 1) + " dB";
}

juce::String BandCard::qToText (double q)
{
    return juce::String (q, 2);
}

BandCard::BandCard (Processor& p, int bandIndex, std::function<void()> onClose)
    : processor (p), band (bandIndex)
{
    setComponentID ("tamloBandCard");
    setOpaque (false);

    titleLabel.setText ("BAND " + juce::String (band + 1), juce::dontSendNotification);
    titleLabel.setFont (veskaroui::makeFont (12.0f, true));
    titleLabel.setColour (juce::Label::textColourId, bandColour());
    // Presses on the title reach the card, which moves by it.
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setTooltip ("Drag this title to move the band editor.");
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (closeButton);
    closeButton.onClick = std::move (onClose);

    // Item ids start at 1 because a combo box uses 0 for "nothing selected". The lists must be
    // filled before attachControls(), since an attachment selects an item by its position among
    // those present.
    typeBox.addItemList (juce::StringArray (filterTypeNames, numFilterTypes), 1);
    channelBox.addItemList (juce::StringArray (channelModeNames, numChannelModes), 1);
    addAndMakeVisible (typeBox);
    addAndMakeVisible (channelBox);

    enableButton.setClickingTogglesState (true);
    addAndMakeVisible (enableButton);
    addAndMakeVisible (resetButton);
    enableButton.setColour (juce::TextButton::buttonOnColourId, bandColour());
    resetButton.onClick = [this]
    {
        processor.resetBand (band, true);
        refresh();
    };

    setUpKnob (0, "FREQUENCY");
    setUpKnob (1, "GAIN");
    setUpKnob (2, "Q");
    attachControls();

    // Set after attaching, so the selections the attachments make at the start do not each cause a
    // refresh; the call below does it once for all controls.
    typeBox.onChange = [this] { refresh(); };
    channelBox.onChange = [this] { refresh(); };

    setSize (cardWidth, cardHeight);
    refresh();
}

BandCard::~BandCard() = default;

void BandCard::setUpKnob (int index, const juce::String& caption)
{
    auto& knob = knobs[index];
    addAndMakeVisible (knob);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 94, 22);
    knob.setColour (juce::Slider::rotarySliderFillColourId, bandColour());

    auto& label = knobLabels[index];
    label.setText (caption, juce::dontSendNotification);
    label.setFont (veskaroui::makeFont (10.0f, false));
    label.setColour (juce::Label::textColourId, veskaroui::Theme::get (*this).textDim);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
}

void BandCard::attachControls()
{
    auto& state = processor.parameters;
    auto id = [this] (const char* field) { return Processor::bandParameterId (band, field); };

    frequencyAttachment = std::make_unique<SliderAttachment> (state, id ("hz"), knobs[0]);
    gainAttachment = std::make_unique<SliderAttachment> (state, id ("gain"), knobs[1]);
    qAttachment = std::make_unique<SliderAttachment> (state, id ("q"), knobs[2]);
    typeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, id ("type"), typeBox);
    channelAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, id ("channel"), channelBox);
    enabledAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id ("enabled"), enableButton);

    // The attachments install the parameters' own texts; ours go on top of them.
    knobs[0].textFromValueFunction = [] (double v) { return frequencyToText (v); };
    knobs[0].valueFromTextFunction = [] (const juce::String& t) { return textToFrequency (t); };
    knobs[1].textFromValueFunction = [] (double v) { return gainToText (v); };
    knobs[2].textFromValueFunction = [] (double v) { return qToText (v); };

    // The attachments have already written each knob's text with the parameter's formatter, so it
    // is rewritten here with the new functions.
    for (auto& knob : knobs)
        knob.updateText();
}

// The clamp keeps an unexpected channel value within the three colours asked of the theme.
juce::Colour BandCard::bandColour() const
{
    const int channel = juce::jlimit (0, 2, (int) processor.getBandSettings (band).channel);
    return veskaroui::Theme::get (*this).getBandColour (channel);
}

// Safe to call repeatedly: it takes one snapshot of the band and sets every dependent property
// from it. Cut filters have no use for gain, so that knob is disabled for them and the title shows
// their slope instead.
void BandCard::refresh()
{
    const auto s = processor.getBandSettings (band);
    knobs[1].setEnabled (! isCutType (s.type));

    const auto colour = bandColour();
    const auto slopeSuffix = isCutType (s.type)
        ? "   " + juce::String (cutSlopeName (s.slope))
        : juce::String();

    titleLabel.setText ("BAND " + juce::String (band + 1) + "  /  "
                            + channelShortNames[juce::jlimit (0, 2, s.channel)] + slopeSuffix,
                        juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, colour);
    enableButton.setColour (juce::TextButton::buttonOnColourId, colour);
    for (auto& knob : knobs)
        knob.setColour (juce::Slider::rotarySliderFillColourId, colour);

    // The graph refreshes an open card on every tick; only a new colour changes its own drawing.
    if (colour != paintedColour)
    {
        paintedColour = colour;
        repaint();
    }

    const juce::String toggleText = s.enabled ? "Band On" : "Bypassed";
    if (enableButton.getButtonText() != toggleText)
        enableButton.setButtonText (toggleText);
}

// Label colours are copied from the theme when set, so a new look reaches the captions only if
// they are set again. The band colour also comes from the theme, hence the refresh.
void BandCard::lookAndFeelChanged()
{
    const auto dim = veskaroui::Theme::get (*this).textDim;
    for (auto& label : knobLabels)
        label.setColour (juce::Label::textColourId, dim);
    refresh();
}

void BandCard::paint (juce::Graphics& g)
{
    const auto& theme = veskaroui::Theme::get (*this);
    auto r = getLocalBounds().toFloat();
    // Takes half a pixel off each side, so the one-pixel outline, drawn centred on its path, stays
    // inside the card. The lower bound of 0 avoids a negative size on an empty card.
    r = r.withSizeKeepingCentre (juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f));

    g.setGradientFill (juce::ColourGradient::vertical (theme.panel.brighter (0.1f), r.getY(), theme.background, r.getBottom()));
    g.fillRoundedRectangle (r, 7.0f);
    g.setColour (bandColour().withAlpha (0.65f));
    g.drawRoundedRectangle (r, 7.0f, 1.0f);
}

void BandCard::resized()
{
    titleLabel.setBounds (12, 6, 264, 24);
    closeButton.setBounds (getWidth() - 34, 6, 24, 24);
    typeBox.setBounds (12, 36, 156, 26);
    channelBox.setBounds (178, 36, 134, 26);

    for (int i = 0; i < 3; ++i)
    {
        // The columns start at 10, 112 and 214; with a width of 100 that leaves a gap of 2 between
        // knobs.
        const int x = 10 + 102 * i;
        knobLabels[i].setBounds (x, 68, 100, 16);
        knobs[i].setBounds (x, 83, 100, 73);
    }

    enableButton.setBounds (12, 162, 112, 24);
    resetButton.setBounds (136, 162, 80, 24);
}

void BandCard::mouseDown (const juce::MouseEvent& e)
{
    // Decided once per press: a drag that begins lower down never moves the card, even if the
    // pointer later enters the title strip.
    draggingTitle = e.mods.isLeftButtonDown() && e.y < titleDragZone;
    // Screen coordinates, because the card moves under the pointer and positions relative to it
    // would shift with every step.
    dragStartScreen = e.getScreenPosition();
    dragStartPosition = getPosition();
}

void BandCard::mouseDrag (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();
    if (! draggingTitle || parent == nullptr)
        return;

    // In a parent 800 wide the area runs from 8 to 792, so a card 300 wide can have its left edge
    // from 8 to 492.
    const auto area = parent->getLocalBounds().reduced (edgeMargin);
    // Measured from the start of the drag rather than from the last event, so clamping at an edge
    // adds no lasting offset between pointer and card.
    const auto target = dragStartPosition + (e.getScreenPosition() - dragStartScreen);

    // Where the card does not fit, the lower bound wins.
    const int x = juce::jmax (area.getX(), juce::jmin (target.x, area.getRight() - getWidth()));
    const int y = juce::jmax (area.getY(), juce::jmin (target.y, area.getBottom() - getHeight()));
    setTopLeftPosition (x, y);
}

void BandCard::mouseUp (const juce::MouseEvent&)
{
    draggingTitle = false;
}

} // namespace orvektamlo
