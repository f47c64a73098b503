/*
 * Saves and loads preset files in a temporary folder and checks the bytes written, the values read
 * and what a failure leaves behind. Most reader tests start from one valid text, change a single
 * detail with replace() or withBand0(), put it on disk with write() and load it into a processor.
 * A load either applies the whole file as one undoable step or returns false with parameters, name
 * and history as they were. Tests of failures call prepare() first, so that there is something to
 * lose, and compare observableState() before and after.
 */
#include "StateFixture.h"

#include "support/HostileInputs.h"

#include "safeio/StrictUtf8.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

using namespace orvektamlo;
using namespace tamlotest;

namespace
{
// A valid preset, written by hand; each refusal case below breaks one rule of it.
const char* const validPreset =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
    "<ORVEK_TAMLO_PRESET version=\"1\" name=\"Bright Vox\" output=\"-2.5\">\r\n"
    "  <BAND slot=\"0\" visible=\"1\" enabled=\"1\" type=\"3\" channel=\"0\" hz=\"80.0\" gain=\"0.0\" q=\"0.707\" slope=\"2\"/>\r\n"
    "  <BAND slot=\"1\" visible=\"1\" enabled=\"0\" type=\"0\" channel=\"1\" hz=\"250.0\" gain=\"-3.0\" q=\"1.2\" slope=\"0\"/>\r\n"
    "  <BAND slot=\"2\" visible=\"1\" enabled=\"1\" type=\"0\" channel=\"2\" hz=\"3000.0\" gain=\"4.5\" q=\"2.0\" slope=\"0\"/>\r\n"
    "  <BAND slot=\"3\" visible=\"0\" enabled=\"0\" type=\"0\" channel=\"0\" hz=\"1800.0\" gain=\"0.0\" q=\"0.7\" slope=\"0\"/>\r\n"
    "  <BAND slot=\"4\" visible=\"1\" enabled=\"1\" type=\"2\" channel=\"0\" hz=\"9000.0\" gain=\"1.0\" q=\"0.5\" slope=\"0\"/>\r\n"
    "  <BAND slot=\"5\" visible=\"0\" enabled=\"0\" type=\"4\" channel=\"0\" hz=\"18000.0\" gain=\"0.0\" q=\"0.707\" slope=\"4\"/>\r\n"
    "</ORVEK_TAMLO_PRESET>\r\n";

// Must match the first band of validPreset character for character. Otherwise replace() finds
// nothing, and the cases built on it would silently use the unchanged preset.
const juce::String band0 = "<BAND slot=\"0\" visible=\"1\" enabled=\"1\" type=\"3\" channel=\"0\" hz=\"80.0\" gain=\"0.0\" q=\"0.707\" slope=\"2\"/>";

// Changes the first band alone. A replacement on the whole text would also hit other bands:
// visible="1" stands in four of them.
juce::String withBand0 (const juce::String& from, const juce::String& to)
{
    return juce::String (validPreset).replace (band0, band0.replace (from, to));
}

// Writes the exact bytes, with no change of line endings, which the size limit test depends on. An
// existing file of that name is replaced, so loops can reuse the default name.
juce::File write (const TempFolder& dir, const juce::String& text, const juce::String& name = "p.orvektamlo")
{
    auto f = dir.file (name);
    f.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return f;
}

// Some history and a named preset, so a refusal has something to keep.
void prepare (Processor& p)
{
    // A failed ASSERT in a helper returns from the helper only; the calling test is marked as
    // failed but goes on.
    ASSERT_TRUE (p.loadFactoryPreset (2));
    p.addBand (900.0f, 3.0f);
    // A successful load turns bypass off, so a refused file that got as far as the parameters
    // would show here too.
    setParam (p, "bypass", 1.0f);
}

void setupGoldenBands (Processor& p)
{
    // The file lists six bands, hidden ones included, so those not set below must hold known
    // values for the bytes to match.
    setExactDefaults (p);
    // The null pointer keeps these changes out of the undo history.
    auto show = [&] (int b) { p.parameters.state.setProperty (Processor::visibleProperty (b), true, nullptr); };
    show (0);
    show (1);
    setRaw (p, bandId (0, "enabled"), 1.0f);
    setRaw (p, bandId (0, "type"), (float) lowCut);
    setRaw (p, bandId (0, "hz"), 35.0f);
    setRaw (p, bandId (0, "q"), 0.707f);
    setRaw (p, bandId (0, "slope"), (float) slope48);
    setRaw (p, bandId (1, "enabled"), 1.0f);
    setRaw (p, bandId (1, "channel"), (float) mid);
    setRaw (p, bandId (1, "hz"), 280.0f);
    setRaw (p, bandId (1, "gain"), -2.5f);
    setRaw (p, bandId (1, "q"), 1.5f);
    setRaw (p, "output", -3.0f);
}
} // namespace

