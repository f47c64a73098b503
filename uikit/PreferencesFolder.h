#pragma once

#include <juce_core/juce_core.h>

namespace veskaroui
{

// The variable that moves the kit's settings files; honoured only when it holds an absolute path.
inline constexpr const char* prefsDirVariable = "VESKARO_UI_PREFS_DIR";
inline constexpr const char* prefsFolderName = "Veskaro Diraduz";

// The absolute folder named by VESKARO_UI_PREFS_DIR, or an empty text when it is unset or relative.
juce::String getPrefsDirOverride();

// The folder of the window-size files.
juce::File getPreferencesFolder();

} // namespace veskaroui
