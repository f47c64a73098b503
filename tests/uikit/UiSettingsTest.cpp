/*
 * Checks that a theme index from 0 to 3 survives being written to and read from a real settings
 * file, and that damaged, refused or out-of-range content falls back to a fixed value. The fixture
 * points an environment variable at a temporary folder, so the tests plant raw bytes there and
 * call the loader, or call the saver and inspect what lands on disk. Two fallbacks must be kept
 * apart: 1 means no usable entry was found, 0 means an entry was found whose text is not a usable
 * number. The variable belongs to the whole process, so it has to be set before a load or save.
 */
#include "UikitTestSupport.h"

#include "uikit/PreferencesFolder.h"
#include "uikit/UiSettings.h"
#include "uikit/WindowSizePreferences.h"

#include "support/HostileInputs.h"

using namespace veskaroui;

namespace
{
constexpr const char* app = "VeskaroEQTamloUI";

struct ThemeSettingFixture : ::testing::Test
{
    uikittest::TempFolder temp;
    // Must stay declared after temp: members are built in declaration order, and this initialiser
    // reads temp.dir.
    uikittest::ScopedEnv env { prefsDirVariable, temp.dir.getFullPathName().toRawUTF8() };

    juce::File settingsFile() const { return temp.dir.getChildFile ("VeskaroEQTamloUI.settings"); }
};

TEST_F (ThemeSettingFixture, OptionsPutTheFileInTheVariablesFolder)
{
    const auto options = getUiSettingsOptions (app);
    EXPECT_EQ (options.applicationName, app);
    EXPECT_EQ (options.filenameSuffix, "settings");
    EXPECT_EQ (options.folderName, temp.dir.getFullPathName());
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.processLock, nullptr);
    // An absolute folder name replaces the platform's base directory when the path is put
    // together, so the file lands directly in the temporary folder.
    EXPECT_EQ (options.getDefaultFile(), settingsFile());

    // A relative path in the variable is not used: the folder name falls back to the fixed
    // default.
    uikittest::ScopedEnv relative (prefsDirVariable, "some/relative");
    EXPECT_EQ (getUiSettingsOptions (app).folderName, "Veskaro Diraduz");
}

TEST_F (ThemeSettingFixture, LoadClampsAndDefaults)
{
    EXPECT_EQ (loadThemeIndex (app), 1) << "no file";

    // Numbers are clamped into 0-3, so 7 gives 3 and -2 gives 0. Text without digits, even empty,
    // reads as 0 and not as the default 1, because the key is present.
    const std::vector<std::pair<const char*, int>> cases {
        { "0", 0 }, { "2", 2 }, { "3", 3 }, { "7", 3 }, { "-2", 0 }, { "dark", 0 }, { "", 0 } };
    for (const auto& [stored, expected] : cases)
    {
        ASSERT_TRUE (settingsFile().replaceWithText (
            juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"theme\" val=\"")
            + stored + "\"/>\n</PROPERTIES>\n"));
        EXPECT_EQ (loadThemeIndex (app), expected) << "stored \"" << stored << "\"";
    }

    // The value 2 is legible in both of these files, so a result of 1 shows that it was neither
    // salvaged from the broken XML nor matched under another case.
    ASSERT_TRUE (settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"theme\" val=\"2\""));
    EXPECT_EQ (loadThemeIndex (app), 1) << "malformed XML";
    ASSERT_TRUE (settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"Theme\" val=\"2\"/></PROPERTIES>"));
    EXPECT_EQ (loadThemeIndex (app), 1) << "key names keep their case";
}

