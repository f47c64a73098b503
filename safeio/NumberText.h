#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace safeio
{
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

// The leading number of outside text as the framework reads it, or 0 when the text is not one it
// can read safely or reads as NaN: 0 is what it gives for text without a number, and the text
// box, parameter or setting then clamps it like any other value.
inline double readNumberText (const juce::String& text)
{
    if (! isSafeNumberText (text))
        return 0.0;
    const auto value = text.getDoubleValue();
    return std::isnan (value) ? 0.0 : value;
}

// The framework's integer reading of outside text (it negates INT_MIN, undefined for
// "-2147483648"), or 0 when the text is not a number it can read safely.
inline int readIntText (const juce::String& text)
{
    return isSafeNumberText (text) ? text.getIntValue() : 0;
}

// A text taken as a bool the way juce::var converts one, its number read safely.
inline bool readBoolText (const juce::String& text)
{
    const auto trimmed = text.trim();
    return readIntText (text) != 0 || trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes");
}
} // namespace safeio
