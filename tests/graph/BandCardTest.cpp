// The band card: title, controls bound to the band, knob texts, reset and moving by the title.
#include "GraphTestSupport.h"

using namespace graphtest;

namespace
{
// Holds one card at a time on a plain parent, with the processor it edits. Tests call open and
// then drive the card's controls directly or through dragCard. The card is declared after the
// processor and theme, so it is also destroyed before them.
struct BandCardTest : ::testing::Test
{
    Processor processor;
    veskaroui::Theme theme;
    juce::Component parent;
    std::unique_ptr<BandCard> card;
    int closes = 0;

    BandCardTest()
    {
        parent.setLookAndFeel (&theme);
        parent.setSize (916, 482);
    }

    ~BandCardTest() override
    {
        card.reset();
        // The parent lets go of the theme while it still exists; a JUCE component must not keep a
        // look-and-feel that has been destroyed.
        parent.setLookAndFeel (nullptr);
    }

    BandCard& open (int band)
    {
        // Opening again destroys the previous card, so references returned by an earlier call
        // become invalid.
        card = std::make_unique<BandCard> (processor, band, [this] { ++closes; });
        parent.addAndMakeVisible (*card);
        card->setTopLeftPosition (100, 100);
        return *card;
    }

    juce::MouseEvent mouseOnCard (juce::Point<int> local, juce::Point<int> downLocal, bool leftDown)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local.toFloat(),
                                 leftDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, card.get(), card.get(), now, downLocal.toFloat(), now, 1, false);
    }

    // Press at a point of the card, then drag the pointer by a screen offset.
    void dragCard (juce::Point<int> pressLocal, juce::Point<int> offset)
    {
        // The order matters: the target is fixed on screen before the first move, and each later
        // event converts it to the card's position at that moment. With a stale local point the
        // card's own movement would be counted as pointer movement.
        card->mouseDown (mouseOnCard (pressLocal, pressLocal, true));
        // The card moves during the drag; the event position is relative to where it is now.
        const auto screenTarget = card->localPointToGlobal (pressLocal) + offset;
        card->mouseDrag (mouseOnCard (card->getLocalPoint (nullptr, screenTarget), pressLocal, true));
        card->mouseUp (mouseOnCard (card->getLocalPoint (nullptr, screenTarget), pressLocal, false));
    }
};

TEST_F (BandCardTest, LayoutAndCaptions)
{
    showBand (processor, 0, bell, 1000.0f, 0.0f);
    auto& c = open (0);

    EXPECT_EQ (c.getComponentID(), "tamloBandCard");
    EXPECT_EQ (c.getWidth(), 324);
    EXPECT_EQ (c.getHeight(), 194);
    EXPECT_FALSE (c.isOpaque());
    EXPECT_EQ (c.closeButton.getBounds(), juce::Rectangle<int> (290, 6, 24, 24));
    EXPECT_EQ (c.knobs[2].getBounds(), juce::Rectangle<int> (214, 83, 100, 73));
    EXPECT_EQ (c.resetButton.getBounds(), juce::Rectangle<int> (136, 162, 80, 24));
    EXPECT_EQ (c.knobLabels[0].getText(), "FREQUENCY");
    EXPECT_EQ (c.typeBox.getNumItems(), 5);
    EXPECT_EQ (c.typeBox.getItemText (3), "Low Cut");
    // Item ids are the position plus one, because JUCE keeps id 0 for no selection. Later tests
    // select by id: type 5 is High Cut, channel 3 is Side.
    EXPECT_EQ (c.channelBox.getItemId (2), 3);
    EXPECT_EQ (c.titleLabel.getTooltip(), "Drag this title to move the band editor.");
    EXPECT_TRUE (c.enableButton.getClickingTogglesState());
}

