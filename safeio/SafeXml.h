#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace safeio
{
// How much markup a reader takes. The counts are checked in one pass over the text, before the
// parser and the value-tree code (both of which slow down with the square of some of them) see it.
struct XmlLimits
{
    int maxNesting = 32;                // deepest element nesting
    int maxElements = 4096;             // start tags in the whole text
    int maxAttributesPerElement = 256;  // attribute values in one start tag
};

// Outside text (preset files, host chunks, the theme setting file) is checked before JUCE 7's XML
// parser sees it:
// - it must be strict UTF-8 (see StrictUtf8.h), so that the characters the parser reads are the
//   bytes checked here;
// - a processing instruction anywhere but the leading declaration can make the parser loop
//   forever (it skips "<?...?>" as white space, then rolls back over it when it reads text);
// - it recurses once per nesting level, so deeply nested elements overflow the caller's stack;
// - a document type declaration lets entities expand into elements, again recursively;
// - a character reference to something that is not a character (NUL, a surrogate half, past
//   U+10FFFF) would put invalid UTF-8 into the decoded strings, and from there into the next
//   saved state or file, which this check would then refuse.
// None of our formats needs any of these, so such text is refused unparsed. Markup the check
// cannot follow the way the parser would (a stray '<' inside a tag, an '&' that is not a complete
// reference) is refused too, and so is text beyond the limits.
bool isParsableXmlText (const void* data, size_t size, const XmlLimits& limits = {});

// Parses outside text that passes the checks above; a leading byte-order mark is skipped, as the
// toolkit's file readers do. With no file as the input source, no external entity is ever opened.
std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, size_t size, const XmlLimits& limits = {});
} // namespace safeio
