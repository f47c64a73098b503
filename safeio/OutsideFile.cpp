#include "safeio/OutsideFile.h"

#include <cerrno>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace safeio
{
namespace
{
#if JUCE_WINDOWS
struct OpenFile
{
    explicit OpenFile (const juce::File& file)
        : handle (CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr))
    {
    }
    ~OpenFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);
    }

    // Disk files only: a pipe, console or other device name is refused.
    bool isRegular() const { return handle != INVALID_HANDLE_VALUE && GetFileType (handle) == FILE_TYPE_DISK; }

    // Bytes read, 0 at the end, -1 on error.
    long long read (void* into, size_t n) const
    {
        DWORD got = 0;
        return ReadFile (handle, into, (DWORD) n, &got, nullptr) ? (long long) got : -1;
    }

    HANDLE handle;
};
#else
struct OpenFile
{
    // Checked before opening as well, so that no device is ever opened (opening some has effects
    // of its own); O_NONBLOCK keeps a FIFO that appears in between from blocking the open.
    explicit OpenFile (const juce::File& file)
    {
        const auto path = file.getFullPathName().toRawUTF8();
        struct stat info {};
        if (::stat (path, &info) == 0 && S_ISREG (info.st_mode))
            fd = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    ~OpenFile()
    {
        if (fd >= 0)
            ::close (fd);
    }

    // What was opened, not what the path named a moment before.
    bool isRegular() const
    {
        struct stat info {};
        return fd >= 0 && ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
    }

    long long read (void* into, size_t n) const
    {
        for (;;)
        {
            const auto got = ::read (fd, into, n);
            if (got >= 0 || errno != EINTR)
                return (long long) got;
        }
    }

    int fd = -1;
};
#endif
} // namespace

bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& out)
{
    out.reset();
    const OpenFile in (file);
    if (! in.isRegular())
        return false;

    // One byte past the limit tells an oversized file from one of exactly maxBytes.
    juce::MemoryBlock bytes (juce::jmin (maxBytes + 1, (size_t) 65536));
    size_t total = 0;
    for (;;)
    {
        if (total == bytes.getSize())
            bytes.ensureSize (juce::jmin (maxBytes + 1, total * 2));
        const auto got = in.read (static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += (size_t) got;
        if (total > maxBytes)
            return false;
    }
    bytes.setSize (total);
    out.swapWith (bytes);
    return true;
}
} // namespace safeio
