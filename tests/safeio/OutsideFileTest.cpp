/*
 * Checks safeio::readRegularFile against real files: the size limit, empty, missing and large
 * files, and outside Windows also FIFOs, devices and symbolic links. Each test makes its own
 * Folder first and creates its files inside it. One MemoryBlock is reused across a test's reads,
 * so what an earlier read left there can show up in a later check.
 */
#include "safeio/OutsideFile.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
// The destructor also runs when a failed ASSERT returns early from the test, so the folder goes
// either way.
struct Folder
{
    Folder() { dir.createDirectory(); }
    ~Folder() { dir.deleteRecursively(); }
    // Initialised before the constructor's body runs, so createDirectory already sees the full
    // path. The random suffix keeps concurrent runs apart.
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("tamlo-outside-file-" + juce::String::toHexString (juce::Random().nextInt64()));
};

bool read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& out) { return safeio::readRegularFile (file, maxBytes, out); }
} // namespace

TEST (OutsideFile, ReadsARegularFileUpToItsLimit)
{
    Folder folder;
    const auto file = folder.dir.getChildFile ("a.txt");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    juce::MemoryBlock out;
    ASSERT_TRUE (read (file, 10, out));
    EXPECT_EQ (out.toString(), "0123456789");
    EXPECT_FALSE (read (file, 9, out)) << "one byte over the limit";
    // The read before left ten bytes in out, so a size of 0 shows that a refused read empties it.
    EXPECT_EQ (out.getSize(), 0u);

    const auto empty = folder.dir.getChildFile ("empty.txt");
    ASSERT_TRUE (empty.create());
    // Zero bytes is a success here, so only the return value tells an empty file from a refused
    // one.
    EXPECT_TRUE (read (empty, 10, out));
    EXPECT_FALSE (read (folder.dir.getChildFile ("missing.txt"), 10, out));
    EXPECT_FALSE (read (folder.dir, 10, out)) << "a folder";

    // Large files are read whole, past the first chunk.
    const auto big = folder.dir.getChildFile ("big.bin");
    juce::MemoryBlock bytes (300000);
    ASSERT_TRUE (big.replaceWithData (bytes.getData(), bytes.getSize()));
    EXPECT_TRUE (read (big, 300000, out));
    EXPECT_EQ (out.getSize(), 300000u);
}

#if ! JUCE_WINDOWS
// A FIFO would block open() until a writer came, and a device never ends: neither is read,
// whether named directly or through a link. A link to a regular file is read.
TEST (OutsideFile, RefusesFifosDevicesAndLinksToThem)
{
    Folder folder;
    const auto fifo = folder.dir.getChildFile ("fifo.txt");
    // Mode 0600 lets the owner read, so a refusal does not come from permissions.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto regular = folder.dir.getChildFile ("regular.txt");
    ASSERT_TRUE (regular.replaceWithText ("text"));

    const std::pair<const char*, juce::File> refused[] {
        { "FIFO", fifo },
        { "device", juce::File ("/dev/zero") },
        { "link to a FIFO", folder.dir.getChildFile ("to-fifo.txt") },
        { "link to a device", folder.dir.getChildFile ("to-zero.txt") },
        { "dangling link", folder.dir.getChildFile ("dangling.txt") },
    };
    // Called on the target, with the link's path as argument. The indices follow the order of the
    // table above.
    ASSERT_TRUE (fifo.createSymbolicLink (refused[2].second, true));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (refused[3].second, true));
    ASSERT_TRUE (folder.dir.getChildFile ("gone").createSymbolicLink (refused[4].second, true));

    juce::MemoryBlock out;
    for (const auto& [what, file] : refused)
        EXPECT_FALSE (read (file, 65536, out)) << what;

    const auto link = folder.dir.getChildFile ("to-regular.txt");
    ASSERT_TRUE (regular.createSymbolicLink (link, true));
    ASSERT_TRUE (read (link, 65536, out));
    EXPECT_EQ (out.toString(), "text");
}
#endif
