/*
 * Exercises the preset side of the editor: the list in the preset box, loading from it, stepping
 * with the arrow buttons, the preset menu and the results of the save and load dialogs. The tests
 * put small files on disk, open the editor, drive its handlers or controls and check that the
 * processor's display name, the rows in presetEntries and the box agree. Position ties them
 * together: row n has item id n + 1, rows 0 to 7 are the factory presets and files follow from row
 * 8. The folders are read when the editor opens, so a file written later appears only after a
 * refresh. Message boxes collect in outside().boxes, so a test that provokes several clears it in
 * between.
 */
#include "EditorTestSupport.h"

#include <cstring>

using namespace editortest;

namespace
{
// The order is part of what is tested: a name's index here is its row in presetEntries and its
// item id minus 1, so "Warmth" at index 2 is item 3. The literal rows and ids used further down
// rely on it.
const char* const factory[] { "Init", "Low Cut", "Warmth", "Vocal Presence",
                              "Less Mud", "Air", "Gentle Smile", "Side Low Cut" };

// Headings and items of the preset box in menu order: headings as "# NAME", items as "id:text".
juce::StringArray boxContents (juce::ComboBox& box)
{
    juce::StringArray rows;
    // The iterator stays on the top level of the menu, which is enough because the box has no
    // submenus. A heading's id is left out of its row, so the expected lists need to state ids for
    // real items only.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        rows.add (item.isSectionHeader ? "# " + item.text : juce::String (item.itemID) + ":" + item.text);
    }
    return rows;
}

// Starting point for the expected lists, "# FACTORY" followed by "1:Init" to "8:Side Low Cut".
// Tests with files append "# USER" and rows whose ids continue at 9.
juce::StringArray factoryRows()
{
    juce::StringArray rows { "# FACTORY" };
    for (int i = 0; i < 8; ++i)
        rows.add (juce::String (i + 1) + ":" + factory[i]);
    return rows;
}

void writeFile (const juce::File& file, const juce::String& text)
{
    // The preset folders do not exist at the start of a test, so the parent has to be made before
    // the text can be written.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
}

// Looks at the newest box only, so an earlier message does not disturb it, but a stale one could
// satisfy it; clear outside() first when the same text may already have been shown. The empty
// onResult means that nothing in the editor waits for the answer.
void expectPresetMessage (const juce::String& text)
{
    ASSERT_FALSE (outside().boxes.empty());
    const auto& box = outside().boxes.back();
    EXPECT_EQ (box.options.getTitle(), "VESKARO EQ TAMLO Presets");
    EXPECT_EQ (box.options.getMessage(), text);
    ASSERT_EQ (box.options.getNumButtons(), 1);
    EXPECT_EQ (box.options.getButtonText (0), "Close");
    EXPECT_EQ (box.options.getIconType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_FALSE ((bool) box.onResult);
}
} // namespace

TEST_F (EditorTest, ListHoldsTheFactoryPresetsWhenThereAreNoFiles)
{
    auto& e = open();
    EXPECT_EQ (boxContents (e.presetBox), factoryRows());
    ASSERT_EQ (e.presetEntries.size(), 8u);
    EXPECT_EQ (e.presetEntries[2].factoryIndex, 2);
    EXPECT_EQ (e.presetBox.getText(), "Init");
    EXPECT_EQ (e.presetBox.getSelectedId(), 1);
    EXPECT_FALSE (userFolder().exists()) << "nothing is created at start-up";
}

