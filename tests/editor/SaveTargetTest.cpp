// The save dialog's check for a file reached through the added or changed extension, on the
// platform's own file names: the Linux build tells letter case apart, the Windows one (run under
// Wine) does not, so "Keep.ORVEKTAMLO" is another file on Linux and the same file on Windows.
#include "editor/Editor.h"
#include "editor/EditorServices.h"
#include "engine/Processor.h"
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <vector>

using tamlotest::setEnvironment;

TEST (SaveTarget, AnotherLetterCaseOfTheExtensionIsReplacedOnlyWhereItNamesTheSameFile)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tamlo-save-target-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    setEnvironment ("VESKARO_UI_PREFS_DIR", folder.getFullPathName());
    setEnvironment ("ORVEK_DISABLE_UPDATE_CHECKS", "1");

    std::vector<juce::String> notices;
    orvektamlo::messageBoxPresenter() = [&] (const juce::MessageBoxOptions& options, std::function<void (int)>) {
        notices.push_back (options.getMessage());
    };

    const auto existing = folder.getChildFile ("Keep.orvektamlo");
    const juce::String before = "<ORVEK_TAMLO_PRESET name=\"Keep\"/>";
    ASSERT_TRUE (existing.replaceWithText (before));

    {
        orvektamlo::Processor processor;
        orvektamlo::Editor editor (processor);
        editor.loadPresetEntry (2);
        editor.handleSaveDialogResult (folder.getChildFile ("Keep.ORVEKTAMLO"));

       #if JUCE_WINDOWS
        EXPECT_TRUE (notices.empty()) << "the dialog's own warning covered this file";
        EXPECT_NE (existing.loadFileAsString(), before);
        EXPECT_EQ (processor.getPresetDisplayName(), "Keep");
       #else
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_EQ (notices[0], "That .orvektamlo file already exists. Choose its full filename in Save As to "
                               "confirm replacing it.");
        EXPECT_EQ (existing.loadFileAsString(), before);
        EXPECT_EQ (processor.getPresetDisplayName(), "Warmth");
       #endif
    }

    orvektamlo::messageBoxPresenter() = nullptr;
    folder.deleteRecursively();
}
