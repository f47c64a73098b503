// Any typed text reads as a value in range for every parameter and as a frequency that is a
// number; a plain integer reads as itself.
#include "FuzzChecks.h"

#include "editor/BandCard.h"

#include <cstdlib>
#include <string>

using namespace tamlofuzz;

namespace
{
// Up to six decimal digits after an optional minus and nothing else: the one form whose value
// is plain to see.
bool plainInteger (const std::string& text, long& value)
{
    size_t i = (! text.empty() && text[0] == '-') ? 1 : 0;
    if (text.size() <= i || text.size() - i > 6)
        return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    value = std::strtol (text.c_str(), nullptr, 10);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static orvektamlo::Processor processor;
    const auto* chars = reinterpret_cast<const char*> (data);
    // Text boxes and hosts hand over text, never broken UTF-8.
    if (size > 4096 || ! juce::CharPointer_UTF8::isValidString (chars, (int) size))
        return 0;
    const auto text = juce::String::fromUTF8 (chars, (int) size);

    long integer = 0;
    const bool plain = plainInteger (std::string (chars, size), integer) && text.length() == (int) size;

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        require (ranged != nullptr, "ranged parameter");
        const float normalised = ranged->getValueForText (text);
        require (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f, "a normalised value in 0..1");

        const auto& range = ranged->getNormalisableRange();
        if (plain && dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)
        {
            const float expected = ranged->convertTo0to1 (juce::jlimit (range.start, range.end, (float) integer));
            require (normalised == expected, "a plain integer reads as itself");
        }
        if (plain && dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
            require (normalised == (integer != 0 ? 1.0f : 0.0f), "a plain integer is on when it is not 0");
    }

    // The band panel's box reads through the card's conversion.
    const double hz = orvektamlo::BandCard::textToFrequency (text);
    require (! std::isnan (hz), "a frequency is a number");
    if (plain)
        require (hz == (double) integer, "a plain integer is that many hertz");
    return 0;
}