// Zed comes first among the user rows although its file name sorts last, which shows that the
// order is by full path and not by file name. A file that is no preset uses up no id, but one with
// an empty name does: "h" takes id 15, so "After empty" has 16.
TEST_F (EditorTest, ListMergesBothFoldersByPathAndSkipsWhatCannotBeAPreset)
{
    const auto orvek = documents().getChildFile ("ORVEK EQ Tamlo Presets");
    const auto user = userFolder();
    const juce::String tag = "<ORVEK_TAMLO_PRESET name=\"";

    writeFile (user.getChildFile ("b.orvektamlo"), tag + "Bee\"/>");
    writeFile (user.getChildFile ("A.ORVEKTAMLO"), tag + "Upper\"/>");       // the wildcard ignores case
    writeFile (orvek.getChildFile ("z.orvektamlo"), tag + "Zed\"/>");
    writeFile (user.getChildFile ("c.orvektamlo"), "not xml at all");
    writeFile (user.getChildFile ("d.orvektamlo"), "<OTHER name=\"Other\"/>");
    // The tag is matched without regard to case, so this one is listed as row 11, item 12.
    writeFile (user.getChildFile ("e.orvektamlo"), "<orvek_tamlo_preset name=\"Lower tag\"/>");
    writeFile (user.getChildFile ("f name.orvektamlo"), "<ORVEK_TAMLO_PRESET/>");
    // 100 characters in, 80 out: the listed name is cut to 80.
    writeFile (user.getChildFile ("g.orvektamlo"), tag + juce::String::repeatedString ("x", 100) + "\"/>");
    writeFile (user.getChildFile ("h.orvektamlo"), tag + "\"/>");             // empty name: row, no item
    writeFile (user.getChildFile ("i.orvektamlo"), tag + "After empty\"/>");
    writeFile (user.getChildFile ("j.txt"), tag + "Wrong extension\"/>");
    user.getChildFile ("k.orvektamlo").createDirectory();                     // folders are not files

    // 65536 bytes is read, one more is not.
    const juce::String head = tag + "Exact\"/>";
    // The text is plain ASCII, so characters equal bytes and the padding brings the file to
    // exactly 65536. The spaces stand after the root element, where XML allows them.
    writeFile (user.getChildFile ("m.orvektamlo"), head + juce::String::repeatedString (" ", 65536 - head.length()));
    writeFile (user.getChildFile ("n.orvektamlo"), tag + "Big\"/>" + juce::String::repeatedString (" ", 65537));

    auto& e = open();
    auto expected = factoryRows();
    expected.addArray ({ "# USER", "9:Zed", "10:Upper", "11:Bee", "12:Lower tag", "13:f name",
                         "14:" + juce::String::repeatedString ("x", 80), "16:After empty", "17:Exact" });
    EXPECT_EQ (boxContents (e.presetBox), expected);

    // 8 factory rows plus 9 files. The file with the empty name is counted, at row 14, although
    // the box has no item 15; rows and ids stay in step only because the row is kept.
    ASSERT_EQ (e.presetEntries.size(), 17u);
    EXPECT_EQ (e.presetEntries[8].file, orvek.getChildFile ("z.orvektamlo"));
    EXPECT_EQ (e.presetEntries[8].factoryIndex, -1);
    EXPECT_EQ (e.presetEntries[14].name, "");
    EXPECT_EQ (e.presetEntries[14].file, user.getChildFile ("h.orvektamlo"));
}

TEST_F (EditorTest, OnlyInvalidFilesStillShowTheUserHeading)
{
    // The heading depends on files being found, not on one of them being usable: this file gives a
    // heading with no row beneath it.
    writeFile (userFolder().getChildFile ("bad.orvektamlo"), "garbage");
    auto& e = open();
    auto expected = factoryRows();
    expected.add ("# USER");
    EXPECT_EQ (boxContents (e.presetBox), expected);
}

TEST_F (EditorTest, ChoosingAnEntryLoadsItAndSelectsTheFirstVisibleBand)
{
    auto& e = open();
    // The synchronous notification runs the box's change handler before the call returns, so the
    // results can be checked on the next line without pumping messages.
    e.presetBox.setSelectedId (3, juce::sendNotificationSync);   // Warmth: bands 1 and 2
    EXPECT_EQ (processor->getPresetDisplayName(), "Warmth");
    EXPECT_EQ (e.selectedBand, 0);
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Load Warmth");

    e.loadPresetEntry (7);   // Side Low Cut
    EXPECT_EQ (processor->getPresetDisplayName(), "Side Low Cut");

    // With no visible band to pick, the selection falls back to band 0.
    e.loadPresetEntry (0);   // Init: nothing visible
    EXPECT_EQ (e.selectedBand, 0);

    // Valid rows are 0 to 7, so 8 is the first one past the end. Such an index is ignored without
    // a message and the loaded preset stays.
    for (int index : { -1, 8, 100 })
        e.loadPresetEntry (index);
    EXPECT_EQ (processor->getPresetDisplayName(), "Init");
    EXPECT_TRUE (outside().boxes.empty());
}

