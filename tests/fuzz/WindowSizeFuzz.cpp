// Any window-size file loads into a record whose every size is empty or valid, and a record
// that holds sizes is saved and loaded again unchanged.
#include "FuzzBudget.h"

#include "uikit/WindowSizePreferences.h"

using namespace tamlofuzz;
using veskaroui::WindowSizePreferences;

namespace
{
// Empty means all three fields are zero: a size with zero width and height but mode 1 is not empty
// and must pass isValid().
bool emptyOrValid (const WindowSizePreferences::Size& s)
{
    return (s.width == 0 && s.height == 0 && s.mode == 0) || s.isValid();
}

void requireSameRecord (const WindowSizePreferences::Store& a, const WindowSizePreferences::Store& b)
{
    require (a.current() == b.current(), "same current size after saving and loading");
    for (size_t m = 0; m < 3; ++m)
        require (a.sizes[m] == b.sizes[m], "same size per mode after saving and loading");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Static, so the path is made once per process; each input overwrites the last one's contents.
    static const juce::File file = scratchFile ("window.json");
    // A second file, so the reload below sees only what toJson wrote and never the fuzzed bytes.
    static const juce::File saved = scratchFile ("window-saved.json");
    file.replaceWithData (data, size);

    WindowSizePreferences::Store store (file);
    runWithinBudget ("the window-size reader", size, [&] { WindowSizePreferences::loadStore (store); });
    if (store.sizes[0].width != 0 || store.sizes[1].width != 0 || store.sizes[2].width != 0)
        requireBoundedJsonParse ("the toolkit's parse of a taken window-size file", data, size);

    require (! store.dirty, "loading marks nothing to save");
    require (emptyOrValid (store.current()), "the current size is empty or valid");
    for (size_t m = 0; m < 3; ++m)
    {
        require (emptyOrValid (store.sizes[m]), "each mode's size is empty or valid");
        // Zero width is let through because an empty entry has mode 0, which would not match slots
        // 1 and 2.
        require (store.sizes[m].width == 0 || store.sizes[m].mode == (int) m, "a size sits under its own mode");
    }

    // Written directly, as the store was just required not to be dirty.
    saved.replaceWithText (WindowSizePreferences::toJson (store));
    WindowSizePreferences::Store reloaded (saved);
    WindowSizePreferences::loadStore (reloaded);
    // Without a valid current size, only the three per-mode sizes must survive; the reloaded
    // current size is not compared.
    if (store.current().isValid())
        requireSameRecord (store, reloaded);
    else
        for (size_t m = 0; m < 3; ++m)
            require (reloaded.sizes[m] == store.sizes[m], "the sizes survive saving without a current size");
    return 0;
}