TEST (PresetFileWriter, MatchesTheGoldenFileByteForByte)
{
    TempFolder dir;
    Processor p;
    setupGoldenBands (p);
    const auto f = dir.file ("out.orvektamlo");

    // The blanks and the tab around the name must be trimmed, and the ampersand must be escaped in
    // the file yet come back plain in the display name.
    ASSERT_TRUE (p.savePresetFile (f, "  Mix & Master: Golden Bus Wrap Test One \t"));

    juce::MemoryBlock written, golden;
    ASSERT_TRUE (f.loadFileAsData (written));
    ASSERT_TRUE (goldenFile ("mix-master.orvektamlo").loadFileAsData (golden));
    // The texts are compared first because a mismatch then prints something readable; the line
    // below settles it byte for byte.
    EXPECT_EQ (written.toString(), golden.toString());
    EXPECT_TRUE (written == golden);
    EXPECT_EQ (p.getPresetDisplayName(), "Mix & Master: Golden Bus Wrap Test One");
    // Saving also renames the current preset, and that is a step the user can undo.
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Save preset name");
}

TEST (PresetFileReader, ReadsTheGoldenFile)
{
    Processor p;
    ASSERT_TRUE (p.loadPresetFile (goldenFile ("mix-master.orvektamlo")));
    EXPECT_EQ (p.getPresetDisplayName(), "Mix & Master: Golden Bus Wrap Test One");
    // The gain was left at its default when the file was made, so the 0 here shows that settings
    // nobody touched are written and read as well.
    expectBand (p.getBandSettings (0), { true, lowCut, stereo, 35.0f, 0.0f, 0.707f, slope48 });
    expectBand (p.getBandSettings (1), { true, bell, mid, 280.0f, -2.5f, 1.5f, slope12 });
    EXPECT_FALSE (p.isBandVisible (2));
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("output")->load(), -3.0f);
}

TEST (PresetFileWriter, NameRule)
{
    const juce::String hundred = juce::String::repeatedString ("abcdefghij", 10);
    // Blanks are trimmed before the cut: two blanks and a hundred letters keep 80 letters, not 78.
    // A name with nothing left after trimming becomes User Preset.
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "  Bright Vox  ", "Bright Vox" }, { "", "User Preset" }, { " \t\r\n ", "User Preset" },
        { hundred, hundred.substring (0, 80) }, { "  " + hundred, hundred.substring (0, 80) },
    };
    TempFolder dir;
    for (const auto& [given, written] : cases)
    {
        Processor p;
        const auto f = dir.file ("n.orvektamlo");
        ASSERT_TRUE (p.savePresetFile (f, given));
        // The file and the processor must agree on the name, or a preset would be called something
        // else after its next load.
        EXPECT_EQ (juce::XmlDocument::parse (f)->getStringAttribute ("name"), written);
        EXPECT_EQ (p.parameters.state.getProperty ("presetName").toString(), written);
    }
}

// Running as root, permissions do not stop a write; a folder below a regular file cannot exist.
TEST (PresetFileWriter, FailedWriteChangesNothing)
{
    TempFolder dir;
    Processor p;
    prepare (p);
    const auto before = observableState (p);
    const auto blocker = write (dir, "not a folder", "blocker");

    // A save that works changes the name and the history. One that fails must do neither, so the
    // comparison below covers more than the sound settings.
    EXPECT_FALSE (p.savePresetFile (blocker.getChildFile ("x.orvektamlo"), "Nope"));
    EXPECT_EQ (observableState (p), before);
}