TEST_F (EditorTest, ListLoadSelectsTheFirstVisibleBandOfAUserFile)
{
    // Bands 3 and 5 are shown, saved and then cleared again, so finding band 3 selected later can
    // only come from the file. The card is opened beforehand to show that a load closes it.
    processor->resetBand (3, true);
    processor->resetBand (5, true);
    userFolder().createDirectory();
    ASSERT_TRUE (processor->savePresetFile (userFolder().getChildFile ("Two.orvektamlo"), "Two"));
    processor->clearEq();

    auto& e = open();
    ASSERT_EQ (e.presetEntries.size(), 9u);
    e.graph.showCard (0, { 100.0f, 100.0f });
    e.loadPresetEntry (8);
    EXPECT_EQ (e.selectedBand, 3);
    EXPECT_EQ (e.graph.card, nullptr);
    EXPECT_EQ (e.presetBox.getText(), "Two");
}

// Starts on Init at row 0: a step of -1 wraps to row 7, and +1 from there wraps back to row 0.
TEST_F (EditorTest, StepsWrapAndFollowTheDisplayName)
{
    auto& e = open();
    const struct
    {
        int delta;
        const char* after;
    } steps[] {
        { -1, "Side Low Cut" }, { 1, "Init" }, { 1, "Low Cut" }, { 1, "Warmth" }, { -1, "Low Cut" },
    };
    for (const auto& step : steps)
    {
        e.stepPreset (step.delta);
        EXPECT_EQ (processor->getPresetDisplayName(), step.after);
    }

    // An edited preset steps from its own row.
    e.loadPresetEntry (2);
    // The edit adds " *" to the display name, which then equals no row's name. Stepping still has
    // to find row 2, so back gives row 1, "Low Cut", and forward returns to row 2.
    setParameter ("band1_gain", 4.0f);
    ASSERT_EQ (processor->getPresetDisplayName(), "Warmth *");
    click (e.presetPrevButton);
    EXPECT_EQ (processor->getPresetDisplayName(), "Low Cut");
    click (e.presetNextButton);
    EXPECT_EQ (processor->getPresetDisplayName(), "Warmth");
}

TEST_F (EditorTest, StepFromANameNotInTheListLoadsInit)
{
    auto& e = open();
    for (int delta : { 1, -1 })
    {
        // Row 5 is loaded first so that a step counted from the last loaded row would show: it
        // would give "Gentle Smile" or "Less Mud" instead of Init.
        e.loadPresetEntry (5);
        processor->setPresetName ("Gone");
        e.stepPreset (delta);
        EXPECT_EQ (processor->getPresetDisplayName(), "Init") << delta;
    }
}

TEST_F (EditorTest, UserPresetNamedLikeAFactoryOneStepsFromTheFactoryRow)
{
    userFolder().createDirectory();
    // Saving also makes "Warmth" the current name, so the editor opens on a name that both row 2
    // and row 8 carry. The first match wins: item 3 is selected and a step leads to row 3, whereas
    // from row 8 it would wrap to Init.
    ASSERT_TRUE (processor->savePresetFile (userFolder().getChildFile ("w.orvektamlo"), "Warmth"));
    auto& e = open();
    ASSERT_EQ (e.presetEntries.size(), 9u);
    EXPECT_EQ (e.presetBox.getSelectedId(), 3);

    e.stepPreset (1);
    EXPECT_EQ (processor->getPresetDisplayName(), "Vocal Presence");
}

TEST_F (EditorTest, ComboBoxFollowsEditsAndRenames)
{
    auto& e = open();
    e.loadPresetEntry (5);
    setParameter ("band1_gain", 4.0f);
    // Brings the box up to date with the processor at once, without waiting for a timer. The
    // edited name matches no item, so the box shows it as free text with id 0.
    e.refreshBandControls();
    EXPECT_EQ (e.presetBox.getText(), processor->getPresetDisplayName());
    EXPECT_EQ (e.presetBox.getSelectedId(), 0) << "an edited preset selects no item";
    EXPECT_EQ (e.shownPresetName, e.presetBox.getText());
}

