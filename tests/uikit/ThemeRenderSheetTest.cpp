// Renders a sample panel of controls in every palette for a person to look at.
#include "UikitTestSupport.h"

#include "uikit/Theme.h"

#include <memory>
#include <vector>

using veskaroui::Theme;

namespace
{
// The constructor creates the controls, resized places them and paint draws what lies behind and
// between them. The theme is held by reference and must outlive the sheet.
class SampleSheet : public juce::Component
{
public:
    explicit SampleSheet (Theme& t) : theme (t)
    {
        setLookAndFeel (&theme);
        // The arguments are text, component ID, toggle state and enabled state.
        addButton ("Plain", {}, false, true);
        addButton ("Toggled", {}, true, true);
        addButton ("Disabled", {}, false, false);
        addButton ("Try the full", "trialBuy", false, true);
        addButton ("Buy full", "tamloBuyFull", false, true);
        addButton ("Theme", "themeSwitch", false, true);
        addButton ("Undo", "headerUndo", false, true);
        addButton ("Redo", "headerRedo", false, false);
        addButton ("Settings", "headerSettings", false, true);
        addButton ({}, "presetPrev", false, true);
        addButton ({}, "presetNext", false, true);
        addButton ({}, "closeBand", false, true);
        addButton ({}, "bandActive", true, true);
        addButton ("Options", "analyzerOptions", false, true);
        addButton ({}, "clipExpand", false, true);

        addToggle ("Gain match", {}, true);
        addToggle ("Analyzer", {}, false);
        addToggle ("CLIP", {}, true);
        addToggle ("TRACE", "trace", true);
        addToggle ("BYPASS", "globalBypass", false);

        combo.addItemList ({ "Bell", "Low Shelf", "High Cut" }, 1);
        combo.setSelectedId (2);
        addAndMakeVisible (combo);
        chip.setComponentID ("eqRange");
        chip.addItem ("12", 1);
        chip.setSelectedId (1);
        addAndMakeVisible (chip);

        for (auto* knob : { &knobA, &knobB })
        {
            knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 16);
            knob->setRange (0.0, 1.0);
            addAndMakeVisible (*knob);
        }
        knobA.setValue (0.65);
        knobB.setValue (0.3);
        knobB.setEnabled (false);
        bar.setSliderStyle (juce::Slider::LinearHorizontal);
        bar.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        bar.setRange (-18.0, 18.0);
        // The value lies (6 + 18) / 36, or two thirds, of the way along the range.
        bar.setValue (6.0);
        addAndMakeVisible (bar);

        // This comes last because setSize calls resized, which can place only the buttons and
        // toggles already in the vectors.
        setSize (640, 420);
    }

    ~SampleSheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (theme.background);
        theme.drawPanel (g, { 8.0f, 8.0f, 624.0f, 36.0f });
        g.setColour (theme.text);
        g.setFont (theme.scaledFont (14.0f, true));
        g.drawText ("Palette " + juce::String (theme.themeIndex), 20, 8, 300, 36, juce::Justification::centredLeft);

