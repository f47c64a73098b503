/*
 * Starts from the base theme's pop-up options and overrides just direction and row height, keeping
 * the rest intact.
 */
#include "editor/TamloTheme.h"

namespace orvektamlo
{

juce::PopupMenu::Options TamloTheme::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return veskaroui::Theme::getOptionsForComboBoxPopupMenu (box, label)
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards)
        .withStandardItemHeight (28);
}

} // namespace orvektamlo
