// Mutations aimed where byte-level guards and the toolkit's decoder part ways, and at the sizes
// the guards bound. libFuzzer's own byte mutations rarely write a valid overlong form, and never
// grow an input to thousands of attributes or levels in one step; these do:
// - a markup character written as an overlong UTF-8 form (one occurrence or all of them);
// - invalid or edge sequences: surrogates, beyond U+10FFFF, NUL, lone continuation bytes, BOMs,
//   and character references or escapes standing for them;
// - many attributes on a start tag (many members in an object), distinct or repeated;
// - deep nesting (plain or through overlong brackets), closed or not;
// - many elements (array items), and a part of the input repeated.
// The syntax comes from the build: TAMLO_FUZZ_SYNTAX_XML, _JSON or _TEXT. Half the mutations are
// libFuzzer's own, so the dictionary and the byte-level search keep working.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

extern "C" size_t LLVMFuzzerMutate (uint8_t* data, size_t size, size_t maxSize);
extern "C" size_t LLVMFuzzerCustomMutator (uint8_t* data, size_t size, size_t maxSize, unsigned int seed);

namespace
{
#if defined(TAMLO_FUZZ_SYNTAX_XML)
constexpr const char* markupChars = "<>?!/[]-=\"'&;#x";
const char* const oddSequences[] {
    "\xed\xa0\x80", "\xed\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\x00", "\xc0\x80", "\x80", "\xbf",
    "\xe2\x82", "\xef\xbb\xbf", "\xff\xfe", "\xfe\xff", "&#xD800;", "&#xDFFF;", "&#x110000;", "&#0;", "&#x3C;",
    "&#60;", "&#x3c;?", "&#x26;", "&lt;", "&#xFEFF;", "\r", "\r\n", "<?x?>", "<!--", "<![CDATA[", "<!DOCTYPE a [",
};
constexpr const char* attributeUnit = " a%u=\"1\"";
constexpr const char* sameAttributeUnit = " a=\"1\"";
const char* const openUnits[] { "<a>", "\xc0\xbc" "a>", "\xe0\x80\xbc" "a>", "<a ", "\xc0\xbc" "a " };
const char* const closeUnits[] { "</a>", "</a>", "</a>", "/>", "/>" };
constexpr const char* elementUnit = "<PARAM id=\"output\" value=\"0\"/>";
#elif defined(TAMLO_FUZZ_SYNTAX_JSON)
constexpr const char* markupChars = "[]{}\":,\\-.e";
const char* const oddSequences[] {
    "\xed\xa0\x80", "\xed\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\x00", "\xc0\x80", "\x80", "\xbf",
    "\xe2\x82", "\xef\xbb\xbf", "\xff\xfe", "\\ud800", "\\udfff", "\\u0000", "\\u005b", "\\u0022", "1e9999999999",
    "-0", "99999999999999999999", "\"\":", "\r",
};
constexpr const char* attributeUnit = "\"m%u\":0,";
constexpr const char* sameAttributeUnit = "\"width\":[1e9999999999],";
const char* const openUnits[] { "[", "{\"a\":", "\xc1\x9b", "\xc1\xbb\"a\":", "\xe0\x81\x9b" };
const char* const closeUnits[] { "]", "}", "]", "}", "]" };
constexpr const char* elementUnit = "0,";
#else
constexpr const char* markupChars = "0123456789.-+ekKHzdB";
const char* const oddSequences[] {
    "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x00", "\xc0\x80", "\xc0\xae", "\xc0\xad", "\xc0\xb1", "\xef\xbb\xbf",
    "\xe2\x80\x8b", "\xc2\xa0", "\xef\xbc\x91",
};
constexpr const char* attributeUnit = "%u";
constexpr const char* sameAttributeUnit = "9";
const char* const openUnits[] { "-", "+", "(" };
const char* const closeUnits[] { "", "", ")" };
constexpr const char* elementUnit = "0";
#endif

struct Buffer
{
    uint8_t* data;
    size_t size, maxSize;

    bool insert (size_t at, const std::string& bytes)
    {
        if (bytes.size() > maxSize - size)
            return false;
        std::memmove (data + at + bytes.size(), data + at, size - at);
        std::memcpy (data + at, bytes.data(), bytes.size());
        size += bytes.size();
        return true;
    }

