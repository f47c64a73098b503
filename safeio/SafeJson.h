#pragma once

#include <juce_core/juce_core.h>

namespace safeio
{
// Outside JSON (the update feed, the preference files) is checked before JUCE 7's JSON parser
// sees it:
// - it must be strict UTF-8 (see StrictUtf8.h), so that the characters the parser reads are the
//   bytes checked here;
// - it descends once per nested array or object, so a small text of brackets overflows the
//   caller's stack (a host's threads may have a megabyte or less);
// - it adds up integer digits in 64 bits and exponent digits in 32 with no limit (signed
//   overflow, undefined);
// - after a '-' it takes any character for the first digit, and an empty member name makes an
//   empty identifier: both are assertions in debug builds;
// - a member name given twice makes it compare the two values, and comparing a number with a
//   text reads the text as a number, overflow included; our files never repeat a name;
// - a \u escape of a surrogate half puts invalid UTF-8 into the decoded string.
// Our documents are small and flat, so such text is refused unparsed, as is an object with more
// than maxJsonMembers members (the parser adds each one with a search through the others).
// Strings are skipped as the parser reads them, so brackets and digits inside text do not count.
// Refused or unparsable text gives a void var.
juce::var parseOutsideJson (const void* data, size_t size, int maxNesting);

constexpr int maxJsonMembers = 256;

// The same for a whole file, read as readRegularFile reads it (a file over maxBytes, or one that
// is not a regular file, is not read). A leading UTF-8 byte-order mark is skipped, as the
// framework's file reading did.
juce::var readOutsideJsonFile (const juce::File& file, size_t maxBytes, int maxNesting);

// A JSON value as the JSON library converts it to an integer, except where that conversion is
// undefined or overflows: a double outside int's range (or not finite) and a text that is not a
// number the framework can read safely both read as 0.
int readJsonInt (const juce::var& value);
} // namespace safeio
