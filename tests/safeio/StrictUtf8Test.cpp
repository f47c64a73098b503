/*
 * Checks isStrictUtf8 against byte sequences on both sides of each boundary of well-formed UTF-8.
 * One table holds what must pass and the other what must be refused, and each entry's description
 * is printed when it fails.
 */
#include "safeio/StrictUtf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
bool strict (const std::string& bytes) { return safeio::isStrictUtf8 (bytes.data(), bytes.size()); }
} // namespace

TEST (StrictUtf8, TakesEveryWellFormedSequence)
{
    // ED 9F BF is U+D7FF and EE 80 80 is U+E000, the neighbours of the surrogate range, so a check
    // that cuts the range too wide fails here.
    const std::pair<const char*, std::string> cases[] {
        { "empty", "" },
        { "ASCII with controls", "<R a=\"1\">\t\r\n\x01\x7f</R>" },
        { "two bytes, lowest and highest", "\xc2\x80\xdf\xbf" },
        { "three bytes, lowest, below and above the surrogates, highest", "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf" },
        { "four bytes, lowest and U+10FFFF", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf" },
        { "byte-order mark", "\xef\xbb\xbf<R/>" },
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_TRUE (strict (bytes)) << what;
}

// Each of these decodes, in the toolkit, to a character other than its bytes say, or is not a
// character at all.
TEST (StrictUtf8, RefusesOverlongFormsSurrogatesAndWhatLiesBeyond)
{
    // The NUL case gives its length, 4 + 1 + 4 = 9, because a string built from the literal alone
    // would end at the NUL and hold a valid <R/>.
    const std::pair<const char*, std::string> cases[] {
        { "overlong '<' in two bytes", "\xc0\xbc" },
        { "overlong '?' in two bytes (C1 lead)", "\xc0\xbf" },
        { "overlong '[' with a C1 lead", "\xc1\x9b" },
        { "overlong '<' in three bytes", "\xe0\x80\xbc" },
        { "overlong '<' in four bytes", "\xf0\x80\x80\xbc" },
        { "overlong U+07FF in three bytes", "\xe0\x9f\xbf" },
        { "overlong U+FFFF in four bytes", "\xf0\x8f\xbf\xbf" },
        { "high surrogate half", "\xed\xa0\x80" },
        { "low surrogate half", "\xed\xbf\xbf" },
        { "past U+10FFFF", "\xf4\x90\x80\x80" },
        { "F5 lead", "\xf5\x80\x80\x80" },
        { "five-byte form", "\xf8\x88\x80\x80\x80" },
        { "FF", "\xff" },
        { "NUL inside", std::string ("<R/>\0<R/>", 9) },
        { "lone continuation byte", "a\x80" },
        { "sequence cut by the end", "\xe2\x82" },
        { "sequence cut by ASCII", "\xe2\x82<" },
        { "UTF-16 byte-order mark", "\xff\xfe<\0" },
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE (strict (bytes)) << what;
}