TEST_F (BandCardTest, TitleAndGainKnobFollowTheBand)
{
    showBand (processor, 2, lowCut, 100.0f, 0.0f, mid, defaultQ, slope24);
    showBand (processor, 0, bell, 1000.0f, 0.0f, stereo);

    EXPECT_EQ (open (2).titleLabel.getText(), "BAND 3  /  MID   24 dB/oct");
    // knobs[1] is the gain knob, which is disabled on a cut band; the title shows the slope there
    // instead.
    EXPECT_FALSE (card->knobs[1].isEnabled());
    EXPECT_EQ (card->titleLabel.findColour (juce::Label::textColourId), theme.getBandColour (mid));

    EXPECT_EQ (open (0).titleLabel.getText(), "BAND 1  /  ST");
    EXPECT_TRUE (card->knobs[1].isEnabled());
    EXPECT_EQ (card->typeBox.getSelectedId(), 1);
}

TEST_F (BandCardTest, TypeChangeInTheCardUpdatesAtOnce)
{
    showBand (processor, 0, bell, 1000.0f, 0.0f);
    auto& c = open (0);

    // Synchronous notification runs the listeners inside the call, so the next lines can check the
    // processor and card without a message loop.
    c.typeBox.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (processor.getBandSettings (0).type, highCut);
    EXPECT_EQ (c.titleLabel.getText(), "BAND 1  /  ST   12 dB/oct");
    EXPECT_FALSE (c.knobs[1].isEnabled());

    c.channelBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.getBandSettings (0).channel, side);
    EXPECT_EQ (c.knobs[0].findColour (juce::Slider::rotarySliderFillColourId), theme.getBandColour (side));
}

TEST_F (BandCardTest, ToggleTextFollowsBypassFromElsewhere)
{
    showBand (processor, 1, bell, 1000.0f, 0.0f);
    auto& c = open (1);
    EXPECT_EQ (c.enableButton.getButtonText(), "Band On");
    EXPECT_TRUE (c.enableButton.getToggleState());

    setParam (processor, Processor::bandParameterId (1, "enabled"), 0.0f);
    c.refresh();
    EXPECT_EQ (c.enableButton.getButtonText(), "Bypassed");

    c.enableButton.triggerClick();
    // triggerClick posts a message instead of clicking at once, so the message loop has to run
    // before the band turns on again.
    EXPECT_TRUE (pumpMessages (2000, [this] { return processor.getBandSettings (1).enabled; })) << "the toggle is attached";
}

TEST_F (BandCardTest, KnobsAreAttachedWithTheirOwnTexts)
{
    showBand (processor, 0, bell, 2500.0f, -3.5f, stereo, 1.25f);
    auto& c = open (0);

    EXPECT_NEAR (c.knobs[0].getValue(), 2500.0, 0.05);
    EXPECT_EQ (c.knobs[0].getTextFromValue (c.knobs[0].getValue()), "2.50 kHz");
    EXPECT_EQ (c.knobs[1].getTextFromValue (c.knobs[1].getValue()), "-3.5 dB");
    EXPECT_EQ (c.knobs[2].getTextFromValue (c.knobs[2].getValue()), "1.25");

    c.knobs[0].setValue (c.knobs[0].getValueFromText ("1.5K"), juce::sendNotificationSync);
    EXPECT_NEAR (processor.getBandSettings (0).hz, 1500.0f, 0.05f);
    c.knobs[1].setValue (c.knobs[1].getValueFromText ("4.25"), juce::sendNotificationSync);
    EXPECT_NEAR (processor.getBandSettings (0).gain, 4.25f, 0.01f);

    // Text the framework's number reader overflows on reads as no number.
    c.knobs[0].setValue (c.knobs[0].getValueFromText ("1e99999999999"), juce::sendNotificationSync);
    // No number reads as 0 Hz, which lies below the knob's range and lands on its 20 Hz minimum.
    // The same text gives 0 dB on the gain knob, which is inside the range and stays.
    EXPECT_NEAR (processor.getBandSettings (0).hz, 20.0f, 0.01f);
    c.knobs[1].setValue (c.knobs[1].getValueFromText ("1e99999999999"), juce::sendNotificationSync);
    EXPECT_NEAR (processor.getBandSettings (0).gain, 0.0f, 1e-6f);
}