    void replace (size_t at, const std::string& bytes)
    {
        if (bytes.size() - 1 > maxSize - size)
            return;
        std::memmove (data + at + bytes.size(), data + at + 1, size - at - 1);
        std::memcpy (data + at, bytes.data(), bytes.size());
        size += bytes.size() - 1;
    }
};

// The overlong forms of an ASCII character: two, three and four bytes (the decoder reads each as
// the character), and the five-byte form the old UTF-8 allowed.
std::string overlong (uint8_t c, unsigned length)
{
    switch (length)
    {
        case 2: return { char (0xc0 | (c >> 6)), char (0x80 | (c & 0x3f)) };
        case 3: return { '\xe0', char (0x80 | (c >> 6)), char (0x80 | (c & 0x3f)) };
        case 4: return { '\xf0', '\x80', char (0x80 | (c >> 6)), char (0x80 | (c & 0x3f)) };
        default: return { '\xf8', '\x80', '\x80', char (0x80 | (c >> 6)), char (0x80 | (c & 0x3f)) };
    }
}

// Counts spread over orders of magnitude, so both a few and a hundred thousand come up; small
// ones more often, since a large input costs many small ones' time.
size_t count (std::minstd_rand& rng, size_t most)
{
    if (most == 0)
        return 0;
    const auto top = size_t { 1 } << std::min (rng() % 18, rng() % 18);
    return 1 + rng() % std::min (top, most);
}

size_t positionOf (std::minstd_rand& rng, const Buffer& b) { return b.size == 0 ? 0 : rng() % (b.size + 1); }

void reencodeMarkup (std::minstd_rand& rng, Buffer& b)
{
    if (b.size == 0)
        return;
    const auto target = (uint8_t) markupChars[rng() % std::strlen (markupChars)];
    const auto form = overlong (target, 2 + rng() % 4);
    const bool all = rng() % 3 == 0;
    for (size_t i = rng() % b.size; i < b.size; ++i)
        if (b.data[i] == target)
        {
            b.replace (i, form);
            if (! all)
                return;
            i += form.size() - 1;
        }
}

void insertOddSequence (std::minstd_rand& rng, Buffer& b)
{
    const std::string odd = oddSequences[rng() % (sizeof (oddSequences) / sizeof (*oddSequences))];
    b.insert (positionOf (rng, b), odd.empty() ? std::string (1, '\0') : odd);
}

// Just after a start tag's name (an object's opening brace), else anywhere.
size_t attributePlace (std::minstd_rand& rng, const Buffer& b)
{
    for (size_t i = positionOf (rng, b), seen = 0; i < b.size && seen < 4096; ++i, ++seen)
    {
#if defined(TAMLO_FUZZ_SYNTAX_XML)
        if (b.data[i] == '<' && i + 1 < b.size && b.data[i + 1] != '/' && b.data[i + 1] != '?' && b.data[i + 1] != '!')
        {
            size_t j = i + 1;
            while (j < b.size && b.data[j] != ' ' && b.data[j] != '>' && b.data[j] != '/')
                ++j;
            return j;
        }
#else
        if (b.data[i] == '{')
            return i + 1;
#endif
    }
    return positionOf (rng, b);
}

void insertAttributes (std::minstd_rand& rng, Buffer& b)
{
    const bool same = rng() % 4 == 0;
    const std::string unitShape = same ? sameAttributeUnit : attributeUnit;
    const auto n = count (rng, (b.maxSize - b.size) / (unitShape.size() + 4));
    std::string run;
    char unit[64];
    for (size_t k = 0; k < n; ++k)
    {
        std::snprintf (unit, sizeof (unit), unitShape.c_str(), (unsigned) k);
        run += unit;
    }
    b.insert (attributePlace (rng, b), run);
}

void insertNesting (std::minstd_rand& rng, Buffer& b)
{
    const auto kind = rng() % (sizeof (openUnits) / sizeof (*openUnits));
    const std::string open = openUnits[kind], close = closeUnits[kind];
    const bool closed = rng() % 2 == 0;
    const auto n = count (rng, (b.maxSize - b.size) / (open.size() + (closed ? close.size() : 0) + 1));
    std::string run;
    for (size_t k = 0; k < n; ++k)
        run += open;
    if (closed)
        for (size_t k = 0; k < n; ++k)
            run += close;
    b.insert (positionOf (rng, b), run);
}

void insertElements (std::minstd_rand& rng, Buffer& b)
{
    const std::string unit = elementUnit;
    const auto n = count (rng, (b.maxSize - b.size) / unit.size());
    std::string run;
    for (size_t k = 0; k < n; ++k)
        run += unit;
    b.insert (positionOf (rng, b), run);
}

void repeatPart (std::minstd_rand& rng, Buffer& b)
{
    if (b.size == 0)
        return;
    const auto from = rng() % b.size;
    const auto length = 1 + rng() % std::min<size_t> (b.size - from, 256);
    const std::string part (reinterpret_cast<const char*> (b.data + from), length);
    const auto n = count (rng, (b.maxSize - b.size) / length);
    std::string run;
    for (size_t k = 0; k < n; ++k)
        run += part;
    b.insert (from, run);
}
} // namespace

extern "C" size_t LLVMFuzzerCustomMutator (uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand rng (seed);
    if (rng() % 2 == 0 || size > maxSize)
        return LLVMFuzzerMutate (data, size, maxSize);

    Buffer b { data, size, maxSize };
    switch (rng() % 8)
    {
        case 0: case 1: reencodeMarkup (rng, b); break;
        case 2: insertOddSequence (rng, b); break;
        case 3: insertAttributes (rng, b); break;
        case 4: case 5: insertNesting (rng, b); break;
        case 6: insertElements (rng, b); break;
        default: repeatPart (rng, b); break;
    }
#if defined(TAMLO_FUZZ_SYNTAX_XML)
    // A host chunk states its text's length after "VC2!": most of the time it covers what was
    // added, so the reader sees it.
    if (b.size != size && b.size >= 8 && std::memcmp (data, "VC2!", 4) == 0 && rng() % 4 != 0)
    {
        const auto stated = (uint32_t) (b.size - 8);
        for (int i = 0; i < 4; ++i)
            data[4 + i] = (uint8_t) (stated >> (8 * i));
    }
#endif
    return b.size == size && rng() % 2 == 0 ? LLVMFuzzerMutate (data, size, maxSize) : b.size;
}
