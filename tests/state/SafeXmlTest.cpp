/*
 * Checks which texts may go on to the XML parser, with a table of accepted texts, a table of
 * refused ones and one nested far too deep. The nesting cases are built from maxXmlNesting, so
 * they follow the limit when it changes. The last test also calls parseOutsideXml, which must
 * return null for refused text.
 */
#include "engine/SafeXml.h"

#include <gtest/gtest.h>

using orvektamlo::isParsableXmlText;
using orvektamlo::maxXmlNesting;

namespace
{
bool parsable (const std::string& text)
{
    return isParsableXmlText (text.data(), text.size());
}

// Opens depth elements, puts inner in the deepest and closes them all, so the nesting of inner
// adds to depth.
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
    // Passing does not mean well-formed: text that ends inside a tag is accepted here. The
    // siblings reach 3 + (limit - 4) levels, one below the limit, but would exceed a large limit
    // if closing tags did not lower the count.
    const std::pair<const char*, std::string> cases[] {
        { "declaration, root and empty children", "<?xml version=\"1.0\"?>\r\n<R a=\"1\"><B x=\"2\"/><B/></R>" },
        { "byte-order mark and blank lines first", "\xef\xbb\xbf \r\n<R/>" },
        { "references in values and text", "<R name=\"Mix &amp; &#38; &#x26; &lt;1&gt; &quot;\">a &apos; b</R>" },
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
    // The first two bytes of a three-byte character, followed by a quote instead of the third.
    std::string truncatedCharacter = "<R a=\"\xe2\x82\"/>";
    // In the unclosed case, substr keeps exactly the opening tags, three characters each; with the
    // root that makes one level more than the limit.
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
    // With the root around it, this is 20001 levels deep.
    const auto deep = "<R>" + nested (20000) + "</R>";
    EXPECT_FALSE (parsable (deep));
    EXPECT_EQ (orvektamlo::parseOutsideXml (deep.data(), deep.size()), nullptr);
}
