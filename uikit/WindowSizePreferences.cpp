/*
 * Keeps one size record per preferences file, shared by the windows of that name, and carries
 * sizes between the windows, the record and its JSON file. The constructor finds the record or
 * loads it, and recordSize does nothing until setInitialSize has given it a baseline. A new size
 * marks the record dirty and starts a timer; the timer or the destructor then writes it through
 * save.
 */
#include "uikit/WindowSizePreferences.h"

#include "uikit/PreferencesFolder.h"

#include "safeio/SafeFileWriter.h"
#include "safeio/SafeJson.h"

#include <vector>

namespace veskaroui
{
namespace
{
using Store = WindowSizePreferences::Store;
using Size = WindowSizePreferences::Size;

// Stores live to the end of the process so that later windows start from the latest size.
std::vector<std::shared_ptr<Store>>& storeRegistry()
{
    static std::vector<std::shared_ptr<Store>> registry;
    return registry;
}

// The file holds one small object with one array of three.
constexpr size_t maxFileBytes = 65536;
constexpr int maxFileNesting = 8;

// A missing property reads as 0, so an entry without width or height fails isValid, while one
// without mode counts as mode 0.
Size readSize (const juce::var& object)
{
    using safeio::readJsonInt;
    return { readJsonInt (object.getProperty ("width", 0)), readJsonInt (object.getProperty ("height", 0)),
             readJsonInt (object.getProperty ("mode", 0)) };
}

// The file is read only when its record is first opened; later objects get the record from memory,
// whatever the file holds by then.
std::shared_ptr<Store> findOrOpenStore (const juce::File& file)
{
    auto& registry = storeRegistry();
    for (const auto& existing : registry)
        if (existing->file == file)
            return existing;

    auto store = std::make_shared<Store> (file);
    WindowSizePreferences::loadStore (*store);
    registry.push_back (store);
    return store;
}

juce::var sizeObject (const Size& size)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("width", size.width);
    object->setProperty ("height", size.height);
    object->setProperty ("mode", size.mode);
    return object;
}

} // namespace

// An all-zero Size is invalid, which is how an empty record or slot is told apart. The mode range
// also makes mode a usable index into sizes.
bool WindowSizePreferences::Size::isValid() const noexcept
{
    return width >= 100 && width <= 16384 && height >= 100 && height <= 10000 && mode >= 0 && mode <= 2;
}

bool WindowSizePreferences::Size::operator== (const Size& other) const noexcept
{
    return width == other.width && height == other.height && mode == other.mode;
}

WindowSizePreferences::WindowSizePreferences (const juce::String& name)
    : store (findOrOpenStore (getPreferencesFolder().getChildFile (name + ".json")))
{
}

WindowSizePreferences::~WindowSizePreferences()
{
    stopTimer();
    save();
}

bool WindowSizePreferences::getSavedSize (int& width, int& height) const
{
    // On false the arguments stay untouched, so a caller's defaults survive.
    if (! store->current().isValid())
        return false;

    width = store->width;
    height = store->height;
    return true;
}

void WindowSizePreferences::setInitialSize (int width, int height, int mode)
{
    // Sets only this window's baseline; the shared record is not changed or marked dirty.
    lastWidth = width;
    lastHeight = height;
    lastMode = mode;
    recording = true;
}

void WindowSizePreferences::recordSize (int width, int height, int mode)
{
    // A mode outside 0-2 would index past the per-mode table, so such a call is ignored too.
    if (! recording || width < 100 || width > 16384 || height < 100 || height > 10000
        || mode < 0 || mode > 2)
        return;

    const Size size { width, height, mode };
    if (size == Size { lastWidth, lastHeight, lastMode })
        return;

    // Updated even when the record already holds this size. With a baseline of 800x600 and a
    // record at 900x700, recording 900x700 stops below, yet a return to 800x600 still counts as a
    // change.
    lastWidth = width;
    lastHeight = height;
    lastMode = mode;

    // Another window of this name may already have recorded it.
    if (size == store->current())
        return;

    store->width = width;
    store->height = height;
    store->mode = mode;
    store->sizes[(size_t) mode] = size;
    store->dirty = true;
    // Each change restarts the countdown, so a drag ends in one write.
    startTimer (250);
}

juce::String WindowSizePreferences::toJson (const Store& s)
{
    juce::Array<juce::var> sizes;
    for (const auto& entry : s.sizes)
        if (entry.isValid())
            sizes.add (sizeObject (entry));

    auto* object = new juce::DynamicObject();
    object->setProperty ("version", 1);
    object->setProperty ("width", s.width);
    object->setProperty ("height", s.height);
    object->setProperty ("mode", s.mode);
    object->setProperty ("sizes", sizes);
    return juce::JSON::toString (juce::var (object), true, 15);
}

void WindowSizePreferences::loadStore (Store& store)
{
    const auto json = safeio::readOutsideJsonFile (store.file, maxFileBytes, maxFileNesting);
    if (! json.isObject())
        return;

    if (const auto top = readSize (json); top.isValid())
    {
        store.width = top.width;
        store.height = top.height;
        store.mode = top.mode;
        store.sizes[(size_t) top.mode] = top;
    }

    // Listed sizes override the slot filled from the top level, and the last valid one of a mode
    // wins: top 800x600 and entry 900x700, both mode 1, leave current() at 800x600 but sizes[1] at
    // 900x700.
    if (const auto* entries = json.getProperty ("sizes", {}).getArray())
        for (const auto& entry : *entries)
            if (entry.isObject())
                if (const auto size = readSize (entry); size.isValid())
                    store.sizes[(size_t) size.mode] = size;
}

void WindowSizePreferences::save()
{
    if (! store->dirty)
        return;

    const auto text = toJson (*store);

    // A failure leaves the record dirty; the next change or destructor tries again.
    if (store->file.getParentDirectory().createDirectory().failed())
        return;

    // A failed or short write keeps the old file and the change pending.
    const auto bytes = text.toUTF8();
    // sizeInBytes counts the terminating zero, which must not reach the file. The pointer refers
    // to text's own storage, so text has to outlive this call.
    if (safeio::replaceFileContent (store->file, bytes.getAddress(), bytes.sizeInBytes() - 1))
        store->dirty = false;
}

void WindowSizePreferences::timerCallback()
{
    // JUCE timers repeat; stopping first makes this one shot, even when the save fails.
    stopTimer();
    save();
}

} // namespace veskaroui
