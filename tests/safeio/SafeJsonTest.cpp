#include "safeio/SafeJson.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>

namespace
{
juce::var parse (const std::string& text, int nesting = 8) { return safeio::parseOutsideJson (text.data(), text.size(), nesting); }
} // namespace

TEST (OutsideJsonCheck, TakesTheDocumentsOurFilesAndTheFeedUse)
{
    const std::pair<const char*, std::string> cases[] {
        { "window-size file", R"({"version":1,"width":1060,"height":700,"mode":1,"sizes":[{"width":940,"height":600,"mode":0}]})" },
        { "the same names in sibling objects", R"({"a":{"x":1,"y":2},"b":{"x":1,"y":2},"c":[{"x":1},{"x":2}]})" },
        { "names that differ only in case", R"({"x":1,"X":2})" },
        { "escapes in names and values", R"({"a\"b":"\u00e9\n","a\\b":"\u20ac"})" },
        { "text that looks like a name inside an array", R"({"x":["x","x"]})" },
    };
    for (const auto& [what, text] : cases)
        EXPECT_TRUE (parse (text).isObject()) << what;
}

// The parser stores a repeated member over the first after comparing the two values, and that
// comparison reads a text as a number when the other value is one (long exponents overflow).
TEST (OutsideJsonCheck, RefusesRepeatedMemberNamesAndSurrogateEscapes)
{
    const std::pair<const char*, std::string> cases[] {
        { "repeated at the top", R"({"x":1,"x":2})" },
        { "repeated with a number and a long exponent in text", R"({"x":["1e9999999999"],"x":[1.5]})" },
        { "repeated in a nested object", R"({"a":{"x":"1e99999","y":0,"x":1}})" },
        { "repeated through an escape", R"({"ab":1,"\u0061b":2})" },
        { "repeated through a solidus escape", R"({"a/b":1,"a\/b":2})" },
        { "high surrogate escape", R"({"x":"\ud800"})" },
        { "low surrogate escape in a name", R"({"\uDFFF":1})" },
    };
    for (const auto& [what, text] : cases)
        EXPECT_TRUE (parse (text).isVoid()) << what;
}

TEST (OutsideJsonCheck, LimitsTheMembersOfOneObject)
{
    auto object = [] (int members) {
        std::string text = "{";
        for (int i = 0; i < members; ++i)
            text += (i > 0 ? ",\"m" : "\"m") + std::to_string (i) + "\":0";
        return text + "}";
    };
    EXPECT_TRUE (parse (object (safeio::maxJsonMembers)).isObject());
    EXPECT_TRUE (parse (object (safeio::maxJsonMembers + 1)).isVoid());
}

// Overlong forms of brackets would reach the parser as nesting the byte check never counted.
TEST (OutsideJsonCheck, RefusesOverlongForms)
{
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "\xc1\x9b";   // '[' in two bytes
    EXPECT_TRUE (parse ("[" + deep + "]").isVoid());
    EXPECT_TRUE (parse ("{\"x\":\xc0\xa2\"}").isVoid());
}

// In a UTF-8 locale (a host's) the parser skips U+2028 as white space, so the text before it is a
// member name all the same.
TEST (OutsideJsonCheck, FindsRepeatedNamesBehindWhiteSpaceOfTheLocale)
{
    const std::string oldLocale = std::setlocale (LC_CTYPE, nullptr);
    if (std::setlocale (LC_CTYPE, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no UTF-8 locale here";
    const auto repeated = parse ("{\"x\":[\"1e9999999999\"],\"x\"\xe2\x80\xa8:[1.5]}");
    const auto single = parse ("{\"y\":[\"1\"],\"x\"\xe2\x80\xa8:[1.5]}");
    std::setlocale (LC_CTYPE, oldLocale.c_str());
    EXPECT_TRUE (repeated.isVoid());
    EXPECT_TRUE (single.isObject()) << "the parser takes U+2028 as white space here";
}
