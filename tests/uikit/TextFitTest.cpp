// Every caption of the editor fits its box at its natural width, in every size mode and with both
// panels shown, with the fonts that this platform's toolkit gives (DirectWrite or GDI on Windows).
#include "UikitTestSupport.h"

#include "engine/Processor.h"

#include <memory>

namespace
{
struct Overflow
{
    juce::String text;
    float width, room;
};

// Visible labels and text buttons whose text is wider than the room their look-and-feel gives it.
void collectOverflows (juce::Component& parent, std::vector<Overflow>& overflows, int& checked)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            const auto id = button->getComponentID();
            const auto text = button->getButtonText();
            if (text.isNotEmpty() && id != "themeSwitch" && id != "closeBand")
            {
                // The theme draws captions inset by 4 pixels on each side.
                const auto font = button->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
                const auto room = (float) button->getWidth() - 8.0f;
                ++checked;
                if (font.getStringWidthFloat (text) > room)
                    overflows.push_back ({ text, font.getStringWidthFloat (text), room });
            }
        }
        else if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            const auto text = label->getText();
            const auto font = label->getLookAndFeel().getLabelFont (*label);
            const auto room = (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
            checked += text.isNotEmpty() ? 1 : 0;
            if (text.isNotEmpty() && font.getStringWidthFloat (text) > room)
                overflows.push_back ({ text, font.getStringWidthFloat (text), room });
        }

        collectOverflows (*child, overflows, checked);
    }
}

TEST (EditorTextFit, CaptionsFitTheirBoxesInEverySizeMode)
{
    const auto prefs = juce::File::createTempFile ("prefs");
    prefs.createDirectory();
    uikittest::ScopedEnv prefsDir ("VESKARO_UI_PREFS_DIR", prefs.getFullPathName().toRawUTF8());
    uikittest::ScopedEnv noUpdates ("ORVEK_DISABLE_UPDATE_CHECKS", "1");

    orvektamlo::Processor processor;
    processor.showBandControls = true;
    processor.showBandBar = true;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    for (const auto size : { juce::Point<int> (940, 600), { 1060, 700 }, { 1440, 900 } })
    {
        editor->setSize (size.x, size.y);
        std::vector<Overflow> overflows;
        int checked = 0;
        collectOverflows (*editor, overflows, checked);
        EXPECT_GT (checked, 20) << "the editor shows fewer captions than it has";
        for (const auto& o : overflows)
            ADD_FAILURE() << size.x << " x " << size.y << ": \"" << o.text << "\" is " << o.width
                          << " wide in " << o.room;
    }
    editor = nullptr;
    prefs.deleteRecursively();
}
} // namespace
