#pragma once

#include "uikit/Theme.h"

namespace orvektamlo
{

// The kit's theme with the editor's combo-box pop-ups: opening downwards, with taller rows.
class TamloTheme : public veskaroui::Theme
{
public:
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
};

} // namespace orvektamlo
