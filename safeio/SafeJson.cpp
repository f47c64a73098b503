#include "safeio/SafeJson.h"

#include "safeio/NumberText.h"
#include "safeio/OutsideFile.h"
#include "safeio/StrictUtf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace safeio
{
namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Follows the text the way the parser reads it, counting nesting, measuring every number and
// collecting each object's member names as the parser decodes them.
class JsonScan
{
public:
    JsonScan (const char* from, const char* to, int nestingLimit) : p (from), end (to), limit (nestingLimit) {}

    bool run()
    {
        while (p < end)
        {
            const char c = *p;
            if (c == '"' || c == '\'')
            {
                if (! quoted())
                    return false;
            }
            else if (c == '[' || c == '{')
            {
                if ((int) open.size() >= limit)
                    return false;
                open.push_back ({ c == '{', {} });
                ++p;
            }
            else if (c == ']' || c == '}')
            {
                if (! open.empty())
                {
                    if (! closeLevel (open.back()))
                        return false;
                    open.pop_back();
                }
                ++p;
            }
            else if (c == '-')
            {
                if (++p == end || ! isDigit (*p))
                    return false;
            }
            else if (isDigit (c))
            {
                if (! number())
                    return false;
            }
            else
            {
                ++p;
            }
        }
        for (auto& level : open)
            if (! closeLevel (level))
                return false;
        return true;
    }

private:
    struct Level
    {
        bool isObject;
        std::vector<std::string> names;
    };

    const char* p;
    const char* end;
    const int limit;
    std::vector<Level> open;

    static bool closeLevel (Level& level)
    {
        auto& names = level.names;
        std::sort (names.begin(), names.end());
        return std::adjacent_find (names.begin(), names.end()) == names.end();
    }

    int digitRun()
    {
        int n = 0;
        for (; p < end && isDigit (*p); ++p)
            ++n;
        return n;
    }

    // The integer part goes into a 64-bit sum, the exponent into an int; fraction digits beyond
    // the precision are dropped by the parser.
    bool number()
    {
        if (digitRun() > 18)
            return false;
        if (p < end && *p == '.')
        {
            ++p;
            digitRun();
        }
        if (p < end && (*p == 'e' || *p == 'E'))
        {
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            if (digitRun() > 4)
                return false;
        }
        return true;
    }

    // p is after "\u": four hex digits as the parser reads them. False for a surrogate half.
    bool unicodeEscape (std::string& decoded)
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i, ++p)
        {
            const auto digit = p < end ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (uint8_t) *p) : -1;
            if (digit < 0)
                return true;   // the parser stops here with an error
            value = (value << 4) | (uint32_t) digit;
        }
        if (value >= 0xd800 && value <= 0xdfff)
            return false;
        char utf8[4];
        const auto n = juce::CharPointer_UTF8 (utf8).getBytesRequiredFor ((juce::juce_wchar) value);
        juce::CharPointer_UTF8 (utf8).write ((juce::juce_wchar) value);
        decoded.append (utf8, n);
        return true;
    }

    // A string from its quote to past its closing quote, decoded as the parser decodes it, since
    // member names are compared that way ("a" and "\u0061" are the same name).
    bool quoted()
    {
        const char quote = *p++;
        std::string decoded;
        for (; p < end && *p != quote;)
        {
            if (*p != '\\' || p + 1 == end)
            {
                decoded += *p++;
                continue;
            }
            const char escaped = p[1];
            p += 2;
            if (escaped == 'u')
            {
                if (! unicodeEscape (decoded))
                    return false;
                continue;
            }
            const char* const from = "abfnrt";
            const char* const to = "\a\b\f\n\r\t";
            const auto* found = std::strchr (from, escaped);
            decoded += found != nullptr && escaped != 0 ? to[found - from] : escaped;
        }
        if (p < end)
            ++p;

        // The parser skips white space by the toolkit's test, which depends on the locale beyond
        // ASCII; any other character there stops it with an error, so skipping every non-ASCII
        // one here can only find more member names than it does.
        const auto* q = p;
        while (q < end && (isSpace (*q) || (uint8_t) *q >= 0x80))
            ++q;
        if (q == end || *q != ':')
            return true;

        // A member name: an empty one makes an empty identifier.
        if (decoded.empty())
            return false;
        if (open.empty() || ! open.back().isObject)
            return true;
        auto& names = open.back().names;
        if ((int) names.size() >= maxJsonMembers)
            return false;
        names.push_back (std::move (decoded));
        return true;
    }
};
} // namespace

juce::var parseOutsideJson (const void* data, size_t size, int maxNesting)
{
    if (size > (size_t) std::numeric_limits<int>::max() || ! isStrictUtf8 (data, size))
        return {};

    const auto* text = static_cast<const char*> (data);
    if (! JsonScan (text, text + size, maxNesting).run())
        return {};

    juce::var result;
    if (juce::JSON::parse (juce::String::fromUTF8 (text, (int) size), result).failed())
        return {};
    return result;
}

juce::var readOutsideJsonFile (const juce::File& file, size_t maxBytes, int maxNesting)
{
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, maxBytes, bytes))
        return {};

    const auto* text = static_cast<const char*> (bytes.getData());
    size_t size = bytes.getSize();
    skipByteOrderMark (text, size);
    return parseOutsideJson (text, size, maxNesting);
}

int readJsonInt (const juce::var& value)
{
    if (value.isDouble())
    {
        const double d = value;
        const bool fits = std::isfinite (d) && d > (double) std::numeric_limits<int>::min() - 1.0
                       && d < (double) std::numeric_limits<int>::max() + 1.0;
        return fits ? (int) d : 0;
    }
    if (value.isString())
        return readIntText (value.toString());
    return (int) value;
}

} // namespace safeio