        // A popup menu as it would be drawn.
        const juce::Rectangle<int> menu (400, 200, 220, 120);
        // The state is saved so that the clip and origin do not affect the badges and handles
        // drawn later. The clip must come before the move: menu is in sheet coordinates, and after
        // setOrigin the same rectangle would start at (800, 400), outside the 640 wide sheet.
        g.saveState();
        g.reduceClipRegion (menu);
        g.setOrigin (menu.getPosition());
        theme.drawPopupMenuBackground (g, menu.getWidth(), menu.getHeight());
        // The rows stack without gaps: items 24 high at 4, 28, 61 and 85 and a separator 9 high at
        // 52, ending at 109 of the menu's 120. A width of 218 leaves one pixel on either side.
        theme.drawPopupMenuItem (g, { 1, 4, 218, 24 }, false, true, false, true, false, "Ticked", {}, nullptr, nullptr);
        theme.drawPopupMenuItem (g, { 1, 28, 218, 24 }, false, true, true, false, true, "Highlighted", "Ctrl+H", nullptr, nullptr);
        theme.drawPopupMenuItem (g, { 1, 52, 218, 9 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        theme.drawPopupMenuItem (g, { 1, 61, 218, 24 }, false, false, false, false, false, "Disabled", "Del", nullptr, nullptr);
        theme.drawPopupMenuItem (g, { 1, 85, 218, 24 }, false, true, false, false, true, "Submenu", {}, nullptr, nullptr);
        g.restoreState();

        // The badges sit at x 430, 470 and 510: one plain, then one with each of the two flags
        // set.
        for (int i = 0; i < 3; ++i)
            theme.drawNodeBadge (g, { 430.0f + 40.0f * (float) i, 360.0f }, theme.getBandColour (i), i + 1, i == 1, i == 2);
        theme.drawDragHandle (g, { 560.0f, 360.0f }, theme.accent, true);
        theme.drawDragHandle (g, { 590.0f, 360.0f }, theme.accent, false);
    }

    void resized() override
    {
        int x = 16, y = 56;
        for (auto& b : buttons)
        {
            b->setBounds (x, y, 110, 28);
            x += 120;
            // Buttons go to x 16, 136, 256, 376 and 496; the next step, 616, exceeds 500 and
            // starts a new row. The 15 buttons make three rows that end at y 156, above the
            // toggles at 220.
            if (x > 500) { x = 16; y += 36; }
        }
        y = 220;
        for (auto& t : toggles)
        {
            t->setBounds (16, y, 160, 26);
            y += 30;
        }
        combo.setBounds (190, 220, 140, 24);
        chip.setBounds (340, 220, 44, 24);
        knobA.setBounds (190, 260, 70, 90);
        knobB.setBounds (270, 260, 70, 90);
        bar.setBounds (190, 370, 190, 24);
    }

private:
    void addButton (const juce::String& text, const juce::String& id, bool on, bool enabled)
    {
        auto b = std::make_unique<juce::TextButton> (text);
        b->setComponentID (id);
        b->setClickingTogglesState (true);
        b->setToggleState (on, juce::dontSendNotification);
        b->setEnabled (enabled);
        addAndMakeVisible (*b);
        // A parent component does not own its children, so the vector keeps the button alive. The
        // move comes last because b is empty afterwards.
        buttons.push_back (std::move (b));
    }

    void addToggle (const juce::String& text, const juce::String& id, bool on)
    {
        auto t = std::make_unique<juce::ToggleButton> (text);
        t->setComponentID (id);
        t->setToggleState (on, juce::dontSendNotification);
        addAndMakeVisible (*t);
        toggles.push_back (std::move (t));
    }

    Theme& theme;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    juce::ComboBox combo, chip;
    juce::Slider knobA, knobB, bar;
};

TEST (ThemeRenderSheet, WritesOnePngPerPalette)
{
    const auto outputRoot = juce::SystemStats::getEnvironmentVariable ("TAMLO_TEST_OUTPUT", {});
    // A juce::File needs an absolute path, so an unset or relative variable falls back to a folder
    // below the working directory.
    const auto folder = juce::File::isAbsolutePath (outputRoot)
                            ? juce::File (outputRoot).getChildFile ("uikit")
                            : juce::File::getCurrentWorkingDirectory().getChildFile ("test-output/uikit");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // Indexed by palette number, so the order must follow that of setPalette.
    const char* names[] = { "white", "light-gray", "dark-gray", "graphite" };
    for (int index = 0; index < 4; ++index)
    {
        Theme theme;
        theme.setPalette (index);
        // Declared after the theme, so it is destroyed first and never outlives the reference it
        // holds.
        SampleSheet sheet (theme);
        // At scale 1 image pixels match sheet coordinates, so (2, 200) below is a spot left of the
        // panel and the controls.
        const auto image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 1.0f);

        // The sheet's background is the palette's own.
        EXPECT_EQ (image.getPixelAt (2, 200), theme.background) << names[index];

        const auto file = folder.getChildFile ("theme-sample-" + juce::String (index) + "-" + names[index] + ".png");
        // FileOutputStream appends to an existing file, so without this a second run would put the
        // new image behind the old one.
        file.deleteFile();
        {
            // The block closes the stream, which flushes its buffer, before the file's size is
            // read.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        EXPECT_GT (file.getSize(), 2000) << file.getFullPathName();
    }
}
} // namespace
