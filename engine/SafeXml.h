#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <limits>

namespace orvektamlo
{

// Outside text (preset files, host chunks) is checked before JUCE 7's XML parser sees it:
// - text that is not valid UTF-8 makes it walk past the end of its buffer (a truncated
//   multi-byte sequence skips the terminator);
// - a processing instruction anywhere but the leading declaration can make it loop forever
//   (it skips "<?...?>" as white space, then rolls back over it when it reads element text);
// - it recurses once per nesting level, so deeply nested elements overflow the caller's stack;
// - a document type declaration lets entities expand into elements, again recursively.
// Neither of our formats ever nests more than two deep or contains any of the rest, so such
// text is refused unparsed. Markup the check cannot follow the way the parser would (a stray '<'
// inside a tag, an '&' that is not a complete reference) is refused too.
bool isParsableXmlText (const void* data, size_t size);

// The deepest element nesting isParsableXmlText lets through.
constexpr int maxXmlNesting = 32;

// Parses outside text that passed the checks above, decoded as UTF-8 here: the framework's
// guessing decoder reads past a lone byte-order mark. With no file as the input source, no
// external entity is ever opened.
inline std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, size_t size)
{
    if (! isParsableXmlText (data, size))
        return {};

    auto* text = static_cast<const char*> (data);
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
        text += 3, size -= 3;

    return juce::XmlDocument::parse (juce::String::fromUTF8 (text, (int) size));
}

// True when the framework's number parsing can read the text safely. Its integer reader overflows
// on long digit runs and its floating-point reader on long exponents (signed overflow, undefined);
// no number this product stores needs either, so such text is treated as not a number.
inline bool isSafeNumberText (const juce::String& text)
{
    if (text.length() > 64)
        return false;

    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();
    if (*p == '+' || *p == '-')
        ++p;

    auto digitRun = [&p] {
        int n = 0;
        for (; p.isDigit(); ++p)
            ++n;
        return n;
    };

    if (digitRun() > 9)
        return false;
    if (*p == '.')
    {
        ++p;
        digitRun();
    }
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (digitRun() > 4)
            return false;
    }
    return true;
}

} // namespace orvektamlo
