/*
 * Screens outside JSON before the framework parses it, and reads integers out of the result. A
 * file passes a size check and loses its byte-order mark, then joins in-memory text in
 * parseOutsideJson, which checks length, encoding and finally structure with one JsonScan pass.
 * The scan does not validate grammar; text that passes may still be rejected by the parser, and
 * either refusal gives a void var.
 */
#include "SafeJson.h"
#include "SafeXml.h"

#include <cmath>
#include <limits>

namespace orvektamlo
{
namespace
{
// An ASCII test that also holds for the bytes of multi-byte characters, which are negative where
// char is signed.
bool isDigit (char c) { return c >= '0' && c <= '9'; }

// Follows the text the way the parser reads it, counting nesting and measuring every number.
class JsonScan
{
public:
    // The text need not be null-terminated, so each read has to be guarded by a comparison with
    // the end.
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
                // With a limit of 2, "[[" passes and the third bracket of "[[[" is refused.
                if (++depth > limit)
                    return false;
                ++p;
            }
            else if (c == ']' || c == '}')
            {
                // Stopping at zero keeps stray closers from earning credit: "]][[[" still counts
                // three levels, not one.
                depth = juce::jmax (0, depth - 1);
                ++p;
            }
            else if (c == '-')
            {
                // Leaves p on the digit, so the next pass of the loop measures the number itself.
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
        return true;
    }

private:
    const char* p;
    const char* end;
    const int limit;
    int depth = 0;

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
        // Eighteen nines still fit a signed 64-bit sum. Leading zeros count towards the limit too.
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
            // At most 9999, which an int holds easily.
            if (digitRun() > 4)
                return false;
        }
        return true;
    }

    bool quoted()
    {
        const char quote = *p++;
        const auto* start = p;
        // A backslash takes the next character with it, so an escaped quote does not end the text.
        for (; p < end && *p != quote; ++p)
            if (*p == '\\' && p + 1 < end)
                ++p;
        // Must be determined before p steps over the closing quote.
        const bool empty = p == start;
        if (p < end)
            ++p;

        if (! empty)
            return true;

        // An empty text used as a member name.
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        // A colon marks a member name, so {"": 1} is refused while {"a": ""} passes.
        return p == end || *p != ':';
    }
};
} // namespace

juce::var parseOutsideJson (const void* data, size_t size, int maxNesting)
{
    // The calls below take the length as an int, so a larger size would be cut short by the casts.
    if (size > (size_t) std::numeric_limits<int>::max())
        return {};

    const auto* text = static_cast<const char*> (data);
    if (size > 0 && ! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return {};
    if (! JsonScan (text, text + size, maxNesting).run())
        return {};

    juce::var result;
    if (juce::JSON::parse (juce::String::fromUTF8 (text, (int) size), result).failed())
        return {};
    return result;
}

juce::var readOutsideJsonFile (const juce::File& file, size_t maxBytes, int maxNesting)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) maxBytes)
        return {};

    juce::MemoryBlock bytes;
    // The size is checked again on the loaded bytes, since the file can grow after the first
    // check.
    if (! file.loadFileAsData (bytes) || bytes.getSize() > maxBytes)
        return {};

    const auto* text = static_cast<const char*> (bytes.getData());
    size_t size = bytes.getSize();
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
        text += 3, size -= 3;
    return parseOutsideJson (text, size, maxNesting);
}

int readJsonInt (const juce::var& value)
{
    if (value.isDouble())
    {
        const double d = value;
        // The cast drops the fraction, so the limits lie one beyond int's range and are themselves
        // excluded: 2147483647.9 gives 2147483647, but 2147483648.0 gives 0.
        const bool fits = std::isfinite (d) && d > (double) std::numeric_limits<int>::min() - 1.0
                       && d < (double) std::numeric_limits<int>::max() + 1.0;
        return fits ? (int) d : 0;
    }
    if (value.isString())
        return readIntText (value.toString());
    return (int) value;
}

} // namespace orvektamlo
