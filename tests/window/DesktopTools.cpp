/*
 * Drives and observes the real screen for window tests, with one half for Windows (GDI and
 * SendInput) and one that runs external programs on X. Input helpers send events to the system and
 * do not wait for the window's reaction, so a test follows them with pump or pumpUntil. Pictures
 * are written as PNG files to outputFolder and returned as images for meanDifference and
 * colourSpread. On X each action goes through runTool, which turns a tool's exit code into the
 * result; on Windows the calls are made in this process.
 */
#include "DesktopTools.h"
#include "tests/support/Environment.h"

#include "tests/support/MessagePump.h"

#include <cstdlib>
#include <map>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cstdlib>
#endif

namespace desktoptools
{
void pump (int milliseconds)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
   #else
    // Programs built with the plug-in's settings have no modal loops: the same, one message at a time.
    tamlotest::pumpMessagesUntil (milliseconds);
   #endif
}

// The condition is tested before the clock, so one that already holds returns true without
// pumping, and it gets another test after the last pump. It is checked about every 20 ms, so a
// state that comes and goes between two checks is missed.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        pump (20);
    }
    return true;
}

juce::File outputFolder()
{
    const auto base = juce::SystemStats::getEnvironmentVariable ("TAMLO_TEST_OUTPUT", {});
    auto dir = (base.isNotEmpty() ? juce::File (base) : juce::File::getSpecialLocation (juce::File::tempDirectory))
                   .getChildFile ("editor-window");
    dir.createDirectory();
    return dir;
}

double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Clipping to both pictures keeps getPixelAt in range. With no overlap the result is 255, the
    // greatest possible difference, which also avoids dividing by zero below.
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    if (area.isEmpty())
        return 255.0;

    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                 + std::abs (p.getBlue() - q.getBlue());
        }
    // Three channels per pixel: a single pixel that differs by 30 in red alone gives 30 / 3 = 10.
    return sum / (3.0 * area.getWidth() * area.getHeight());
}

ColourSpread colourSpread (const juce::Image& shot)
{
    // Keyed by the exact ARGB value, so two shades one step apart count as two colours.
    std::map<juce::uint32, int> colours;
    for (int y = 0; y < shot.getHeight(); y += 3)
        for (int x = 0; x < shot.getWidth(); x += 3)
            ++colours[shot.getPixelAt (x, y).getARGB()];

    ColourSpread spread;
    spread.colours = colours.size();
    for (const auto& entry : colours)
        spread.mostCommon = std::max (spread.mostCommon, entry.second);
    spread.samples = (shot.getWidth() / 3 + 1) * (shot.getHeight() / 3 + 1);
    return spread;
}

juce::Image referencePicture (const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("TAMLO_REFERENCE_PICTURES", {});
    if (folder.isEmpty())
        return {};
    return juce::ImageFileFormat::loadFrom (juce::File (folder).getChildFile (name + ".png"));
}

void setEnvironment (const char* name, const juce::String& value)
{
    tamlotest::setEnvironment (name, value);
}

