#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskaroui
{

// The kit's look-and-feel: four palettes, the colour IDs they feed, and the kit's own drawing of
// buttons, toggles, menus, combo boxes and sliders.
class Theme : public juce::LookAndFeel_V4
{
public:
    Theme();
    ~Theme() override;

    // Palette slots, read by name by the windows that use the theme.
    juce::Colour background, panel, control, controlHighlight, outline, text, textDim, accent;
    float scale = 1.0f;
    int themeIndex = 1;

    // 0 White, 1 Light gray, 2 Dark gray, 3 Graphite; any other value gives Light gray but is kept.
    void setPalette (int theme);
    bool isDark() const noexcept { return themeIndex == 2 || themeIndex == 3; }

    // The component's theme, or one shared default (Light gray) when it draws with another look.
    static Theme& get (const juce::Component& component);

    // Band colour by channel mode (0 Stereo, 1 Mid, 2 Side; 3 and 4 are spare entries).
    juce::Colour getBandColour (int index) const;
    static juce::Colour getDefaultBandColour (int index);

    void drawPanel (juce::Graphics&, juce::Rectangle<float>) const;
    juce::Font scaledFont (float height, bool bold) const;
    void strokeGlow (juce::Graphics&, const juce::Path&, juce::Colour, float intensity) const;

    // Buttons and icons.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawNodeBadge (juce::Graphics&, juce::Point<float> centre, juce::Colour, int number,
                        bool selected, bool hovered) const;
    void drawDragHandle (juce::Graphics&, juce::Point<float> centre, juce::Colour, bool active) const;

    // Menus, combo boxes, labels.
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX,
                       int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Sliders.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

private:
    void applyColourIds();
    void drawHeaderIcon (juce::Graphics&, const juce::String& id, float ix, float cy) const;
    void drawPlainToggle (juce::Graphics&, juce::ToggleButton&, juce::Rectangle<float> area,
                          float alphaFactor) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Theme)
};

} // namespace veskaroui
