#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace safeio
{
// True when the bytes are UTF-8 exactly as the standard defines it: every sequence complete and
// in its shortest form, no surrogate halves, nothing past U+10FFFF, and no NUL byte.
// The toolkit's own check lets overlong forms through and its decoder then reads them as the
// ASCII character they encode (C0 BC is "<"), so a check of the markup bytes would pass text that
// the parser reads as markup. Only on text that passes this do bytes and characters agree: every
// ASCII byte is that character and no other sequence decodes to one. Outside text is refused
// whole when it fails, before any parser sees it.
bool isStrictUtf8 (const void* data, size_t size);

// The byte-order mark our readers skip before the text, as the toolkit's file readers do.
constexpr const char* utf8ByteOrderMark = "\xef\xbb\xbf";

// Advances data past a leading byte-order mark, if there is one.
void skipByteOrderMark (const char*& data, size_t& size);

// The text with every code point that is not a character (a surrogate half, as an unpaired one in
// a Windows file name or typed text becomes, NUL, or past U+10FFFF) replaced by U+FFFD. Text we
// store from such a source must stay strict, or the file or state holding it is refused when it
// is read back.
juce::String withValidCharacters (const juce::String& text);
} // namespace safeio
