/*
 * Runs isParsableXmlText over texts it must accept and texts it must refuse, and parseOutsideXml
 * once on text nested far too deep. Most tests walk a table that pairs a description with a text,
 * and the description is printed when an expectation fails. nested() builds the depth cases from
 * the default limits, while the last test hands the check small limits of its own.
 */
#include "safeio/SafeXml.h"

#include <gtest/gtest.h>

using safeio::isParsableXmlText;

// Read from default-constructed limits, so the cases at the limit and one past it follow a change
// of the default.
constexpr int maxXmlNesting = safeio::XmlLimits {}.maxNesting;

namespace
{
// Passes the size explicitly and leaves the limits at their defaults.
bool parsable (const std::string& text)
{
    return isParsableXmlText (text.data(), text.size());
}

// Puts inner below depth open elements: nested (2, "x") gives <n><n>x</n></n>, and a depth of 0
// gives inner alone.
std::string nested (int depth, const std::string& inner = "")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    return text;
}
} // namespace

TEST (OutsideXmlCheck, TakesTheMarkupOurFilesAndHandEditsUse)
{
    // In the sibling case the deepest point is 3 + (limit - 4), one below the limit, while its
    // opening tags add up to 2 * limit - 5; a check that forgot to count closing tags would refuse
    // it for any limit above 5. The last text stops inside its tag and still passes, so true does
    // not mean that the document is complete.
    const std::pair<const char*, std::string> cases[] {
        { "declaration, root and empty children", "<?xml version=\"1.0\"?>\r\n<R a=\"1\"><B x=\"2\"/><B/></R>" },
        { "byte-order mark and blank lines first", "\xef\xbb\xbf \r\n<R/>" },
        { "references in values and text", "<R name=\"Mix &amp; &#38; &#x26; &lt;1&gt; &quot;\">a &apos; b</R>" },
        { "references to markup characters and to the last character", "<R a=\"&#x3C;&#60;&#x10FFFF;\">&#x3C;n&#x3E;</R>" },
        { "characters beyond ASCII", "<R name=\"Pr\xc3\xa4sens \xe2\x80\x94 \xf0\x9f\x8e\x9a\"/>" },
        { "single quotes, and markup characters inside quotes", "<R a='say \"hi\"' b=\"/> >\"/>" },
        { "comments and CDATA anywhere between elements", "<!-- <n><n> --><R><![CDATA[<n><n>]]><!--x--></R>" },
        { "white space inside tags", "<R\r\n   a = \"1\"\t/>" },
        { "nesting at the limit", nested (maxXmlNesting) },
        { "siblings never add up", nested (3, nested (maxXmlNesting - 4) + nested (maxXmlNesting - 4)) },
        { "text that ends inside a tag", "<R a=\"1\"" },
    };
    for (const auto& [what, text] : cases)
        EXPECT_TRUE (parsable (text)) << what;
}

TEST (OutsideXmlCheck, RefusesWhatThrowsTheParserOff)
{
    // E2 announces three bytes, but the closing quote stands where the third is due.
    std::string truncatedCharacter = "<R a=\"\xe2\x82\"/>";
    // Each <n> has three characters, so the substr keeps just the opening tags, and the <R> before
    // them makes the depth one more than the limit. 4294967360 is 2^32 + 64: a 32-bit sum would
    // wrap to 64, a harmless '@'. 57343 is 0xDFFF, the last surrogate.
    const std::pair<const char*, std::string> cases[] {
        { "nesting one past the limit", nested (maxXmlNesting + 1) },
        { "deep nesting never closed", std::string ("<R>") + nested (maxXmlNesting).substr (0, (size_t) maxXmlNesting * 3) },
        { "document type declaration", "<!DOCTYPE R [<!ENTITY e \"<n><n>\">]><R>&e;</R>" },
        { "other declarations", "<R><!ELEMENT x ANY></R>" },
        { "processing instruction after the declaration", "<?xml version=\"1.0\"?><R><?pi?></R>" },
        { "unterminated declaration", "<?xml version=\"1.0\" <R/>" },
        { "reference holding markup", "<R>&<n><n>;</R>" },
        { "reference without its semicolon", "<R a=\"&amp\"/>" },
        { "empty reference", "<R>&;</R>" },
        { "reference spanning a quote", "<R a=\"&x\";\"><n></n></R>" },
        { "overlong character number", "<R>&#x123456789;</R>" },
        { "character number past U+10FFFF", "<R a=\"&#x110000;\"/>" },
        { "character number past 32 bits, in decimal", "<R>&#4294967360;</R>" },
        { "character number of a surrogate half", "<R a=\"&#xD800;\"/>" },
        { "decimal surrogate half", "<R>&#57343;</R>" },
        { "character number zero", "<R>&#0;</R>" },
        { "markup inside a value", "<R a=\"<n>\"/>" },
        { "markup inside a tag", "<R <n>/>" },
        { "reference inside a tag", "<R &amp; a=\"1\"/>" },
        { "invalid UTF-8", truncatedCharacter },
    };
    for (const auto& [what, text] : cases)
        EXPECT_FALSE (parsable (text)) << what;
}