TEST_F (EditorTest, BrokenListedFileShowsTheInvalidMessageAndChangesNothing)
{
    const auto file = userFolder().getChildFile ("broken.orvektamlo");
    // Root tag and name are enough for a row in the list, but not for a load. Listing and loading
    // therefore judge a file differently, and this one reaches the failure path as row 8.
    writeFile (file, "<ORVEK_TAMLO_PRESET name=\"Broken\"/>");
    auto& e = open();
    e.loadPresetEntry (2);
    e.selectBand (4);
    // Loading Warmth left an undo step. With the history emptied, canUndo() tells whether the
    // failed load added one of its own.
    processor->undoManager.clearUndoHistory();

    // A file added meanwhile shows whether the failure re-read the folders: it must not.
    writeFile (userFolder().getChildFile ("later.orvektamlo"), "<ORVEK_TAMLO_PRESET name=\"Later\"/>");
    e.loadPresetEntry (8);
    expectPresetMessage ("This file is not a valid VESKARO EQ TAMLO preset.");
    EXPECT_EQ (processor->getPresetDisplayName(), "Warmth");
    EXPECT_EQ (e.selectedBand, 4);
    EXPECT_FALSE (processor->undoManager.canUndo());
    EXPECT_EQ (e.presetEntries.size(), 9u) << "the list is not refreshed after a failed load";
}

TEST_F (EditorTest, PresetMenuItems)
{
    auto& e = open();
    juce::StringArray items;
    const auto menu = e.createPresetMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSeparator ? "-" : (item.isSectionHeader ? "# " : juce::String (item.itemID) + ":") + item.text);
        EXPECT_TRUE (item.isSeparator || item.isSectionHeader || item.isEnabled);
        EXPECT_FALSE (item.isTicked);
    }
    // The ids are the values handlePresetMenuResult() takes, so changing a number here means
    // changing the handler as well. The tests call it directly with these results, without opening
    // the menu.
    EXPECT_EQ (items, juce::StringArray ({ "# PRESETS", "1:Save preset as...", "2:Load preset...", "-",
                                           "3:Refresh user presets", "4:Init / clear EQ" }));

    e.loadPresetEntry (4);
    e.handlePresetMenuResult (4);
    EXPECT_EQ (processor->getPresetDisplayName(), "Init");

    writeFile (userFolder().getChildFile ("new.orvektamlo"), "<ORVEK_TAMLO_PRESET name=\"New\"/>");
    EXPECT_EQ (e.presetEntries.size(), 8u) << "nothing watches the folders";
    e.handlePresetMenuResult (3);
    EXPECT_EQ (e.presetEntries.size(), 9u);

    // 0 is what a popup menu returns when it is dismissed, so nothing may happen, and no dialog
    // may open.
    e.handlePresetMenuResult (0);
    EXPECT_EQ (e.fileChooser, nullptr);
}

