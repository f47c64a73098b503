#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <memory>

namespace veskaroui
{

// Remembers a window's size and size mode (0 Compact, 1 Standard, 2 Expanded) in "<name>.json".
// All objects of one name in a process share one record, so a window sees the latest size at
// once; the record is saved 250 ms after the last change and when an object is destroyed.
class WindowSizePreferences : public juce::Timer
{
public:
    struct Size
    {
        int width = 0, height = 0, mode = 0;

        bool isValid() const noexcept;
        bool operator== (const Size& other) const noexcept;
    };

    struct Store
    {
        explicit Store (const juce::File& f) : file (f) {}

        juce::File file;
        int width = 0, height = 0, mode = 0;
        std::array<Size, 3> sizes {};
        bool dirty = false;

        Size current() const noexcept { return { width, height, mode }; }
    };

    explicit WindowSizePreferences (const juce::String& name);
    ~WindowSizePreferences() override;

    // True, with the size, when the shared record holds a valid current size.
    bool getSavedSize (int& width, int& height) const;

    // The size after the first layout; later sizes are recorded from here on.
    void setInitialSize (int width, int height, int mode);
    void recordSize (int width, int height, int mode);
    void save();

    void timerCallback() override;

    const Store& getStore() const noexcept { return *store; }

    // The one-line JSON text the file holds for a record.
    static juce::String toJson (const Store&);

    // Fills a new record from its file, as the first object of a name in a process does.
    static void loadStore (Store&);

private:
    std::shared_ptr<Store> store;
    int lastWidth = 0, lastHeight = 0, lastMode = 0;
    bool recording = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowSizePreferences)
};

} // namespace veskaroui
