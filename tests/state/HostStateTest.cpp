/*
 * Saves a processor's state as a host would, feeds saved, hand-written and damaged chunks to other
 * processors, and checks what they hold afterwards. The hand-written cases run through stateXml()
 * for the text, chunk() for the binary wrapper and restore() for the call a host makes; raw() and
 * observableState() then read the outcome. A chunk is either taken, with missing or out-of-range
 * values replaced by fixed rules, or refused as a whole. The refusal tests first load a factory
 * preset and record the state, so that a half-applied chunk shows as a difference.
 */
#include "StateFixture.h"
#include "support/HostileInputs.h"

using namespace orvektamlo;
using namespace tamlotest;

namespace
{
// The chunk built from the wrapper's layout: "VC2!", little-endian length, the text, a zero.
juce::MemoryBlock chunk (const juce::String& xml)
{
    // The length counts UTF-8 bytes, not characters, and leaves out the closing zero. A chunk is
    // therefore nine bytes longer than its text: four of magic, four of length and the zero.
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Both arguments go in as written, without escaping, so a case can pass broken markup. The blank
// after the tag name stays when there are no attributes, which XML allows.
juce::String stateXml (const juce::String& rootAttributes, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ORVEK_TAMLO_STATE " + rootAttributes + ">" + children
         + "</ORVEK_TAMLO_STATE>";
}

// Takes the same entry point as a host's restore, so the wrapper, the parser and the clamping all
// take part.
void restore (Processor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Reads the plain value, such as 5.0 dB, not the normalised 0 to 1. The id must exist, since the
// lookup gives a null pointer for an unknown one and it is dereferenced at once.
float raw (Processor& p, const juce::String& id) { return p.parameters.getRawParameterValue (id)->load(); }

using NamedChunks = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

// The fuzz findings whose names start with prefix, as chunks after the cases written here.
void addFindings (NamedChunks& cases, const juce::String& prefix)
{
    // The bytes of a finding are used as they are, with no second wrapper from chunk(), because a
    // finding may be broken in the header itself.
    for (const auto& [name, bytes] : findingsStartingWith (prefix))
        cases.emplace_back (name, juce::MemoryBlock (bytes.data(), bytes.size()));
}

// A processor far from its defaults in every saved respect.
void makeDistinct (Processor& p)
{
    // The preset goes first so that the settings below have the last word on whatever it also
    // sets.
    p.loadFactoryPreset (3);
    setBandParams (p, 5, highCut, 15000.0f, -6.0f, 4.0f, slope36, mid);
    p.parameters.state.setProperty (Processor::visibleProperty (5), true, nullptr);
    setParam (p, "output", -4.25f);
    setParam (p, "bypass", 1.0f);
    setParam (p, "analyzer", 0.0f);
    setParam (p, "gainMatch", 1.0f);
    p.setPresetName ("Distinct");
    // The sizes and the selected band lie inside the ranges a restore clamps to (940 to 1440, 600
    // to 900, 0 to 5). They must come back unchanged, so a difference means a lost value and not a
    // clamp.
    p.editorWidth = 1234;
    p.editorHeight = 777;
    p.editorSelected = 4;
    p.autoCard = false;
    p.showBandControls = true;
    p.showBandBar = true;
    p.analyzerTilt = false;
    // Set although the state does not carry it: the receiving processor must still read -1 after
    // the restore.
    p.themeIndex = 3;
}
} // namespace

TEST (HostState, ChunkLayoutAndAttributeOrder)
{
    Processor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);

    // Eight header bytes and the closing zero make nine, so a larger block holds at least one byte
    // of text. The check has to stop the test here, because the next lines read the header.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    // This also guards the index below: with a wrong length, bytes[8 + length] could lie outside
    // the block.
    ASSERT_EQ (block.getSize(), 8 + length + 1);
    EXPECT_EQ (bytes[8 + length], 0);

    const std::string text (bytes + 8, length);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    // A search from the right that starts at position 0 can match only there, so this is a prefix
    // test. It gives 0 on a match and npos otherwise.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ORVEK_TAMLO_STATE visible0=\"0\" ", 0), 0u);

    const auto xml = juce::parseXML (juce::String (text));
    ASSERT_NE (xml, nullptr);
    juce::StringArray names;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        names.add (xml->getAttributeName (i));
    // The lists are compared in order, so an attribute that is added, dropped or moved fails here.
    EXPECT_EQ (names, (juce::StringArray { "visible0", "visible1", "visible2", "visible3", "visible4", "visible5",
                                           "presetName", "presetSignature", "edition", "editorWidth", "editorHeight",
                                           "editorSelected", "autoCard", "showBandControls", "showBandBar",
                                           "analyzerTilt" }));
    EXPECT_EQ (xml->getStringAttribute ("edition"), "Tamlo");
    EXPECT_EQ (xml->getStringAttribute ("editorWidth"), "940");
    EXPECT_EQ (xml->getStringAttribute ("autoCard"), "1");
    EXPECT_EQ (xml->getStringAttribute ("showBandBar"), "0");
    EXPECT_EQ (xml->getStringAttribute ("presetSignature"), p.computePresetSignature());
    // Six bands with seven parameters each make 42; output, bypass, analyzer and gainMatch bring
    // it to 46.
    EXPECT_EQ (xml->getNumChildElements(), 46);
    // Parameter ids count bands from 1 while the visible attributes count from 0, so band2_hz
    // belongs with visible1. The tolerance allows for the float behind the text.
    EXPECT_NEAR (xml->getChildByAttribute ("id", "band2_hz")->getDoubleAttribute ("value"), 180.0, 1e-3);
    EXPECT_FALSE (xml->hasAttribute ("themeIndex"));
    EXPECT_FALSE (p.parameters.state.hasProperty ("edition")) << "the processor's own tree is not changed";
}

TEST (HostState, RoundTripRestoresEverythingSaved)
{
    Processor a;
    makeDistinct (a);
    // Taken before saving, so the receiver is compared with what the user saw at that moment.
    const auto displayed = a.getPresetDisplayName();
    juce::MemoryBlock block;
    a.getStateInformation (block);

    Processor b;
    // The recorder has to be attached before the restore, or it would miss the events checked
    // below.
    GestureRecorder host (b);
    restore (b, block);

    // Compared exactly, not nearly: the text in the chunk must hold enough digits to give back the
    // same float.
    for (int i = 0; i < a.getParameters().size(); ++i)
        EXPECT_EQ (b.getParameters()[i]->getValue(), a.getParameters()[i]->getValue()) << i;
    for (int band = 0; band < numBands; ++band)
        EXPECT_EQ (b.isBandVisible (band), a.isBandVisible (band)) << band;
    EXPECT_EQ (b.getPresetDisplayName(), displayed);
    EXPECT_EQ (b.parameters.state.getProperty ("presetSignature"), a.parameters.state.getProperty ("presetSignature"));
    EXPECT_EQ (b.editorWidth.load(), 1234);
    EXPECT_EQ (b.editorHeight.load(), 777);
    EXPECT_EQ (b.editorSelected.load(), 4);
    EXPECT_FALSE (b.autoCard.load());
    EXPECT_TRUE (b.showBandControls.load());
    EXPECT_TRUE (b.showBandBar.load());
    EXPECT_FALSE (b.analyzerTilt.load());
    EXPECT_EQ (b.themeIndex.load(), -1) << "the theme is not saved";

    for (const auto& e : host.events)
        EXPECT_EQ (e.rfind ("value", 0), 0u) << "restoring makes no gestures: " << e;
    // Without this the loop above would pass on an empty list, and a restore that tells the host
    // nothing would go unnoticed.
    EXPECT_FALSE (host.events.empty());

    // The history stays empty, also once the tree has caught up with the restored values.
    b.flushParameters();
    EXPECT_FALSE (b.undoManager.canUndo());

    juce::MemoryBlock again;
    b.getStateInformation (again);
    // Saving what was restored gives the same bytes, so repeated saving and loading of a session
    // does not drift.
    EXPECT_TRUE (again == block);
}

// The text a taken chunk carries into the state (the preset's name and signature) is cut to a
// length the saved chunk can always hold: the writer escapes characters (U+FEFF becomes
// "&#65279;", eight bytes for three), so a long one read near the reader's cap once saved to a
// chunk past it, which the next restore refused whole: the session came back as a new instance.
TEST (HostState, ATakenChunkSavesToOneThatIsTakenAgain)
{
    // One such character is three bytes in UTF-8. The 80,000 in the first case take 240,000 bytes,
    // under the 262,144 of a 256 KiB cap, but would take 640,000 once written as eight-byte
    // references.
    const auto bom = juce::String::charToString ((juce::juce_wchar) 0xfeff);
    const juce::String param = "<PARAM id=\"output\" value=\"3\"/>";
    NamedChunks cases {
        { "a signature of characters the writer escapes, near the cap",
          chunk (stateXml ("presetName=\"Big\" presetSignature=\"" + juce::String::repeatedString (bom, 80000) + "\"", param)) },
        { "a long plain signature", chunk (stateXml ("presetSignature=\"" + juce::String::repeatedString ("0:", 100000) + "\"", param)) },
        { "a name of characters the writer escapes",
          chunk (stateXml ("presetName=\"" + juce::String::repeatedString (bom + "&amp;", 20000) + "\"", param)) },
    };
    addFindings (cases, "state-signature-");
    // Three cases are written above, so the size check below demands at least one finding. A
    // findings folder that is not found would otherwise go unnoticed.
    ASSERT_GE (cases.size(), 4u);

    for (const auto& [what, block] : cases)
    {
        SCOPED_TRACE (what);
        Processor first;
        first.loadFactoryPreset (1);
        const auto before = observableState (first);
        restore (first, block);
        // A refused chunk would leave the first processor on its factory preset, and the
        // comparisons below would then hold without having tested the cut.
        ASSERT_NE (observableState (first), before) << "the chunk is taken";

        juce::MemoryBlock saved;
        first.getStateInformation (saved);
        Processor second;
        restore (second, saved);
        // Compares with the first processor after its restore, not with the chunk's own text,
        // since that text may have been cut on the way in.
        EXPECT_EQ (observableState (second), observableState (first));
        juce::MemoryBlock again;
        second.getStateInformation (again);
        // Equal bytes show that the cut is stable: text already cut once is not shortened again by
        // the next save and load.
        EXPECT_TRUE (again == saved);
    }
}

// The cut leaves every signature of ours whole: the longest, every band shown with its longest
// settings, fits with room.
TEST (HostState, TheLongestSignatureOfOursIsKeptWhole)
{
    Processor a;
    for (int band = 0; band < numBands; ++band)
    {
        // The numbers lie just inside the limits of 20000 Hz, -18 dB and Q 12 because they need
        // more digits than the limits do. 19999.9, for example, is longer than 20000.
        setBandParams (a, band, highCut, 19999.9f, -17.99f, 11.999f, slope48, side);
        a.parameters.state.setProperty (Processor::visibleProperty (band), true, nullptr);
    }
    setParam (a, "output", -17.99f);
    a.setPresetName ("Longest");
    const auto signature = a.computePresetSignature();
    // Asking for less than half the limit leaves room for the signature to grow before the cut
    // could reach it.
    EXPECT_LT (signature.length(), maxPresetSignatureLength / 2) << signature;

    // Stored by hand, so the chunk is known to carry exactly this text whatever setting the name
    // has stored.
    a.parameters.state.setProperty ("presetSignature", signature, nullptr);
    juce::MemoryBlock block;
    a.getStateInformation (block);
    Processor b;
    restore (b, block);
    EXPECT_EQ (b.parameters.state.getProperty ("presetSignature").toString(), signature);
    // A name without a star shows that the restored signature still matches the restored settings.
    // A shortened one would not.
    EXPECT_EQ (b.getPresetDisplayName(), "Longest");
}

TEST (HostState, DefaultsAndClampsOfTheReadBack)
{
    // Deliberately without visible attributes, so the first case can use it to test what their
    // absence means.
    const juce::String fullAttrs = "presetName=\"P\" presetSignature=\"S\"";
    // The two texts fill the root's attributes and its children; check then runs on the processor
    // that has read them.
    struct Case
    {
        const char* what;
        juce::String attrs, children;
        std::function<void (Processor&)> check;
    };
    // Three rules for absent data are told apart here: some values are kept, some fall back to a
    // fixed value, and some fall back to a value that differs from a new instance's. Each check
    // names the one that applies.
    const std::vector<Case> cases {
        { "no visible properties shows all bands", fullAttrs, "",
          [] (Processor& p) { for (int b = 0; b < numBands; ++b) EXPECT_TRUE (p.isBandVisible (b)) << b; } },
        { "visible taken as a bool", "visible0=\"0\" visible1=\"1\" visible2=\"true\" visible3=\"zz\"", "",
          [] (Processor& p) {
              // A number counts as true unless it is 0, and the word true is accepted, but a word
              // such as zz is not.
              EXPECT_FALSE (p.isBandVisible (0));
              EXPECT_TRUE (p.isBandVisible (1));
              EXPECT_TRUE (p.isBandVisible (2));
              EXPECT_FALSE (p.isBandVisible (3));
          } },
        { "no gainMatch child turns it off", "", "",
          [] (Processor& p) { EXPECT_EQ (raw (p, "gainMatch"), 0.0f); } },
        { "a gainMatch child is applied", "", "<PARAM id=\"gainMatch\" value=\"1.0\"/>",
          [] (Processor& p) { EXPECT_EQ (raw (p, "gainMatch"), 1.0f); } },
        { "no slope child of band 3 means 12 dB/oct", "",
          "<PARAM id=\"band1_slope\" value=\"3\"/><PARAM id=\"band2_slope\" value=\"2\"/>",
          [] (Processor& p) {
              // The ids band1 and band2 are the indices 0 and 1. Index 2 has no child and falls
              // back to 12 dB/oct, although it stood at slope48 before the restore.
              EXPECT_EQ (p.getBandSettings (0).slope, slope36);
              EXPECT_EQ (p.getBandSettings (1).slope, slope24);
              EXPECT_EQ (p.getBandSettings (2).slope, slope12);
          } },
        { "no output child keeps the output", "", "",
          [] (Processor& p) { EXPECT_FLOAT_EQ (raw (p, "output"), 5.0f); } },
        { "values are clamped and snapped", "",
          "<PARAM id=\"output\" value=\"99\"/><PARAM id=\"band1_gain\" value=\"1.234\"/><PARAM id=\"band1_type\" value=\"3.6\"/>",
          [] (Processor& p) {
              // 99 stops at the upper limit of 18, 1.234 goes to the nearest step of 0.01, and
              // type 3.6 goes to the nearest choice, 4, rather than down to 3.
              EXPECT_FLOAT_EQ (raw (p, "output"), 18.0f);
              EXPECT_NEAR (raw (p, "band1_gain"), 1.23f, 1e-5f);
              EXPECT_EQ (p.getBandSettings (0).type, highCut);
          } },
        { "non-finite and unknown children are skipped, any tag is read", "",
          "<PARAM id=\"output\" value=\"nan\"/><PARAM id=\"band1_hz\" value=\"inf\"/><PARAM id=\"band9_hz\" value=\"1\"/>"
          "<OTHER id=\"band2_hz\" value=\"440\"/><PARAM id=\"band3_gain\"/>",
          [] (Processor& p) {
              // A skipped child counts as absent, so the output keeps the 5 dB set before the
              // restore instead of taking a default or a limit.
              EXPECT_FLOAT_EQ (raw (p, "output"), 5.0f);
              EXPECT_NEAR (raw (p, "band1_hz"), 100.0f, 1e-3f) << "as the added band left it";
              EXPECT_FLOAT_EQ (raw (p, "band2_hz"), 440.0f);
              // The gain was 2 dB before. A child with a known id but no value is thus applied as
              // 0, unlike a missing output child, which changes nothing.
              EXPECT_FLOAT_EQ (raw (p, "band3_gain"), 0.0f) << "an absent value reads 0";
          } },
        { "editor settings absent", "", "",
          [] (Processor& p) {
              // A new instance is 940 wide, so 1060 shows that an absent width does not simply
              // keep what the processor had.
              EXPECT_EQ (p.editorWidth.load(), 1060);
              EXPECT_EQ (p.editorHeight.load(), 700);
              EXPECT_EQ (p.editorSelected.load(), 2);
              EXPECT_TRUE (p.autoCard.load());
              EXPECT_FALSE (p.showBandControls.load());
              EXPECT_FALSE (p.showBandBar.load());
              EXPECT_FALSE (p.analyzerTilt.load()) << "absent tilt is off, though a new instance has it on";
          } },
        { "editor settings above range", "editorWidth=\"2000\" editorHeight=\"5000\" editorSelected=\"9\"", "",
          [] (Processor& p) {
              EXPECT_EQ (p.editorWidth.load(), 1440);
              EXPECT_EQ (p.editorHeight.load(), 900);
              EXPECT_EQ (p.editorSelected.load(), 5);
          } },
        { "editor settings below range", "editorWidth=\"100\" editorHeight=\"-3\" editorSelected=\"-1\" autoCard=\"0\" "
                                         "showBandControls=\"1\" showBandBar=\"yes\" analyzerTilt=\"1\"", "",
          [] (Processor& p) {
              EXPECT_EQ (p.editorWidth.load(), 940);
              EXPECT_EQ (p.editorHeight.load(), 600);
              EXPECT_EQ (p.editorSelected.load(), 0);
              EXPECT_FALSE (p.autoCard.load());
              EXPECT_TRUE (p.showBandControls.load());
              EXPECT_TRUE (p.showBandBar.load());
              EXPECT_TRUE (p.analyzerTilt.load());
          } },
        { "no preset properties shows Custom *", "", "",
          [] (Processor& p) { EXPECT_EQ (p.getPresetDisplayName(), "Custom *"); } },
        { "no signature shows the name with a star", "presetName=\"Warm\"", "",
          [] (Processor& p) { EXPECT_EQ (p.getPresetDisplayName(), "Warm *"); } },
        { "preset properties are copied, not recomputed", fullAttrs, "",
          [] (Processor& p) {
              // No settings are behind the text S. A restore that worked out the signature afresh
              // would replace it.
              EXPECT_EQ (p.parameters.state.getProperty ("presetName").toString(), "P");
              EXPECT_EQ (p.parameters.state.getProperty ("presetSignature").toString(), "S");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Processor p;
        // Each case starts away from the defaults, so a kept value and a fallback can be told
        // apart: the output stays at 5 dB, while gainMatch goes from 1 to 0.
        for (int b = 0; b < numBands; ++b)
            setBandParams (p, b, highShelf, 333.0f, 2.0f, 1.0f, slope48, side);
        setParam (p, "output", 5.0f);
        setParam (p, "gainMatch", 1.0f);
        // This moves the first band from 333 to 100 Hz, which a case above relies on. It also puts
        // an entry in the undo history, so the check at the end of the loop shows that a restore
        // clears it.
        p.addBand (100.0f, 1.0f);
        restore (p, chunk (stateXml (c.attrs, c.children)));
        c.check (p);
        EXPECT_FALSE (p.undoManager.canUndo());
    }
}

TEST (HostState, RootTagRule)
{
    Processor p;
    // The tag is matched without regard to case, and the XML declaration may be missing.
    restore (p, chunk ("<orvek_tamlo_state presetName=\"lower\"/>"));
    EXPECT_EQ (p.parameters.state.getProperty ("presetName").toString(), "lower");

    Processor q;
    restore (q, chunk ("<ORVEK_TAMLO_PRESET version=\"1\" name=\"x\" output=\"3\"/>"));
    // A preset file's root is not a state, even though its XML is sound. The name of a new
    // instance shows that nothing was taken from it.
    EXPECT_EQ (q.getPresetDisplayName(), "Init");
}

TEST (HostState, BrokenChunksAreIgnored)
{
    Processor source;
    makeDistinct (source);
    juce::MemoryBlock good;
    // The damaged copies below come from a chunk that differs from the test processors in many
    // settings, so even a partial restore would be seen.
    source.getStateInformation (good);

    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;
    cases.emplace_back ("empty", juce::MemoryBlock());
    cases.emplace_back ("magic only", juce::MemoryBlock ("VC2!", 4));
    // The header still gives the full text length while only half the bytes are there, so the
    // reader must compare that length with the block's size.
    cases.emplace_back ("truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2));
    cases.emplace_back ("not xml", chunk ("not xml at all"));
    cases.emplace_back ("unclosed root", chunk ("<ORVEK_TAMLO_STATE presetName=\"x\">"));
    auto badMagic = good;
    badMagic[0] = 'X';
    cases.emplace_back ("wrong magic", badMagic);
    juce::MemoryBlock garbage (4096);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random rng (42);
    rng.fillBitsRandomly (garbage.getData(), garbage.getSize());
    cases.emplace_back ("garbage", garbage);
    // Text the XML parser mishandles: it must be refused before it can hang or overrun.
    cases.emplace_back ("instruction before text", chunk (stateXml ("presetName=\"x\"", "<?pi?>text")));
    juce::MemoryBlock badUtf8 = chunk (stateXml ("presetName=\"x\"", "<PARAM id=\"output\" value=\"1\"/>"));
    // Byte 60 is the text's byte 52, as the header takes eight, and there stands the S of STATE in
    // the root tag. 0xe2 opens a three-byte character, but the T and A that follow are not
    // continuation bytes.
    static_cast<char*> (badUtf8.getData())[60] = (char) 0xe2;
    cases.emplace_back ("truncated multi-byte character", badUtf8);
    juce::String deep;
    // Each turn wraps the text so far in one more element, which gives 40 levels below the root.
    for (int level = 0; level < 40; ++level)
        deep = "<n>" + deep + "</n>";
    cases.emplace_back ("elements nested too deep", chunk (stateXml ("presetName=\"x\"", deep)));
    cases.emplace_back ("document type", chunk ("<!DOCTYPE d [<!ENTITY e \"\">]><ORVEK_TAMLO_STATE presetName=\"x\">&e;</ORVEK_TAMLO_STATE>"));
    cases.emplace_back ("reference holding elements", chunk (stateXml ("presetName=\"x\"", "&<n/>;")));

    for (const auto& [what, block] : cases)
    {
        // A new processor for each case, so one that wrongly takes its chunk does not upset the
        // cases after it.
        Processor p;
        p.loadFactoryPreset (1);
        const auto before = observableState (p);
        restore (p, block);
        EXPECT_EQ (observableState (p), before) << what;
        // 940 is the width of a new instance. Attributes that were read but lacked a width would
        // have set 1060 instead.
        EXPECT_EQ (p.editorWidth.load(), 940) << what;
    }
}

// Numbers the framework's integer reader overflows on or negates INT_MIN for are not numbers:
// they read 0 (then clamped) instead of a wrapped value that can land inside the range.
TEST (HostState, OverlongNumbersReadAsZero)
{
    // The last five fields are the values expected after the restore, with clamping and the rules
    // for absent attributes already applied.
    struct Case
    {
        const char* what;
        juce::String attrs;
        int width, height, selected;
        bool visible0, autoCard;
    };
    // Taken modulo 2^32 (4294967296), the first three numbers become 1200, 700 and 3, all inside
    // their ranges. Read as 0 they are clamped to 940, 600 and 0 instead. Attributes a case leaves
    // out give 1060, 700, band 2 and true. In the last case the overlong number decides and the
    // word after it is ignored, while a word alone counts even with blanks around it.
    const Case cases[] {
        { "wrapping to 1200, 700 and 3", "editorWidth=\"4294968496\" editorHeight=\"4294967996\" editorSelected=\"4294967299\"",
          940, 600, 0, true, true },
        { "INT_MIN", "editorWidth=\"-2147483648\" editorSelected=\"-2147483648\" visible0=\"-2147483648\" autoCard=\"-2147483648\"",
          940, 700, 0, false, false },
        { "long runs as bools", "visible0=\"99999999999\" autoCard=\"4294967297\"", 1060, 700, 2, false, false },
        { "long runs with a word after", "visible0=\"99999999999 true\" autoCard=\" yes \"", 1060, 700, 2, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Processor p;
        restore (p, chunk (stateXml (c.attrs, "")));
        EXPECT_EQ (p.editorWidth.load(), c.width);
        EXPECT_EQ (p.editorHeight.load(), c.height);
        EXPECT_EQ (p.editorSelected.load(), c.selected);
        EXPECT_EQ (p.isBandVisible (0), c.visible0);
        EXPECT_EQ (p.autoCard.load(), c.autoCard);
    }
}

// The value-tree reader decodes "base64:" attributes as binary data of the size before the '.'
// (a negative one is a 2^64-byte allocation) and asserts on text; our states hold neither.
TEST (HostState, ChunksWithBinaryAttributesOrTextAreIgnoredWhole)
{
    // A value the processors below do not start with: if a refused chunk were applied in part, the
    // output would move to 7.
    const juce::String param = "<PARAM id=\"output\" value=\"7\"/>";
    NamedChunks cases {
        { "negative binary size on the root", chunk (stateXml ("base64:presetName=\"-2.AAAA\"", param)) },
        { "negative binary size on a child", chunk (stateXml ("", "<PARAM base64:id=\"-2.\" value=\"1\"/>" + param)) },
        { "a harmless binary attribute", chunk (stateXml ("base64:x=\"3.AAAA\"", param)) },
        { "binary attribute on a grandchild", chunk (stateXml ("", "<PARAM id=\"output\" value=\"7\"><X base64:y=\"1.AA\"/></PARAM>")) },
        { "text in the root", chunk (stateXml ("", param + "text")) },
        { "text in a child", chunk (stateXml ("", "<PARAM id=\"output\" value=\"7\">text</PARAM>")) },
    };
    addFindings (cases, "host-state-");
    // Six cases are written above, so this asks for at least one finding as well.
    ASSERT_GE (cases.size(), 7u);

    for (const auto& [what, block] : cases)
    {
        SCOPED_TRACE (what);
        Processor p;
        p.loadFactoryPreset (1);
        const auto before = observableState (p);
        // A failed allocation of such a size would throw, and an exception must not reach the host
        // from a restore.
        EXPECT_NO_THROW (restore (p, block));
        EXPECT_EQ (observableState (p), before);
        EXPECT_EQ (p.editorWidth.load(), 940);
    }

    // The same chunk without the attribute is taken.
    Processor p;
    // The name x is just as unknown to the state without the prefix, so it is the prefix that gets
    // the chunk refused and not the unknown attribute.
    restore (p, chunk (stateXml ("x=\"3.AAAA\"", param)));
    EXPECT_FLOAT_EQ (raw (p, "output"), 7.0f);
}