TEST (BandCardTexts, FrequencyGainAndQ)
{
    struct F { double hz; const char* text; };
    // The unit is chosen from the unrounded value: 999.6 is below 1000, so it stays in hertz and
    // prints as 1000 Hz.
    for (const auto& f : { F { 999.6, "1000 Hz" }, F { 1000.0, "1.00 kHz" }, F { 60.0, "60 Hz" }, F { 14000.0, "14.00 kHz" } })
        EXPECT_EQ (BandCard::frequencyToText (f.hz), f.text);

    struct T { const char* text; double hz; };
    // A k of either case after the number multiplies by 1000, even behind a space or bracket.
    // Before the number it makes the text unreadable, which gives 0.
    for (const auto& t : { T { "2.5k", 2500.0 }, T { "2.5 KHz", 2500.0 }, T { "2.5 (k)", 2500.0 }, T { "k2.5", 0.0 }, T { "440", 440.0 }, T { "abc", 0.0 },
                              T { "1e99999999999", 0.0 }, T { "3e99999999999k", 0.0 }, T { "nan", 0.0 } })
        EXPECT_DOUBLE_EQ (BandCard::textToFrequency (t.text), t.hz) << t.text;

    struct G { double dB; const char* text; };
    // The plus sign depends on the value, not the printed digits: 0.004 and 0.006 both print as
    // 0.0, but the second counts as positive.
    for (const auto& g : { G { 0.004, "0.0 dB" }, G { 0.006, "+0.0 dB" }, G { 2.0, "+2.0 dB" }, G { -3.5, "-3.5 dB" } })
        EXPECT_EQ (BandCard::gainToText (g.dB), g.text);

    EXPECT_EQ (BandCard::qToText (0.70710677), "0.71");
}

TEST_F (BandCardTest, ResetRestoresTheBandInResetBand)
{
    // Each setting differs from its reset value, so one that the reset skips would show.
    showBand (processor, 4, highCut, 300.0f, 6.0f, side, 3.0f, slope48, false);
    auto& c = open (4);
    // Pending edits are flushed before the history is cleared, so the set-up cannot add a
    // transaction after the clear.
    processor.flushParameters();
    processor.undoManager.clearUndoHistory();

    c.resetButton.onClick();
    const auto s = processor.getBandSettings (4);
    EXPECT_TRUE (s.enabled);
    EXPECT_EQ (s.type, bell);
    EXPECT_EQ (s.channel, stereo);
    EXPECT_NEAR (s.hz, 5500.0f, 0.01f);
    EXPECT_FLOAT_EQ (s.gain, 0.0f);
    EXPECT_NEAR (s.q, defaultQ, 1.0e-3f);
    EXPECT_EQ (s.slope, slope12);
    EXPECT_EQ (c.titleLabel.getText(), "BAND 5  /  ST");
    processor.flushParameters();
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Reset band");
}

TEST_F (BandCardTest, CloseButtonCallsTheGivenCallback)
{
    auto& c = open (0);
    c.closeButton.onClick();
    EXPECT_EQ (closes, 1);
}

TEST_F (BandCardTest, TitleDragMovesTheCardButStaysInside)
{
    open (0);
    dragCard ({ 150, 10 }, { 40, 25 });
    EXPECT_EQ (card->getPosition(), juce::Point<int> (140, 125));

    dragCard ({ 150, 10 }, { 5000, 5000 });
    // The card keeps 8 pixels to the edges: 916 - 8 - 324 = 584 across and 482 - 8 - 194 = 280
    // down.
    EXPECT_EQ (card->getPosition(), juce::Point<int> (916 - 8 - 324, 482 - 8 - 194));

    dragCard ({ 150, 10 }, { -5000, -5000 });
    EXPECT_EQ (card->getPosition(), juce::Point<int> (8, 8));

    dragCard ({ 150, 40 }, { 100, 100 });
    EXPECT_EQ (card->getPosition(), juce::Point<int> (8, 8)) << "below the title zone the card stays";

    // The upper bound across becomes 300 - 8 - 324 = -32, below the lower bound of 8, so the order
    // in which the limits apply decides the result.
    parent.setSize (300, 150);
    dragCard ({ 150, 10 }, { 50, 50 });
    EXPECT_EQ (card->getPosition(), juce::Point<int> (8, 8)) << "too small: the lower bounds win";
}
} // namespace