// A short write (here: the process file-size limit, which binds root too) must not replace the file.
TEST (PresetFileWriter, ShortWriteLeavesExistingFileIntact)
{
    TempFolder dir;
    Processor p;
    prepare (p);
    const auto target = write (dir, "old contents", "keep.orvektamlo");
    const auto before = observableState (p);

    // Starts as true so that the check below fails if the lambda never runs.
    bool saved = true;
    // Six bands with nine attributes each need far more than 200 bytes, so the write begins and
    // then breaks off partway.
    tamlotest::withFileSizeLimit (200, [&] { saved = p.savePresetFile (target, "Nope"); });

    EXPECT_FALSE (saved);
    EXPECT_EQ (target.loadFileAsString(), "old contents");
    EXPECT_EQ (observableState (p), before);
    // The one file left is the target itself, so the broken attempt leaves no partial or temporary
    // file beside it.
    EXPECT_EQ (dir.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (PresetFileReader, RefusesEveryBrokenFileWithNothingChanged)
{
    const juce::String valid (validPreset);
    // The slot number 4294967296 is 2^32 and would wrap to 0, the very slot that belongs there, so
    // only a check on its length catches it. Two of the five-band cases keep six children in the
    // root, so counting children is not enough. Replacing version="1" leaves the XML declaration
    // alone, because that one reads 1.0.
    const std::vector<std::pair<const char*, juce::String>> cases {
        { "not xml", "this is not xml" },
        { "empty", "" },
        { "other root", valid.replace ("ORVEK_TAMLO_PRESET", "ORVEK_TAMLO_STATE") },
        { "version 2", valid.replace ("version=\"1\"", "version=\"2\"") },
        { "no version", valid.replace ("version=\"1\" ", "") },
        { "no output", valid.replace (" output=\"-2.5\"", "") },
        { "output 19", valid.replace ("output=\"-2.5\"", "output=\"19\"") },
        { "output inf", valid.replace ("output=\"-2.5\"", "output=\"inf\"") },
        { "output nan", valid.replace ("output=\"-2.5\"", "output=\"nan\"") },
        { "exponent too long", valid.replace ("output=\"-2.5\"", "output=\"-2.5e+67690849304\"") },
        { "version digits too long", valid.replace ("version=\"1\"", "version=\"99999999999999999999\"") },
        { "slot digits too long", withBand0 ("slot=\"0\"", "slot=\"4294967296\"") },
        { "five bands", valid.replace (band0, "") },
        { "seven bands", valid.replace (band0, band0 + band0.replace ("slot=\"0\"", "slot=\"9\"")) },
        { "five bands and text", valid.replace (band0, "stray text") },
        { "five bands and other", valid.replace (band0, band0.replace ("<BAND", "<NODE")) },
        { "duplicate slot", withBand0 ("slot=\"0\"", "slot=\"1\"") },
        { "slot 6", withBand0 ("slot=\"0\"", "slot=\"6\"") },
        { "slot -1", withBand0 ("slot=\"0\"", "slot=\"-1\"") },
        { "no slot", withBand0 ("slot=\"0\" ", "") },
        { "visible 0.5", withBand0 ("visible=\"1\"", "visible=\"0.5\"") },
        { "visible 2", withBand0 ("visible=\"1\"", "visible=\"2\"") },
        { "no enabled", withBand0 ("enabled=\"1\" ", "") },
        { "enabled but hidden", withBand0 ("visible=\"1\"", "visible=\"0\"") },
        { "type 2.5", withBand0 ("type=\"3\"", "type=\"2.5\"") },
        { "type 5", withBand0 ("type=\"3\"", "type=\"5\"") },
        { "type -1", withBand0 ("type=\"3\"", "type=\"-1\"") },
        { "channel 3", withBand0 ("channel=\"0\"", "channel=\"3\"") },
        { "no channel", withBand0 ("channel=\"0\" ", "") },
        { "hz 19.99", withBand0 ("hz=\"80.0\"", "hz=\"19.99\"") },
        { "hz 20000.01", withBand0 ("hz=\"80.0\"", "hz=\"20000.01\"") },
        { "hz inf", withBand0 ("hz=\"80.0\"", "hz=\"inf\"") },
        { "no hz", withBand0 ("hz=\"80.0\" ", "") },
        { "gain 18.01", withBand0 ("gain=\"0.0\"", "gain=\"18.01\"") },
        { "gain -18.01", withBand0 ("gain=\"0.0\"", "gain=\"-18.01\"") },
        { "q 0.09", withBand0 ("q=\"0.707\"", "q=\"0.09\"") },
        { "q 12.5", withBand0 ("q=\"0.707\"", "q=\"12.5\"") },
        { "slope 5", withBand0 ("slope=\"2\"", "slope=\"5\"") },
        { "slope 1.5", withBand0 ("slope=\"2\"", "slope=\"1.5\"") },
        { "slope nan", withBand0 ("slope=\"2\"", "slope=\"nan\"") },
        { "truncated", valid.substring (0, valid.length() / 2) },
    };

    TempFolder dir;
    // One processor serves all cases, since a refusal must leave it as it was. If a case does
    // change it, the later ones fail as well, and the first failure is the one to look at.
    Processor p;
    prepare (p);
    const auto before = observableState (p);
    // Attached after prepare(), so the list holds nothing but what the loads cause.
    GestureRecorder host (p);

    for (const auto& [what, text] : cases)
    {
        EXPECT_FALSE (p.loadPresetFile (write (dir, text))) << what;
        EXPECT_EQ (observableState (p), before) << what;
    }
    EXPECT_FALSE (p.loadPresetFile (dir.file ("missing.orvektamlo")));
    // A folder exists but is no file, so a check for existence alone would let it through.
    EXPECT_FALSE (p.loadPresetFile (dir.folder));
    EXPECT_EQ (observableState (p), before);
    // The state could also look untouched after values were set and then put back. An empty list
    // shows that the host saw no parameter move at all.
    EXPECT_TRUE (host.events.empty());
}

// Inputs that once hung or overran the XML parser: refused unparsed, at once.
TEST (PresetFileReader, RefusesTextThatTripsTheXmlParser)
{
    TempFolder dir;
    Processor p;
    prepare (p);
    const auto before = observableState (p);

    for (const auto& finding : juce::File (TAMLO_FUZZ_FINDINGS_DIR).findChildFiles (juce::File::findFiles, false, "*.orvektamlo"))
        EXPECT_FALSE (p.loadPresetFile (finding)) << finding.getFileName();

    const juce::String valid (validPreset);
    // Text straight after an instruction, here inside an otherwise valid preset, so nothing else
    // in the file can be the reason for the refusal.
    EXPECT_FALSE (p.loadPresetFile (write (dir, valid.replace ("</ORVEK_TAMLO_PRESET>", "<?pi?>text</ORVEK_TAMLO_PRESET>"))));
    // One comparison after the loads is enough, because a change made by an earlier one would
    // still be there.
    EXPECT_EQ (observableState (p), before);
}

#if ! JUCE_WINDOWS
// A FIFO blocks open() until a writer comes and a device never ends: neither is opened or read,
// named directly or through a link.
TEST (PresetFileReader, LoadsOnlyRegularFiles)
{
    TempFolder dir;
    Processor p;
    prepare (p);
    const auto before = observableState (p);

    const auto fifo = dir.file ("fifo.orvektamlo");
    // The owner may read and write the FIFO, so a refusal cannot come from its permissions.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (dir.file ("zero.orvektamlo"), true));
    ASSERT_TRUE (fifo.createSymbolicLink (dir.file ("to-fifo.orvektamlo"), true));
    for (const auto* name : { "fifo.orvektamlo", "zero.orvektamlo", "to-fifo.orvektamlo" })
    {
        // Made anew in each turn, so each name has its own bound, and a load that blocks is
        // reported under the file that caused it.
        const tamlotest::Watchdog bound (std::string ("loading ") + name, 60);
        EXPECT_FALSE (p.loadPresetFile (dir.file (name))) << name;
    }
    EXPECT_EQ (observableState (p), before);

    // A link to a preset file loads as the file does.
    ASSERT_TRUE (write (dir, validPreset, "real.orvektamlo").createSymbolicLink (dir.file ("link.orvektamlo"), true));
    // Together with the refusals above this shows that the kind of the link's target decides, not
    // the link itself.
    EXPECT_TRUE (p.loadPresetFile (dir.file ("link.orvektamlo")));
}
#endif

TEST (PresetFileReader, AcceptsTheLenientForms)
{
    const juce::String valid (validPreset);
    // These fix what the reader must go on accepting. The limits are inclusive: 20 Hz, -18 dB and
    // Q 0.1 load, while 19.99, -18.01 and 0.09 are refused above. For the band out of order,
    // </ORVEK matches nothing but the closing root tag, so the first band moves behind the other
    // five.
    const std::vector<std::pair<const char*, juce::String>> cases {
        { "valid", valid },
        { "lower-case root", valid.replace ("ORVEK_TAMLO_PRESET", "orvek_tamlo_preset") },
        { "lower-case band", valid.replace ("<BAND", "<band") },
        { "visible 1, enabled 0", withBand0 ("enabled=\"1\"", "enabled=\"0\"") },
        { "limits themselves", withBand0 ("hz=\"80.0\" gain=\"0.0\" q=\"0.707\"", "hz=\"20\" gain=\"-18\" q=\"0.1\"") },
        { "slope absent", withBand0 (" slope=\"2\"", "") },
        { "bands out of order", valid.replace (band0, "").replace ("</ORVEK", "  " + band0 + "\r\n</ORVEK") },
        { "blank text between bands", valid.replace ("\r\n  <BAND", "\r\n    \t\r\n  <BAND") },
    };

    TempFolder dir;
    for (const auto& [what, text] : cases)
    {
        // A new processor is called Init, so the name checked below can only have come from this
        // file.
        Processor p;
        EXPECT_TRUE (p.loadPresetFile (write (dir, text))) << what;
        EXPECT_EQ (p.getPresetDisplayName(), "Bright Vox") << what;
    }
}

TEST (PresetFileReader, ValuesAndFixups)
{
    TempFolder dir;
    Processor p;
    // Set beforehand so that an absent slope can be seen to write 12 dB/oct, rather than leave
    // what was there.
    setParam (p, bandId (0, "slope"), (float) slope36);
    // A slot is cut to a whole number, so 4.7 means 4. The type is treated differently: 2.5 is
    // refused above.
    const auto text = withBand0 (" slope=\"2\"", "")
                          .replace ("slot=\"4\" visible=\"1\"", "slot=\"4.7\" visible=\"true\"");
    ASSERT_TRUE (p.loadPresetFile (write (dir, text)));

    EXPECT_EQ (p.getBandSettings (0).slope, slope12) << "absent slope means 12 dB/oct";
    // The band is shown but switched off, which is allowed. The reverse, switched on but hidden,
    // is refused.
    expectBand (p.getBandSettings (1), { false, bell, mid, 250.0f, -3.0f, 1.2f, slope12 });
    EXPECT_TRUE (p.isBandVisible (1));
    EXPECT_TRUE (p.isBandVisible (4)) << "4.7 is slot 4 and the text true is a visible band";
    expectBand (p.getBandSettings (4), { true, highShelf, stereo, 9000.0f, 1.0f, 0.5f, slope12 });
    // Slot 5 is hidden in the file, yet its settings are read, so the band has them ready when it
    // is shown again.
    EXPECT_EQ (p.getBandSettings (5).slope, slope48);
    EXPECT_FALSE (p.getBandSettings (5).enabled);
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("output")->load(), -2.5f);
}

TEST (PresetFileReader, SizeLimitIs65536Bytes)
{
    TempFolder dir;
    const juce::String valid (validPreset);
    // Blanks after the closing root tag are valid XML, so the padding changes the size and nothing
    // else. The size given must not be less than the preset's own, or the repeat count would be
    // negative.
    auto padded = [&] (int size) { return valid + juce::String::repeatedString (" ", size - (int) valid.getNumBytesAsUTF8()); };

    Processor p;
    // The limit itself is still allowed: 65,536 bytes load and one more is refused.
    EXPECT_TRUE (p.loadPresetFile (write (dir, padded (65536))));
    Processor q;
    EXPECT_FALSE (q.loadPresetFile (write (dir, padded (65537))));
    EXPECT_EQ (q.getPresetDisplayName(), "Init");
}

TEST (PresetFileReader, NameRule)
{
    const juce::String hundred = juce::String::repeatedString ("0123456789", 10);
    const juce::String valid (validPreset);
    // Without the attribute the name comes from the file name; an attribute that is present but
    // empty is kept as an empty name. The cases below test both.
    const juce::String noName = valid.replace (" name=\"Bright Vox\"", "");
    struct Case
    {
        juce::String text, fileName, expected;
    };
    // Only the last extension is dropped, so a.b.c gives a.b. Unlike the writer, the reader does
    // not trim blanks, but both cut at 80 characters.
    const std::vector<Case> cases {
        { noName, "Bright Vox.orvektamlo", "Bright Vox" },
        { noName, "a.b.c", "a.b" },
        { noName, "plain", "plain" },
        { noName, hundred + ".orvektamlo", hundred.substring (0, 80) },
        { valid.replace ("Bright Vox", ""), "x.orvektamlo", "" },
        { valid.replace ("Bright Vox", "  spaced  "), "x.orvektamlo", "  spaced  " },
        { valid.replace ("Bright Vox", hundred), "x.orvektamlo", hundred.substring (0, 80) },
    };
    TempFolder dir;
    for (const auto& c : cases)
    {
        Processor p;
        ASSERT_TRUE (p.loadPresetFile (write (dir, c.text, c.fileName))) << c.fileName;
        EXPECT_EQ (p.parameters.state.getProperty ("presetName").toString(), c.expected) << c.fileName;
    }
}

// An unpaired surrogate (a Windows file name may hold one, typed text too) is not a character: a
// preset name taken from one is stored with U+FFFD in its place, so the preset file and the host
// state that carry the name are read back, not refused.
TEST (PresetFile, NamesFromFileNamesAndTypedTextStayCharacters)
{
    // Half of a surrogate pair. Encoded like other characters it would be the bytes ED A0 80,
    // which strict UTF-8 does not allow.
    const auto lone = juce::String::charToString ((juce::juce_wchar) 0xd800);
    auto isStrict = [] (const juce::String& s) { return safeio::isStrictUtf8 (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    auto presetName = [] (Processor& p) { return p.parameters.state.getProperty ("presetName").toString(); };
    TempFolder dir;

    Processor typed;
    ASSERT_TRUE (typed.savePresetFile (dir.file ("typed.orvektamlo"), "Lead " + lone + " Vox"));
    // The name held in the processor is already repaired, not just the one in the file, because
    // the host state is saved from the processor.
    EXPECT_EQ (presetName (typed), juce::String ("Lead ") + juce::String::charToString ((juce::juce_wchar) 0xfffd) + " Vox");
    Processor reloaded;
    EXPECT_TRUE (reloaded.loadPresetFile (dir.file ("typed.orvektamlo")));
    EXPECT_EQ (presetName (reloaded), presetName (typed));

    const juce::String noName = juce::String (validPreset).replace (" name=\"Bright Vox\"", "");
    Processor named;
    // The attribute is missing, so the name must come from the file name with the lone surrogate
    // in it.
    ASSERT_TRUE (named.loadPresetFile (write (dir, noName, "Pad " + lone + ".orvektamlo")));
    // Asks only for valid characters, not for particular ones.
    EXPECT_TRUE (isStrict (presetName (named)));

    juce::MemoryBlock chunk;
    named.getStateInformation (chunk);
    Processor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // A refused state would leave the new processor with its own name, so this comparison shows
    // that the state was taken.
    EXPECT_EQ (presetName (restored), presetName (named)) << "the state was refused";
}

TEST (PresetFile, SaveAndLoadRoundTrip)
{
    TempFolder dir;
    Processor a;
    a.parameters.state.setProperty (Processor::visibleProperty (1), true, nullptr);
    a.parameters.state.setProperty (Processor::visibleProperty (4), true, nullptr);
    setBandParams (a, 1, highCut, 12345.6f, 0.0f, 3.21f, slope24, side);
    setBandParams (a, 4, bell, 432.1f, -7.77f, 0.35f, slope12, mid);
    // Band 5 stays hidden, so this tests that the settings of hidden bands reach the file as well.
    setParam (a, bandId (5, "hz"), 77.0f);
    setParam (a, "output", 1.23f);
    const auto f = dir.file ("rt.orvektamlo");
    ASSERT_TRUE (a.savePresetFile (f, "Round Trip"));

    Processor b;
    // Bypass is not stored in the file. It is switched on here to show that a load switches it
    // off.
    setParam (b, "bypass", 1.0f);
    ASSERT_TRUE (b.loadPresetFile (f));
    for (int band = 0; band < numBands; ++band)
    {
        EXPECT_EQ (b.isBandVisible (band), a.isBandVisible (band)) << band;
        expectBand (b.getBandSettings (band), a.getBandSettings (band), std::to_string (band));
    }
    // Compared exactly: the decimal text in the file must give back the same float.
    EXPECT_EQ (b.parameters.getRawParameterValue ("output")->load(), a.parameters.getRawParameterValue ("output")->load());
    EXPECT_EQ (b.parameters.getRawParameterValue ("bypass")->load(), 0.0f);
    EXPECT_EQ (b.getPresetDisplayName(), "Round Trip");
}

TEST (PresetFile, OneUndoTakesTheLoadBack)
{
    TempFolder dir;
    Processor p;
    prepare (p);
    // Brings the tree up to date with the parameters first, so that undoing the load goes back to
    // these values and not to older ones.
    p.flushParameters();
    const auto before = observableState (p);

    ASSERT_TRUE (p.loadPresetFile (write (dir, validPreset)));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Load preset");
    p.undoManager.undo();

    // The undo list itself differs only by the redo that is now possible.
    EXPECT_EQ (observableState (p).upToLastOccurrenceOf ("|", false, false),
               before.upToLastOccurrenceOf ("|", false, false));
    // The star was there before the load, as prepare() adds a band to the factory preset. Undo
    // must bring back the name and its changed mark together.
    EXPECT_EQ (p.getPresetDisplayName(), "Warmth *");
}

TEST (PresetFile, LoadIsOneGesturePerChange)
{
    TempFolder dir;
    Processor p;
    GestureRecorder host (p);
    ASSERT_TRUE (p.loadPresetFile (write (dir, validPreset)));

    std::vector<juce::String> ids;
    // The order counts: band by band, seven parameters each, then output and bypass. That makes 44
    // parameters and 132 events. Analyzer and gainMatch are not among them, so a load leaves both
    // alone.
    for (int b = 0; b < numBands; ++b)
        for (auto* w : { "enabled", "type", "channel", "hz", "gain", "q", "slope" })
            ids.push_back (bandId (b, w));
    ids.push_back ("output");
    ids.push_back ("bypass");

    std::vector<std::string> expected;
    // Each gesture closes before the next one opens, so begin, value and end of one parameter
    // stand together.
    for (const auto& id : ids)
        for (const char* what : { "begin", "value", "end" })
            expected.push_back (std::string (what) + " " + std::to_string (indexOf (p, id)));
    EXPECT_EQ (host.events, expected);
}

TEST (PresetFile, AttributeInRange)
{
    // The last number is just above 12. A float would round it to 12 and let it pass, so the
    // comparison has to be made in double.
    auto e = juce::parseXML ("<E a=\"0.1\" b=\" 5x\" c=\"abc\" d=\"inf\" f=\"12.0000001\"/>");
    EXPECT_TRUE (attributeInRange (*e, "a", 0.1, 12.0));
    EXPECT_TRUE (attributeInRange (*e, "b", 5.0, 5.0)) << "leading blanks, longest number";
    EXPECT_TRUE (attributeInRange (*e, "c", 0.0, 0.0)) << "no number reads as 0";
    // Even bounds this wide do not let infinity through.
    EXPECT_FALSE (attributeInRange (*e, "d", -1e300, 1e300));
    EXPECT_FALSE (attributeInRange (*e, "f", 0.1, 12.0));
    // The range includes 0, so an absent attribute is refused for being absent. Text without a
    // number, by contrast, passes as 0 above.
    EXPECT_FALSE (attributeInRange (*e, "missing", -1.0, 1.0));
}
