#pragma once

#include "editor/KeptImages.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace orvektamlo
{

// Rendered images shared by every editor of the process, evicted least recently used first.
class RenderedImageCache
{
public:
    static constexpr int32_t graphBackgroundKind = 1001;
    static constexpr size_t maxEntries = 12;
    static constexpr int64_t maxBytes = 25165824; // 24 MiB of pixels, for the total and for one image

    // Kind, logical size, theme, content (0 for a background) and the device scale it was drawn at.
    using Key = KeptImageKey;

    // Where a part of a packed image goes, and where it lies in the image.
    using Part = std::pair<juce::Point<int>, juce::Rectangle<int>>;

    struct Entry
    {
        Key key;
        juce::Image image;
        int64_t bytes = 0;
        uint64_t stamp = 0;
        std::vector<Part> parts; // empty for a whole picture
    };

    // A hit refreshes the entry's use stamp and gives its parts; no match gives a null image.
    juce::Image find (const Key& key, std::vector<Part>* parts = nullptr);
    // Images whose pixels take over maxBytes, and keys already present, are left out.
    void insert (const Key& key, const juce::Image& image, std::vector<Part> parts = {});

    // The process-wide cache.
    static RenderedImageCache& shared();

    std::vector<Entry> entries;
    int64_t totalBytes = 0;
    uint64_t useCounter = 0;

private:
    void evictLeastRecentlyUsed();
};

} // namespace orvektamlo