TEST_F (EditorTest, SaveResultWritesTheTargetAndRefreshesTheList)
{
    auto& e = open();
    e.loadPresetEntry (2);
    const auto folder = userFolder();
    folder.createDirectory();

    // The name has no extension, as when a user types only "Mine"; the handler adds it. As the
    // only file in the folder, the preset is the last row after the refresh.
    e.handleSaveDialogResult (folder.getChildFile ("Mine"));
    const auto written = folder.getChildFile ("Mine.orvektamlo");
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_EQ (processor->getPresetDisplayName(), "Mine");
    EXPECT_EQ (e.presetEntries.back().name, "Mine");
    EXPECT_TRUE (outside().boxes.empty());

    // Another extension is replaced, and the base name becomes the preset name.
    e.handleSaveDialogResult (folder.getChildFile ("Other.txt"));
    EXPECT_TRUE (folder.getChildFile ("Other.orvektamlo").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Other.txt").exists());
    EXPECT_EQ (processor->getPresetDisplayName(), "Other");
    EXPECT_EQ (e.presetEntries.size(), 10u);
}

// A save dialog asks about replacing the exact name typed. "Keep" and "Keep.xml" both turn into
// "Keep.orvektamlo" only afterwards, so the user was never asked about that file and the save must
// refuse, leaving file and display name as they were.
TEST_F (EditorTest, SaveResultNeverReplacesAFileReachedThroughTheExtension)
{
    auto& e = open();
    const auto existing = userFolder().getChildFile ("Keep.orvektamlo");
    writeFile (existing, "<ORVEK_TAMLO_PRESET name=\"Keep\"/>");
    e.refreshPresetList();
    e.loadPresetEntry (2);

    for (const char* typed : { "Keep", "Keep.xml" })
    {
        SCOPED_TRACE (typed);
        outside().clear();
        e.handleSaveDialogResult (userFolder().getChildFile (typed));
        expectPresetMessage ("That .orvektamlo file already exists. Choose its full filename in Save As to "
                             "confirm replacing it.");
        EXPECT_EQ (existing.loadFileAsString(), "<ORVEK_TAMLO_PRESET name=\"Keep\"/>");
        EXPECT_EQ (processor->getPresetDisplayName(), "Warmth");
    }

    // Chosen by its full name (the dialog has warned), it is replaced.
    outside().clear();
    e.handleSaveDialogResult (existing);
    EXPECT_TRUE (outside().boxes.empty());
    EXPECT_NE (existing.loadFileAsString(), "<ORVEK_TAMLO_PRESET name=\"Keep\"/>");
    EXPECT_EQ (processor->getPresetDisplayName(), "Keep");
}

TEST_F (EditorTest, FailedSaveAndCancelledDialog)
{
    auto& e = open();
    e.loadPresetEntry (2);

    // A target inside a folder that cannot exist: its parent is a file.
    const auto blocker = testHome().getChildFile ("blocker");
    blocker.replaceWithText ("x");
    // The failed write must not rename the loaded preset, so the display name is checked as well
    // as the message.
    e.handleSaveDialogResult (blocker.getChildFile ("x.orvektamlo"));
    expectPresetMessage ("Could not save the preset file.");
    EXPECT_EQ (processor->getPresetDisplayName(), "Warmth");

    outside().clear();
    writeFile (userFolder().getChildFile ("late.orvektamlo"), "<ORVEK_TAMLO_PRESET name=\"Late\"/>");
    // An empty File is what the handler receives when the dialog is cancelled. The file written
    // just before would make 9 rows if the list were read again.
    e.handleSaveDialogResult (juce::File());
    EXPECT_TRUE (outside().boxes.empty());
    EXPECT_EQ (e.presetEntries.size(), 8u) << "a cancel does not refresh";
}

TEST_F (EditorTest, SaveRefusesWhenThePresetFolderCannotBeMade)
{
    auto& e = open();
    const auto blocker = testHome().getChildFile ("blocker-file");
    blocker.replaceWithText ("x");
    // Points the editor at a folder below a regular file, which cannot be created. The save must
    // stop there, before a chooser exists.
    e.userPresetFolder = blocker.getChildFile ("Presets");

    e.handlePresetMenuResult (1);
    expectPresetMessage ("Could not create the user preset folder.");
    EXPECT_EQ (e.fileChooser, nullptr);
}

// Differs from a load through the list in two ways: band 0 is selected instead of the first
// visible one, here band 2, and the folders are read again whether or not the load worked. The
// loaded file lies outside the preset folders, so the extra row each time comes from the file
// written there beforehand.
TEST_F (EditorTest, LoadResultLoadsSelectsBandZeroAndRefreshes)
{
    processor->resetBand (2, true);
    const auto file = testHome().getChildFile ("elsewhere.orvektamlo");
    ASSERT_TRUE (processor->savePresetFile (file, "Elsewhere"));
    processor->clearEq();

    auto& e = open();
    e.selectBand (4);
    writeFile (userFolder().getChildFile ("new.orvektamlo"), "<ORVEK_TAMLO_PRESET name=\"New\"/>");

    e.handleLoadDialogResult (file);
    EXPECT_EQ (processor->getPresetDisplayName(), "Elsewhere");
    EXPECT_TRUE (processor->isBandVisible (2));
    EXPECT_EQ (e.selectedBand, 0) << "band 0 even though it is hidden";
    EXPECT_EQ (e.presetEntries.size(), 9u);
    EXPECT_TRUE (outside().boxes.empty());

    const auto bad = testHome().getChildFile ("bad.orvektamlo");
    bad.replaceWithText ("<ORVEK_TAMLO_PRESET/>");
    writeFile (userFolder().getChildFile ("newer.orvektamlo"), "<ORVEK_TAMLO_PRESET name=\"Newer\"/>");
    e.handleLoadDialogResult (bad);
    expectPresetMessage ("This file is not a valid VESKARO EQ TAMLO preset.");
    EXPECT_EQ (processor->getPresetDisplayName(), "Elsewhere");
    EXPECT_EQ (e.presetEntries.size(), 10u) << "the list is refreshed after a failure too";
}

TEST_F (EditorTest, OneDialogAtATimeReleasedAfterItsResult)
{
    auto& e = open();
    // The chooser is created but not launched, which is enough to count as an open dialog. Menu
    // results 1 and 2 must then leave the same object in place.
    e.fileChooser = orvektamlo::createPresetFileChooser ("Save VESKARO EQ TAMLO preset", userFolder(), "*.orvektamlo");
    auto* dialog = e.fileChooser.get();

    e.handlePresetMenuResult (1);
    e.handlePresetMenuResult (2);
    EXPECT_EQ (e.fileChooser.get(), dialog);
    EXPECT_FALSE (userFolder().exists()) << "a refused save does not even create the folder";

    e.handleSaveDialogResult (juce::File());
    EXPECT_EQ (e.fileChooser.get(), dialog) << "released later, not inside the dialog's callback";
    // The release was posted as a message, so the chooser goes only when messages are run.
    // Destroying it inside its own callback would pull it away from under the code still running
    // in it.
    pumpMessages();
    EXPECT_EQ (e.fileChooser, nullptr);

    // A release posted by an editor that closed meanwhile does nothing: it is delivered after the
    // editor has gone (the sanitizer build reports a use after free unless it checks first).
    e.fileChooser = orvektamlo::createPresetFileChooser ("x", userFolder(), "*.orvektamlo");
    e.handleLoadDialogResult (juce::File());
    // From here on the reference e dangles; only the message still queued may run.
    editor.reset();
    EXPECT_TRUE (tamlotest::runMessagesPostedSoFar());
}

TEST_F (EditorTest, ListReadsOutsideFilesSafely)
{
    const auto user = userFolder();
    user.createDirectory();
    user.getChildFile ("secret.txt").replaceWithText ("TOP SECRET");

    // Writes the bytes as they are, since a juce::String is meant to hold well-formed text and two
    // of these cases depend on exact bytes. The length comes from strlen, so the content cannot
    // contain a zero byte.
    const auto writeBytes = [&] (const char* name, const char* bytes) {
        user.getChildFile (name).replaceWithData (bytes, std::strlen (bytes));
    };
    writeBytes ("a bom.orvektamlo", "\xef\xbb\xbf<ORVEK_TAMLO_PRESET name=\"With BOM\"/>");
    writeBytes ("b entity.orvektamlo", "<!DOCTYPE ORVEK_TAMLO_PRESET [<!ENTITY e SYSTEM \"secret.txt\">]>"
                                       "<ORVEK_TAMLO_PRESET name=\"x&e;\"/>");
    writeBytes ("c pi.orvektamlo", "<ORVEK_TAMLO_PRESET name=\"PI\"><?x y?>text</ORVEK_TAMLO_PRESET>");
    // Malformed UTF-8 twice: \xc3 starts a two-byte sequence but a quote follows it, and \xe2
    // starts a three-byte one at the very end of the file.
    writeBytes ("d utf8.orvektamlo", "<ORVEK_TAMLO_PRESET name=\"\xc3\"/>\xe2");

    auto& e = open();
    juce::StringArray names;
    // Rows from 8 on are the files, so the factory names stay out of the comparison.
    for (size_t i = 8; i < e.presetEntries.size(); ++i)
        names.add (e.presetEntries[i].name);

    EXPECT_TRUE (names.contains ("With BOM"));
    EXPECT_FALSE (names.joinIntoString ("|").contains ("SECRET"));
    EXPECT_FALSE (names.contains ("PI"));
    EXPECT_EQ (names, juce::StringArray ({ "With BOM" })) << "only the file with a byte order mark is a preset";
}

namespace
{
// A valid preset by the file format's rules: band 1 a Bell at 1 kHz with the given gain, the
// other five hidden; a "name" attribute only when a name is given.
juce::String validPreset (const juce::String& name, float gain)
{
    // The name goes into the attribute unescaped, so pass one without quotes, & or <. An empty
    // name leaves the attribute out altogether, which is not the same as name="".
    juce::String text = "<ORVEK_TAMLO_PRESET version=\"1\"" + (name.isEmpty() ? juce::String() : " name=\"" + name + "\"")
                      + " output=\"0\">\r\n";
    for (int slot = 0; slot < 6; ++slot)
        text << "  <BAND slot=\"" << slot << "\" visible=\"" << (slot == 0 ? 1 : 0) << "\" enabled=\"" << (slot == 0 ? 1 : 0)
             << "\" type=\"0\" channel=\"0\" hz=\"1000\" gain=\"" << (slot == 0 ? gain : 0.0f) << "\" q=\"1\"/>\r\n";
    return text + "</ORVEK_TAMLO_PRESET>\r\n";
}
} // namespace

TEST_F (EditorTest, FailedPickShowsTheLoadedPresetAndCanBePickedAgain)
{
    writeFile (userFolder().getChildFile ("broken.orvektamlo"), "<ORVEK_TAMLO_PRESET name=\"Broken\"/>");
    auto& e = open();
    e.presetBox.setSelectedId (3, juce::sendNotificationSync);
    ASSERT_EQ (processor->getPresetDisplayName(), "Warmth");

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE (attempt);
        outside().clear();
        // A ComboBox notifies only when its choice changes. Unless the failed pick puts the box
        // back to item 3, the second pick of item 9 would be no change and would give no message.
        e.presetBox.setSelectedId (9, juce::sendNotificationSync);
        expectPresetMessage ("This file is not a valid VESKARO EQ TAMLO preset.");
        EXPECT_EQ (e.presetBox.getText(), "Warmth");
        EXPECT_EQ (e.presetBox.getSelectedId(), 3);
        EXPECT_EQ (processor->getPresetDisplayName(), "Warmth");
    }
}

