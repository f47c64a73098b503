// Any update preferences file reads as on or off, off only from a file that says so, and the
// setting written back is the exact text and reads back the same.
#include "FuzzBudget.h"

#include "updates/Checker.h"

using namespace tamlofuzz;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::File file = scratchFile ("update-prefs.json");
    file.replaceWithData (data, size);

    bool automatic = true;
    runWithinBudget ("the update preferences reader", size, [&] { automatic = orvektamloupdates::readAutomaticPreference (file); });
    if (! automatic)
        requireBoundedJsonParse ("the toolkit's parse of taken update preferences", data, size);
    // The name may be spelt with escapes, which the parser decodes as it reads: "\u0061" is "a",
    // and a character it has no escape for stands for itself ("auto\matic").
    if (! automatic)
        require (contains (data, size, "false") && (contains (data, size, "automatic") || contains (data, size, "\\")),
                 "off only when the file says so");

    require (orvektamloupdates::writeAutomaticPreference (file, ! automatic), "the setting is written");
    const juce::String expected = automatic ? "{\"automatic\":false}" : "{\"automatic\":true}";
    require (file.loadFileAsString() == expected, "the exact text is written");
    require (orvektamloupdates::readAutomaticPreference (file) == ! automatic, "the written setting reads back");
    return 0;
}
