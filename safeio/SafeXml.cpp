#include "safeio/SafeXml.h"

#include "safeio/StrictUtf8.h"

#include <cstring>
#include <limits>

namespace safeio
{
namespace
{

bool startsWith (const char* p, const char* end, const char* prefix)
{
    const auto n = std::strlen (prefix);
    return (size_t) (end - p) >= n && std::memcmp (p, prefix, n) == 0;
}

const char* find (const char* p, const char* end, const char* what)
{
    for (; p < end; ++p)
        if (startsWith (p, end, what))
            return p;
    return nullptr;
}

bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == '.' || c == ':';
}

bool isHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether a character reference names a character that survives the trip into a string and
// back out: not NUL, not a surrogate half, not past U+10FFFF.
bool isCharacterValue (uint32_t v)
{
    return v != 0 && (v < 0xd800 || v > 0xdfff) && v <= 0x10ffff;
}

// p is at '&'. Returns the character after the reference's ';', or nullptr when it is not a
// complete name or character reference the parser reads up to exactly that ';'.
const char* skipReference (const char* p, const char* end)
{
    ++p;
    int n = 0;
    if (p < end && *p == '#')
    {
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        uint32_t value = 0;
        for (; p < end && (hex ? isHexDigit (*p) : (*p >= '0' && *p <= '9')); ++p)
        {
            if (++n > 8)
                return nullptr;
            const auto digit = (uint32_t) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (uint8_t) *p);
            value = hex ? (value << 4) | digit : value * 10 + digit;
        }
        if (n == 0 || ! isCharacterValue (value))
            return nullptr;
    }
    else
    {
        for (; p < end && isNameChar (*p); ++p)
            ++n;
        if (n == 0 || n > 32)
            return nullptr;
    }
    return (p < end && *p == ';') ? p + 1 : nullptr;
}

// Follows the markup the way the parser descends into it. The nesting counted here is never
// less than the parser's: where the two could disagree, the text is refused instead.
class MarkupScan
{
public:
    MarkupScan (const char* from, const char* to, const XmlLimits& l) : p (from), end (to), limits (l) {}

    bool run()
    {
        while (p < end)
            if (! (*p == '<' ? markup() : *p == '&' ? reference() : (++p, true)))
                return false;
        return true;
    }

private:
    const char* p;
    const char* end;
    const XmlLimits& limits;
    int depth = 0, elements = 0;

    bool reference()
    {
        p = skipReference (p, end);
        return p != nullptr;
    }

    // Skips past `terminator`; text that ends first leaves the parser out of data, and so do we.
    void skipPast (const char* terminator)
    {
        const auto* found = find (p, end, terminator);
        p = found != nullptr ? found + std::strlen (terminator) : end;
    }

    bool markup()
    {
        if (startsWith (p, end, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            skipPast (">");
            return true;
        }
        if (startsWith (p, end, "<!--"))
        {
            p += 4;
            skipPast ("-->");
            return true;
        }
        if (startsWith (p, end, "<![CDATA["))
        {
            p += 9;
            skipPast ("]]>");
            return true;
        }
        if (startsWith (p, end, "<!") || startsWith (p, end, "<?"))
            return false;

        if (++depth > limits.maxNesting || ++elements > limits.maxElements)
            return false;
        ++p;
        return tag();
    }

    // Inside a start tag: attribute values are skipped as the parser reads them. Every attribute
    // the parser takes has one quoted value, so counting those bounds the attributes.
    bool tag()
    {
        int values = 0;
        while (p < end)
        {
            const char c = *p;
            if (c == '<' || c == '&')
                return false;
            if (c == '/' && p + 1 < end && p[1] == '>')
            {
                --depth;
                p += 2;
                return true;
            }
            if (c == '>')
            {
                ++p;
                return true;
            }
            if (c == '"' || c == '\'')
            {
                if (++values > limits.maxAttributesPerElement || ! quoted (c))
                    return false;
                continue;
            }
            ++p;
        }
        return true;
    }

    bool quoted (char quote)
    {
        for (++p; p < end && *p != quote;)
        {
            if (*p == '<')
                return false;
            if (*p == '&')
            {
                if (! reference())
                    return false;
                continue;
            }
            ++p;
        }
        if (p < end)
            ++p;
        return true;
    }
};

} // namespace

bool isParsableXmlText (const void* data, size_t size, const XmlLimits& limits)
{
    if (size > (size_t) std::numeric_limits<int>::max() || ! isStrictUtf8 (data, size))
        return false;

    const auto* p = static_cast<const char*> (data);
    const auto* end = p + size;
    if (startsWith (p, end, utf8ByteOrderMark))
        p += 3;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;

    if (startsWith (p, end, "<?xml"))
    {
        const auto* close = find (p + 5, end, "?>");
        if (close == nullptr)
            return false;
        p = close + 2;
    }

    return MarkupScan (p, end, limits).run();
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, size_t size, const XmlLimits& limits)
{
    if (! isParsableXmlText (data, size, limits))
        return {};

    auto* text = static_cast<const char*> (data);
    skipByteOrderMark (text, size);
    return juce::XmlDocument::parse (juce::String::fromUTF8 (text, (int) size));
}

} // namespace safeio
