#include "safeio/StrictUtf8.h"

#include <cstdint>
#include <cstring>

namespace safeio
{
namespace
{
bool isContinuation (uint8_t b) { return (b & 0xc0) == 0x80; }

// The length of the well-formed sequence at p (at most `left` bytes), or 0 when it is not one.
// The second byte's range is what rules out overlong forms, surrogates and values past U+10FFFF.
size_t sequenceLength (const uint8_t* p, size_t left)
{
    const uint8_t b = p[0];
    if (b >= 0x01 && b <= 0x7f)
        return 1;

    size_t length = 0;
    uint8_t low = 0x80, high = 0xbf;
    if (b >= 0xc2 && b <= 0xdf)
        length = 2;
    else if (b >= 0xe0 && b <= 0xef)
    {
        length = 3;
        if (b == 0xe0)
            low = 0xa0;
        else if (b == 0xed)
            high = 0x9f;
    }
    else if (b >= 0xf0 && b <= 0xf4)
    {
        length = 4;
        if (b == 0xf0)
            low = 0x90;
        else if (b == 0xf4)
            high = 0x8f;
    }
    else
        return 0;   // NUL, a lone continuation byte, C0/C1 (always overlong), F5 and above

    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (! isContinuation (p[i]))
            return 0;
    return length;
}
} // namespace

bool isStrictUtf8 (const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*> (data);
    for (size_t i = 0; i < size;)
    {
        const auto n = sequenceLength (p + i, size - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

juce::String withValidCharacters (const juce::String& text)
{
    if (isStrictUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return text;

    juce::String valid;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (uint32_t) p.getAndAdvance();
        const bool isCharacter = c != 0 && (c < 0xd800 || c > 0xdfff) && c <= 0x10ffff;
        valid += (juce::juce_wchar) (isCharacter ? c : 0xfffd);
    }
    return valid;
}

void skipByteOrderMark (const char*& data, size_t& size)
{
    if (size >= 3 && std::memcmp (data, utf8ByteOrderMark, 3) == 0)
        data += 3, size -= 3;
}
} // namespace safeio