// The rows are Alpha 8, Broken 9 and Gamma 10. Next from 8 fails on 9 with one message and goes on
// to 10; previous from 10 does the same downwards to 8. The last step wraps from 10 to row 0
// without meeting the broken row, hence no message.
TEST_F (EditorTest, StepsPassOverABrokenRowAndSayWhyOnce)
{
    writeFile (userFolder().getChildFile ("a.orvektamlo"), validPreset ("Alpha", 3.0f));
    writeFile (userFolder().getChildFile ("b.orvektamlo"), "<ORVEK_TAMLO_PRESET name=\"Broken\"/>");
    writeFile (userFolder().getChildFile ("c.orvektamlo"), validPreset ("Gamma", -3.0f));
    auto& e = open();
    ASSERT_EQ (e.presetEntries.size(), 11u);
    e.presetBox.setSelectedId (9, juce::sendNotificationSync);
    ASSERT_EQ (processor->getPresetDisplayName(), "Alpha");

    const struct
    {
        juce::Button* button;
        const char* after;
        size_t messages;
    } steps[] { { &e.presetNextButton, "Gamma", 1 }, { &e.presetPrevButton, "Alpha", 1 },
                { &e.presetNextButton, "Gamma", 1 }, { &e.presetNextButton, "Init", 0 } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.after);
        outside().clear();
        click (*step.button);
        EXPECT_EQ (processor->getPresetDisplayName(), step.after);
        EXPECT_EQ (e.presetBox.getText(), step.after);
        EXPECT_EQ (outside().boxes.size(), step.messages);
        if (step.messages > 0)
            expectPresetMessage ("This file is not a valid VESKARO EQ TAMLO preset.");
    }
}

// A file without a "name" attribute is listed under the name it loads as, a hidden one too.
TEST_F (EditorTest, FilesAreListedUnderTheNameTheyLoadAs)
{
    writeFile (userFolder().getChildFile (".orvektamlo"), validPreset ({}, 2.0f));
    writeFile (userFolder().getChildFile ("Bright Vox.orvektamlo"), validPreset ({}, 4.0f));
    auto& e = open();
    ASSERT_EQ (e.presetEntries.size(), 10u);
    EXPECT_TRUE (boxContents (e.presetBox).contains ("10:Bright Vox"));

    // Item 8 is row 7, the last factory preset, so the two clicks land on rows 8 and 9, the two
    // files.
    e.presetBox.setSelectedId (8, juce::sendNotificationSync);
    for (size_t row : { 8u, 9u })
    {
        SCOPED_TRACE ((int) row);
        click (e.presetNextButton);
        EXPECT_TRUE (outside().boxes.empty());
        EXPECT_EQ (processor->getPresetDisplayName(), e.presetEntries[row].name);
        EXPECT_EQ (e.presetBox.getText(), e.presetEntries[row].name);
    }
    EXPECT_EQ (e.presetBox.getSelectedId(), 10);
}