namespace
{
#if JUCE_WINDOWS
// GDI's copy of the screen is kept as a file too, as import leaves one under X.
juce::Image saved (const juce::Image& image, const juce::String& name)
{
    if (image.isValid())
    {
        const auto file = outputFolder().getChildFile (name + ".png");
        // FileOutputStream appends to an existing file, so an earlier picture of this name has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    return image;
}
#endif

#if ! JUCE_WINDOWS
// Runs a desktop tool, by default while the message loop goes on.
bool runTool (const juce::StringArray& command, bool pumping = true, int timeoutMs = 20000)
{
    juce::ChildProcess tool;
    // The flags 0 ask for neither stdout nor stderr.
    if (! tool.start (command, 0))
        return false;

    // This wait blocks the thread without dispatching messages. Once the tool has ended, the loop
    // below finds nothing to wait for and does not pump either.
    if (! pumping)
        tool.waitForProcessToFinish (timeoutMs);
    for (int waited = 0; tool.isRunning() && waited < timeoutMs; waited += 20)
        pump (20);

    // A tool still running after the timeout counts as failed, just like one with a non-zero exit
    // code.
    return ! tool.isRunning() && tool.getExitCode() == 0;
}
#else
void sendButton (DWORD flags, DWORD data = 0)
{
    // No position is given, so the event lands where the pointer is: callers move it first.
    INPUT input {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    SendInput (1, &input, sizeof (input));
}
#endif
} // namespace

#if JUCE_WINDOWS
// GDI copies the screen at once: the message loop does not run meanwhile.
juce::Image photographStill (const juce::String& name, juce::Rectangle<int> area)
{
    return photograph (name, area);
}

bool pointAt (juce::Point<int> p)
{
    return SetCursorPos (p.x, p.y) != 0;
}

juce::Image photograph (const juce::String& name, juce::Rectangle<int> area)
{
    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // would yield a picture without colours.
    HBITMAP bitmap = CreateCompatibleBitmap (screen, area.getWidth(), area.getHeight());
    auto* previous = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, area.getX(), area.getY(), SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a context, so the previous one goes
    // back first.
    SelectObject (memory, previous);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = area.getWidth();
    info.bmiHeader.biHeight = -area.getHeight(); // top row first
    info.bmiHeader.biPlanes = 1;
    // With 32 bits per pixel rows need no padding, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    juce::HeapBlock<juce::uint32> pixels ((size_t) (area.getWidth() * area.getHeight()));
    const bool ok = GetDIBits (memory, bitmap, 0, (UINT) area.getHeight(), pixels.get(), &info, DIB_RGB_COLORS) != 0;

    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);

    if (! ok)
        return {};

    // The top byte of a BI_RGB pixel carries no alpha, so it is set to opaque: 0x00336699 becomes
    // 0xff336699.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (pixels[(size_t) (y * area.getWidth() + x)] | 0xff000000u));

    return saved (image, name);
}

static bool clicksAt (juce::Point<int> p, int clicks)
{
    if (! SetCursorPos (p.x, p.y))
        return false;

    // Lets the window handle the pointer's move before the press arrives.
    pump (150);
    // Presses follow each other after about 20 + 80 = 100 ms, well within Windows' default
    // double-click time of 500 ms.
    for (int click = 0; click < clicks; ++click)
    {
        sendButton (MOUSEEVENTF_LEFTDOWN);
        pump (20);
        sendButton (MOUSEEVENTF_LEFTUP);
        pump (80);
    }
    return true;
}

bool clickAt (juce::Point<int> p) { return clicksAt (p, 1); }
bool doubleClickAt (juce::Point<int> p) { return clicksAt (p, 2); }

bool leftButton (bool down)
{
    sendButton (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    return true;
}

bool wheelStep (bool up)
{
    // A step down is -120, which wraps in the unsigned field and is read back as signed.
    sendButton (MOUSEEVENTF_WHEEL, (DWORD) (up ? WHEEL_DELTA : -WHEEL_DELTA));
    return true;
}
#else
static juce::Image importScreen (const juce::String& name, juce::Rectangle<int> area, bool pumping)
{
    const auto file = outputFolder().getChildFile (name + ".png");
    // Without this, a failed import could leave an earlier run's picture to be taken for the new
    // one.
    file.deleteFile();
    // For example, 940 x 600 at (10, 20) becomes "940x600+10+20".
    const auto geometry = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight())
                        + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());
    if (! runTool ({ "import", "-window", "root", "-crop", geometry, "+repage", file.getFullPathName() }, pumping))
        return {};
    return juce::ImageFileFormat::loadFrom (file);
}

juce::Image photograph (const juce::String& name, juce::Rectangle<int> area) { return importScreen (name, area, true); }
juce::Image photographStill (const juce::String& name, juce::Rectangle<int> area) { return importScreen (name, area, false); }

bool pointAt (juce::Point<int> p)
{
    return runTool ({ "xdotool", "mousemove", juce::String (p.x), juce::String (p.y) });
}

static bool clicksAt (juce::Point<int> p, int clicks)
{
    // One xdotool run moves and clicks, so a double-click's 80 ms spacing does not depend on how
    // fast processes start.
    return runTool ({ "xdotool", "mousemove", juce::String (p.x), juce::String (p.y),
                      "click", "--repeat", juce::String (clicks), "--delay", "80", "1" });
}

bool clickAt (juce::Point<int> p) { return clicksAt (p, 1); }
bool doubleClickAt (juce::Point<int> p) { return clicksAt (p, 2); }

// The X server keeps the button down after xdotool exits, so a drag can span several calls until
// the one with false.
bool leftButton (bool down) { return runTool ({ "xdotool", down ? "mousedown" : "mouseup", "1" }); }

// X reports the wheel as presses of buttons 4 (up) and 5 (down).
bool wheelStep (bool up) { return runTool ({ "xdotool", "click", up ? "4" : "5" }); }
#endif
} // namespace desktoptools