// The properties file hands the file to the framework's XML parser (or, for anything that does
// not start like XML, to its binary reader): what the outside-XML check refuses reads as no
// file, even on a small stack, and the next save replaces it.
TEST_F (ThemeSettingFixture, HostileFilesReadAsMissing)
{
    const juce::String value = "<VALUE name=\"theme\" val=\"3\"/>";
    // The XML cases carry a 3, so a loader that accepted one would return 3 instead of the default
    // 1. The binary case passes its length because it holds zero bytes, and its literal is split
    // so that the digit 3 does not join the hex escape before it.
    std::vector<std::pair<juce::String, std::string>> cases {
        { "deep nesting", ("<PROPERTIES>" + value + juce::String::repeatedString ("<a>", 5000)).toStdString() },
        { "document type", ("<!DOCTYPE p [<!ENTITY e \"<a/>\">]><PROPERTIES>" + value + "&e;</PROPERTIES>").toStdString() },
        { "instruction in the text", ("<PROPERTIES>" + value + "<?x?>t</PROPERTIES>").toStdString() },
        { "invalid byte", "<PROPERTIES><VALUE name=\"theme\" val=\"3\xff\"/></PROPERTIES>" },
        { "binary properties header", std::string ("PROP\x01\x00\x00\x00theme\x00" "3\x00", 14) },
        { "over 64 KiB", ("<PROPERTIES>" + value + juce::String::repeatedString (" ", 65536) + "</PROPERTIES>").toStdString() },
        // Shapes the properties file never writes for our one key.
        { "a value held as XML", "<PROPERTIES><VALUE name=\"theme\"><X a=\"3\"/></VALUE></PROPERTIES>" },
        { "a value holding text", "<PROPERTIES><VALUE name=\"theme\" val=\"3\">3</VALUE></PROPERTIES>" },
        { "an attribute more", "<PROPERTIES><VALUE name=\"theme\" val=\"3\" x=\"1\"/></PROPERTIES>" },
        { "another element beside the values", ("<PROPERTIES>" + value + "<OTHER/></PROPERTIES>").toStdString() },
        { "text in the root", ("<PROPERTIES>" + value + "3</PROPERTIES>").toStdString() },
        { "overlong '<' of a processing instruction", ("<PROPERTIES>" + value + "\xc0\xbc?pi?>t</PROPERTIES>").toStdString() },
    };
    // The files named theme-value-int- are left out because they hold a readable entry with an
    // unusable number: they must give 0, not 1, and have their own test.
    for (const auto& finding : tamlotest::findingsMatching ("theme-*;*.settings"))
        if (! finding.first.startsWith ("theme-value-int-"))
            cases.push_back (finding);
    // Twelve cases are written out above, so at least six must come from the folder; a wrong or
    // empty folder fails here instead of passing unnoticed.
    ASSERT_GE (cases.size(), 18u);

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size()));
        // Starts at a value that no load returns, so an assignment that never happened cannot pass
        // for the default.
        int theme = -1;
        ASSERT_TRUE (tamlotest::runOnSmallStack ([&theme] { theme = loadThemeIndex (app); }));
        EXPECT_EQ (theme, 1);

        ASSERT_TRUE (tamlotest::runOnSmallStack ([] { saveThemeIndex (app, 2); }));
        EXPECT_EQ (loadThemeIndex (app), 2) << "saving replaced the file";
    }
}

// Stored numbers the framework's integer reader overflows on, or negates INT_MIN for, are not
// numbers: they read 0 like any other text, not a wrapped value inside 0-3.
TEST_F (ThemeSettingFixture, OverlongNumbersReadAsZero)
{
    // Cut to 32 bits, 4294967298 would become 2 and -4294967295 would become 1, both believable
    // themes. -2147483648 fits an int, but its positive counterpart does not.
    for (const auto* stored : { "4294967298", "-2147483648", "99999999999", "-4294967295" })
    {
        ASSERT_TRUE (settingsFile().replaceWithText (
            juce::String ("<PROPERTIES><VALUE name=\"theme\" val=\"") + stored + "\"/></PROPERTIES>"));
        EXPECT_EQ (loadThemeIndex (app), 0) << stored;
    }
    for (const auto& [name, bytes] : tamlotest::findingsStartingWith ("theme-value-int-"))
    {
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size()));
        EXPECT_EQ (loadThemeIndex (app), 0) << name;
    }
}

TEST_F (ThemeSettingFixture, SaveWritesTheKeyAsDecimalText)
{
    saveThemeIndex (app, 3);

    // Reads the file without the loader, so a matching mistake in saving and loading cannot hide.
    // It also needs the save to be on disk on return, despite the 3000 ms delay in the options.
    const auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* value = xml->getChildElement (0);
    EXPECT_TRUE (value->hasTagName ("VALUE"));
    EXPECT_EQ (value->getStringAttribute ("name"), "theme");
    EXPECT_EQ (value->getStringAttribute ("val"), "3");
    EXPECT_EQ (loadThemeIndex (app), 3);

    // 0 differs from the default 1, so this shows that a stored 0 is not taken for a missing
    // value.
    saveThemeIndex (app, 0);
    EXPECT_EQ (loadThemeIndex (app), 0);
}

TEST_F (ThemeSettingFixture, UnwritableFolderFailsSilently)
{
    // As root, permissions do not stop writes: a regular file stands where the folder should be.
    const auto blocker = temp.dir.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    uikittest::ScopedEnv blocked (prefsDirVariable, blocker.getChildFile ("prefs").getFullPathName().toRawUTF8());

    saveThemeIndex (app, 2);
    // The default, not the 2 just saved: nothing was stored and nothing is remembered in memory.
    EXPECT_EQ (loadThemeIndex (app), 1);
    EXPECT_TRUE (blocker.existsAsFile());
}

TEST_F (ThemeSettingFixture, VariableMovesBothFiles)
{
    const auto moved = temp.dir.getChildFile ("moved");
    // The folder does not exist yet, so saving has to create it.
    uikittest::ScopedEnv env2 (prefsDirVariable, moved.getFullPathName().toRawUTF8());

    saveThemeIndex (app, 2);
    {
        // The inner scope destroys prefs before the folder is listed, so anything written on
        // destruction is counted too.
        WindowSizePreferences prefs ("VeskaroEQTamloWindow");
        prefs.setInitialSize (940, 600, 0);
        prefs.recordSize (1060, 700, 1);
    }

    juce::StringArray names;
    for (const auto& f : moved.findChildFiles (juce::File::findFiles, false))
        names.add (f.getFileName());
    // Directory order is not fixed, so the names are sorted first. Comparing the whole list also
    // catches stray files left beside the two.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "VeskaroEQTamloUI.settings,VeskaroEQTamloWindow.json");
}
} // namespace
