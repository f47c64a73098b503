// The toolkit's VST3 wrapper appends a trailer to the plug-in's chunk (a zero word, its private
// data, their size as a 64-bit word, "JUCEPrivateData") and strips it again in setState. The size
// word comes from the host's stream: one that does not fit must not move the plug-in's view of
// the chunk, in either direction.
#include "HostChunk.h"
#include "HostFixture.h"
#include "tests/support/HostileInputs.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr char trailerMagic[] = "JUCEPrivateData";
constexpr size_t magicSize = sizeof (trailerMagic) - 1;

// The 64-bit size word just before the magic at the end of the stream.
uint64_t trailerSizeOf (const juce::MemoryBlock& stream)
{
    uint64_t size = 0;
    std::memcpy (&size, static_cast<const char*> (stream.getData()) + stream.getSize() - magicSize - 8, 8);
    return juce::ByteOrder::swapIfBigEndian (size);
}

void setTrailerSize (juce::MemoryBlock& stream, uint64_t size)
{
    size = juce::ByteOrder::swapIfBigEndian (size);
    std::memcpy (static_cast<char*> (stream.getData()) + stream.getSize() - magicSize - 8, &size, 8);
}

juce::MemoryBlock finding (const juce::String& name)
{
    for (const auto& [fileName, bytes] : tamlotest::findingsStartingWith (name))
        if (fileName == name)
            return { bytes.data(), bytes.size() };
    return {};
}

constexpr int outputGain = 36;
} // namespace

using WrapperTrailer = HostedPluginTest;

TEST_F (WrapperTrailer, ASizeThatDoesNotFitLeavesThePluginTheHostsBytes)
{
    tamlohost::setNormalised (*plugin, outputGain, 0.9f);
    tamlohost::restartWithCurrentParameters (*plugin, sampleRate, blockSize);
    juce::MemoryBlock hostChunk;
    plugin->getStateInformation (hostChunk);
    const auto saved = tamlohost::pluginChunkOf (hostChunk);
    ASSERT_GT (saved.getSize(), magicSize + 16);
    ASSERT_EQ (std::memcmp (static_cast<const char*> (saved.getData()) + saved.getSize() - magicSize,
                            trailerMagic, magicSize), 0) << "the wrapper writes its trailer";
    ASSERT_EQ (trailerSizeOf (saved), 0u) << "no private data: the plug-in has its own bypass";

    // What fits lies between the zero word and the size word; the plug-in's own header bounds
    // what it reads of the rest, so each of these must restore the saved state.
    const uint64_t room = saved.getSize() - magicSize - 16;
    const struct { const char* what; uint64_t size; } cases[] {
        { "as written", 0 },
        { "one byte past what fits", room + 1 },
        { "a zero word's worth past", room + 8 },
        { "the whole stream", saved.getSize() },
        { "wraps to 16 MiB past the stream", ~uint64_t { 0 } - (16u << 20) - 7 },
        { "4 GiB past what fits", room + (uint64_t { 1 } << 32) },
        { "the largest", ~uint64_t { 0 } },
        { "the top bit", uint64_t { 1 } << 63 },
    };
    for (const auto& c : cases)
    {
        auto forged = saved;
        setTrailerSize (forged, c.size);
        ASSERT_TRUE (reload());
        ASSERT_NE (parameter (outputGain).getValue(), 0.9f);
        const auto chunk = tamlohost::withPluginChunk (hostChunk, forged);
        plugin->setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_FLOAT_EQ (parameter (outputGain).getValue(), 0.9f) << c.what;
    }
}

TEST_F (WrapperTrailer, TheForgedFindingReadsAsTheSameBytesWithoutATrailer)
{
    // A chunk whose plug-in header claims 2 GiB and whose trailer size wraps the wrapper's
    // subtraction: the plug-in was handed 16 MiB more than the stream and read past it. It must
    // fare as the same stream does with its magic spoilt, which the wrapper passes on whole.
    const auto hostBlob = finding ("state-juce-trailer-size-wrap-16MB.hostblob");
    ASSERT_GT (hostBlob.getSize(), 0u);
    auto stream = tamlohost::pluginChunkOf (hostBlob);
    ASSERT_EQ (stream, finding ("state-juce-trailer-size-wrap-16MB.bin"));
    static_cast<char*> (stream.getData())[stream.getSize() - 1] ^= 0x20;
    const auto spoilt = tamlohost::withPluginChunk (hostBlob, stream);

    juce::StringArray outcomes;
    for (const auto* chunk : { &hostBlob, &spoilt })
    {
        ASSERT_TRUE (reload());
        tamlohost::setNormalised (*plugin, outputGain, 0.9f);
        tamlohost::restartWithCurrentParameters (*plugin, sampleRate, blockSize);
        plugin->setStateInformation (chunk->getData(), (int) chunk->getSize());
        juce::MemoryBlock after;
        plugin->getStateInformation (after);
        outcomes.add (tamlohost::pluginChunkOf (after).toBase64Encoding());
    }
    EXPECT_EQ (outcomes[0], outcomes[1]);
}