// The parser descends once per level: text far deeper than the limit is refused without parsing.
TEST (OutsideXmlCheck, RefusesStackDeepNestingAtOnce)
{
    const auto deep = "<R>" + nested (20000) + "</R>";
    EXPECT_FALSE (parsable (deep));
    // A refusal reaches the caller of parseOutsideXml as a null pointer, which callers have to
    // test for.
    EXPECT_EQ (safeio::parseOutsideXml (deep.data(), deep.size()), nullptr);
}

// The toolkit's decoder reads an overlong form as the ASCII character it encodes, so each of
// these would reach the parser as markup the byte check never saw.
TEST (OutsideXmlCheck, RefusesMarkupHiddenInOverlongForms)
{
    // C0 BC carries the payload bits 00000 and 111100, which together are 0x3C, the code of '<';
    // the longer forms only put more zero bits in front.
    const std::pair<const char*, std::string> cases[] {
        { "processing instruction (C0 BC = '<')", "<R>\xc0\xbc?pi?>text</R>" },
        { "nesting in three-byte forms", "<R>" + nested (3) + "\xe0\x80\xbcn>\xe0\x80\xbcn></R>" },
        { "declaration in four-byte forms", "<R>\xf0\x80\x80\xbc!DOCTYPE R></R>" },
        { "quote inside a value (C0 A2 = '\"')", "<R a=\"x\xc0\xa2 b=\"<n>\"/>" },
        { "ampersand (C0 A6)", "<R>\xc0\xa6#xD800;</R>" },
    };
    for (const auto& [what, text] : cases)
        EXPECT_FALSE (parsable (text)) << what;
}

// Counted in one pass over the text, so neither the parser nor the code after it sees more.
TEST (OutsideXmlCheck, LimitsElementsAndAttributes)
{
    // In order: nesting depth, elements in the whole text, attributes on one element.
    const safeio::XmlLimits limits { 4, 10, 3 };
    auto check = [&limits] (const std::string& text) { return isParsableXmlText (text.data(), text.size(), limits); };

    std::string tenElements = "<R>", elevenElements;
    // The root counts too, so nine children make ten elements.
    for (int i = 0; i < 9; ++i)
        tenElements += "<B/>";
    // Has to be built before the next line closes the root of tenElements.
    elevenElements = tenElements + "<B/></R>";
    tenElements += "</R>";
    EXPECT_TRUE (check (tenElements));
    EXPECT_FALSE (check (elevenElements));

    // Six attributes in all, three on each element: the count starts again with every tag.
    EXPECT_TRUE (check ("<R a=\"1\" b='2' c=\"3\"><B a=\"1\" b=\"2\" c=\"3\"/></R>"));
    EXPECT_FALSE (check ("<R a=\"1\" b='2' c=\"3\" d=\"4\"/>"));
    EXPECT_FALSE (check ("<R><B a=\"1\" b=\"2\" c=\"3\" d=\"4\"/></R>"));
    EXPECT_TRUE (check (nested (4))) << "the nesting limit is the caller's";
    EXPECT_FALSE (check (nested (5)));
}
