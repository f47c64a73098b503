/*
 * Keeps rendered images in a flat list searched by key; hits and insertions both take the next
 * stamp from one counter, so the lowest stamp marks the entry to evict.
 */
#include "editor/RenderedImageCache.h"

namespace orvektamlo
{
namespace
{
// Built when the module loads, so every editor of the process shares the rendered images.
RenderedImageCache processCache;
} // namespace

RenderedImageCache& RenderedImageCache::shared()
{
    return processCache;
}

juce::Image RenderedImageCache::find (const Key& key, std::vector<Part>* parts)
{
    for (auto& entry : entries)
    {
        if (entry.key == key)
        {
            entry.stamp = ++useCounter;
            if (parts != nullptr)
                *parts = entry.parts;
            return entry.image;
        }
    }

    // On a miss the caller's parts stay untouched.
    return {};
}

void RenderedImageCache::insert (const Key& key, const juce::Image& image, std::vector<Part> parts)
{
    const int64_t bytes = KeptImage::bytesOf (image);

    if (bytes > maxBytes)
        return;

    for (const auto& entry : entries)
        if (entry.key == key)
            return;

    // Ends at the latest with an empty list, as the image alone fits maxBytes. With 20 MiB held, a
    // 6 MiB image evicts until at most 18 MiB remain.
    while (! entries.empty() && ! (totalBytes + bytes <= maxBytes && entries.size() < maxEntries))
        evictLeastRecentlyUsed();

    entries.push_back ({ key, image, bytes, ++useCounter, std::move (parts) });
    totalBytes += bytes;
}

void RenderedImageCache::evictLeastRecentlyUsed()
{
    auto oldest = entries.begin();

    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->stamp < oldest->stamp)
            oldest = it;

    // Read before the erase invalidates the iterator.
    totalBytes -= oldest->bytes;
    entries.erase (oldest);
}

} // namespace orvektamlo
