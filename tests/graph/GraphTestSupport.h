/*
 * Gives the graph tests a real Processor and a Graph inside a themed parent, without opening a
 * window. Tests change parameters or send hand-built mouse events straight to the graph's
 * handlers, then look at its state, its paths or a rendered image. The selected band is shared:
 * tests set it directly, and the graph's callback records and applies each selection it reports.
 * Ticks do not come from the fixture, so tests call updateDisplay themselves when they need one.
 */
#pragma once

#include "support/BandSetup.h"
#include "support/MessagePump.h"

#include "editor/BandCard.h"
#include "editor/Graph.h"
#include "engine/Processor.h"
#include "uikit/Theme.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>


namespace graphtest
{
using namespace orvektamlo;

// A graph of the smallest window's size: plot L 48, T 38, W 820, H 414, so R 868, B 452, C 245.
constexpr int graphWidth = 916;
constexpr int graphHeight = 482;
// Written out as numbers rather than read from the graph, so a layout change makes the position
// checks fail. The margins are 48 px left and right, 38 above and 30 below.
constexpr float L = 48.0f, T = 38.0f, W = 820.0f, H = 414.0f, R = L + W, B = T + H, C = T + H / 2.0f;

using tamlotest::setParam;
using tamlotest::showBand;

// A processor, a themed parent standing in for the editor, and its graph.
struct GraphFixture : ::testing::Test
{
    // Member order matters: the graph is built from processor and selected, so it comes after them
    // and is destroyed first.
    Processor processor;
    veskaroui::Theme theme;
    juce::Component parent;
    int selected = 0;
    std::vector<int> selections;
    // Closes the card on each selection, after the new band is recorded and applied.
    Graph graph { processor, selected, [this] (int band) { selections.push_back (band); selected = band; graph.closeCard(); } };

    GraphFixture()
    {
        // Tests start with nothing to undo, whatever the setup left behind.
        processor.undoManager.clearUndoHistory();
        parent.setLookAndFeel (&theme);
        parent.setSize (graphWidth + 24, graphHeight + 100);
        parent.addAndMakeVisible (graph);
        graph.setBounds (12, 50, graphWidth, graphHeight);
    }

    ~GraphFixture() override
    {
        graph.closeCard();
        // A LookAndFeel must not be in use by a component when it is destroyed.
        parent.setLookAndFeel (nullptr);
    }

    // Flushes first, so that parameter changes still waiting cannot enter the history after it was
    // cleared.
    void resetHistory() { processor.flushParameters(); processor.undoManager.clearUndoHistory(); }

    juce::String lastTransaction() { return processor.undoManager.getUndoDescription(); }

    juce::MouseEvent mouse (juce::Point<float> pos, juce::ModifierKeys mods, int clicks = 1,
                            juce::Point<float> downPos = { -1.0f, -1.0f })
    {
        const auto now = juce::Time::getCurrentTime();
        // A negative downPos.x means no separate press point, and pos is used for both. A drag
        // that starts left of the graph therefore cannot be expressed.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &graph, &graph, now, downPos.x < 0 ? pos : downPos, now, clicks, false);
    }

    static juce::ModifierKeys left (int extra = 0) { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra); }
    static juce::ModifierKeys right() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

    // A complete left click (press, optional drag, release) at a point.
    void click (juce::Point<float> at, juce::Point<float> releaseAt, int extra = 0)
    {
        graph.mouseDown (mouse (at, left (extra)));
        if (releaseAt != at)
            graph.mouseDrag (mouse (releaseAt, left (extra), 1, at));
        // The release carries the extra keys without the left button, and keeps the press point so
        // that the handler can tell a drag from a click.
        graph.mouseUp (mouse (releaseAt, juce::ModifierKeys (extra), 1, at));
    }

    void wheel (juce::Point<float> at, float deltaY, int mods = 0)
    {
        // Zeroed, so the horizontal delta and the reversed, smooth and inertial flags stay off.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        graph.mouseWheelMove (mouse (at, juce::ModifierKeys (mods)), details);
    }
};

inline juce::Image snapshot (juce::Component& c)
{
    // One image pixel per component unit, so positions from the graph can be used as pixel
    // coordinates. The image starts out transparent.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

inline int colourDistance (juce::Colour a, juce::Colour b)
{
    // Sum of the channel differences, from 0 to 765, with alpha ignored: (10, 20, 30) and (12, 17,
    // 30) are 5 apart.
    return std::abs ((int) a.getRed() - (int) b.getRed()) + std::abs ((int) a.getGreen() - (int) b.getGreen())
         + std::abs ((int) a.getBlue() - (int) b.getBlue());
}

inline bool pumpMessages (int timeoutMs, const std::function<bool()>& done = {}) { return tamlotest::pumpMessagesUntil (timeoutMs, done); }

// Points of a path's line segments, in order.
inline std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    // Curves and close commands are skipped, so the closing of an area adds no point.
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ it.x1, it.y1 });
    return points;
}

} // namespace graphtest
