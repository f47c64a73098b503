/*
 * Fills a temporary file, checks it, and only then moves it over the target.
 */
#include "safeio/SafeFileWriter.h"

namespace safeio
{
bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes, bool hiddenTemporary)
{
    juce::TemporaryFile temp (target, hiddenTemporary ? juce::TemporaryFile::useHiddenFile : 0);
    {
        // Scoped so that the file is closed before it is measured and moved.
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (data, numBytes))
            return false;
        // Buffered bytes may first reach the disk here, so the status is read afterwards.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // A short write reports no error of its own.
    if (temp.getFile().getSize() != (juce::int64) numBytes)
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
} // namespace safeio
