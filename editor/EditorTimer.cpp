/*
 * Runs the window's periodic refresh, its background painting, undo and redo, and theme changes.
 * Each tick passes through refreshTick, which feeds the processor's analyzer flag, catches layout
 * flags changed elsewhere and repaints the graph when it reports a change. Painting copies two
 * kept strips when the context has a usable scale and otherwise draws the surfaces directly; both
 * ways end in the same drawing code, so they share one set of coordinates. Those coordinates are
 * measured from the window's bottom edge for the panel, the bar and the footer.
 */
#include "editor/Editor.h"

#include "editor/Logo.h"
#include "engine/Processor.h"
#include "uikit/Fonts.h"
#include "uikit/UiSettings.h"

namespace orvektamlo
{

void Editor::timerCallback()
{
    refreshTick (isShowing());
}

// Takes visibility as an argument, so a tick can be run without a window on screen. A hidden tick
// ends at once: layout, update poll, band controls and graph wait for the next visible one.
void Editor::refreshTick (bool showing)
{
    // No spectrum data is produced for a window nobody sees.
    if (! showing)
    {
        processor.analyzerActive.store (false);
        return;
    }

    // A missing parameter pointer counts as analyzer off.
    processor.analyzerActive.store (analyzerValue != nullptr && analyzerValue->load() > 0.5f);

    // The layout mirrors the flags into the toggles, so a difference means a host state changed them.
    if (controlsToggle.getToggleState() != processor.showBandControls.load()
        || bandsToggle.getToggleState() != processor.showBandBar.load())
    {
        resized();
        repaint();
    }

    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The poll time starts at -1000, so the first visible tick polls at once; later ones wait a
    // full second, however fast the timer runs.
    if (now - lastUpdatePollMs >= 1000.0)
    {
        lastUpdatePollMs = now;
        if (updateChecker.getSnapshot().changeCount != lastUpdateChangeCount)
            refreshUpdateState();
    }

    refreshBandControls();

    // updateDisplay does the refresh work as well as answering, so it has to be called on each
    // visible tick.
    if (graph.updateDisplay())
        graph.repaint();
}

void Editor::paint (juce::Graphics& g)
{
    if (const float scale = compositingScale (g); scale > 0.0f)
        paintKeptSurfaces (g, scale);
    else
        paintSurfaces (g);
}

void Editor::paintKeptSurfaces (juce::Graphics& g, float scale)
{
    const bool controls = processor.showBandControls.load();
    const int w = getWidth(), h = getHeight();
    // The header with the logo's last row, and the band panel's box (or the bottom bar) and below.
    const int headerBottom = juce::jmin (48, h);
    // With h = 700 the lower strip starts at 450 with the band controls shown and at 640 without.
    // In a very low window, say h = 200 with controls, h - 250 is -50 and the limit gives 48, so
    // the strips never overlap.
    const int panelTop = juce::jmax (headerBottom, h - (controls ? 250 : 60));
    const juce::Rectangle<int> top (0, 0, w, headerBottom), bottom (0, panelTop, w, h - panelTop);

    g.setColour (theme.background);
    g.fillRect (juce::Rectangle<int>::leftTopRightBottom (0, headerBottom, w, panelTop));

    constexpr int32_t topKind = 2001, bottomKind = 2002;
    // The key lists what the strips' pixels depend on. Anything new that changes the look of
    // paintSurfaces must enter it, or an outdated strip is copied.
    const std::pair<KeptImage*, KeptImageKey> strips[] {
        { &surfaceTop, { topKind, w, h, theme.themeIndex, (uint64_t) controls, scale } },
        { &surfaceBottom, { bottomKind, w, h, theme.themeIndex, (uint64_t) controls, scale } },
    };
    for (const auto& [strip, key] : strips)
    {
        // The whole surface is drawn in window coordinates for either strip, and the strip's
        // rectangle selects the part that is kept.
        if (! strip->holds (key))
            paintSurfaces (*strip->redraw (key, strip == &surfaceTop ? top : bottom, juce::Image::RGB, false));
        strip->draw (g);
    }
}

int64_t Editor::keptImageBytes()
{
    int64_t bytes = KeptImage::bytesOf (surfaceTop.image) + KeptImage::bytesOf (surfaceBottom.image) + graph.keptImageBytes();
    // Goes one level deep: direct children of the window and of the graph.
    for (auto* parent : { (juce::Component*) this, (juce::Component*) &graph })
        for (auto* child : parent->getChildren())
            bytes += KeptComponentImage::bytesOf (*child);
    return bytes;
}

void Editor::paintSurfaces (juce::Graphics& g)
{
    const auto& t = veskaroui::Theme::get (*this);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (t.background);
    g.setColour (t.panel.darker (0.12f));
    g.fillRect (0.0f, 0.0f, w, 46.0f);
    t.drawPanel (g, { 8.0f, 1.0f, w - 16.0f, 44.0f });
    drawLogo (g, { 20.0f, 0.0f, 120.0f, 47.4f }, t.text);

    g.setColour (t.text);
    g.setFont (titleFont);
    g.drawText ("EQ TAMLO", juce::Rectangle<float> (155.0f, 8.0f, 86.0f, 32.0f),
                juce::Justification::centredLeft, true);

    if (processor.showBandControls.load())
    {
        g.setColour (t.panel);
        // Spans h - 250 to h - 64, leaving 4 pixels above the bottom bar. Its top edge is also
        // where the lower strip begins, so the two offsets must change together.
        g.fillRoundedRectangle (12.0f, h - 250.0f, w - 24.0f, 186.0f, 7.0f);
        g.setColour (t.outline);
        g.drawLine (w - 216.0f, h - 225.0f, w - 216.0f, h - 105.0f, 1.0f);
    }

    g.setColour (t.panel);
    g.fillRoundedRectangle (12.0f, h - 60.0f, w - 24.0f, 38.0f, 5.0f);

    g.setFont (footerFont);
    g.setColour (t.textDim.withAlpha (0.75f));
    g.drawText ("FREE EDITION  /  6 BANDS  /  STEREO + M/S", juce::Rectangle<float> (20.0f, h - 20.0f, 350.0f, 18.0f),
                juce::Justification::centredLeft, true);
    g.drawText ("VESKARO EQ TAMLO  " TAMLO_VERSION_STRING, juce::Rectangle<float> (w - 438.0f, h - 20.0f, 216.0f, 18.0f),
                juce::Justification::centredRight, true);
}

bool Editor::keyPressed (const juce::KeyPress& key)
{
    // Returning false leaves the key unhandled, so it can travel on to other components.
    if (! key.getModifiers().isCommandDown())
        return false;

    // The case bit cleared, so Ctrl+z and Ctrl+Z are one key.
    const auto code = key.getKeyCode() & ~0x20;
    const bool shift = key.getModifiers().isShiftDown();

    if (code == 'Z')
        undoOrRedo (shift);
    else if (code == 'Y')
        undoOrRedo (true);
    else
        return false;

    return true;
}

void Editor::undoOrRedo (bool redo)
{
    // A drag in progress is recorded and ended first; pending parameter values go into the
    // current transaction before it is undone.
    graph.endDrag();
    processor.flushParameters();

    if (redo)
        processor.undoManager.redo();
    else
        processor.undoManager.undo();

    graph.closeCard();
}

void Editor::setTheme (int index, bool persist)
{
    processor.themeIndex.store (index);
    theme.setPalette (index);
    // The palette must be set before this call, because components read their colours again when
    // notified.
    sendLookAndFeelChange();

    // These colours are set on the components themselves and override the look and feel, so the
    // notification above does not update them.
    for (auto* label : { &frequencyLabel, &gainLabel, &qLabel, &outputLabel, &filterLabel, &channelLabel })
        label->setColour (juce::Label::textColourId, theme.textDim);

    tiltButton.setColour (juce::TextButton::buttonOnColourId, theme.accent);
    outputKnob.setColour (juce::Slider::rotarySliderFillColourId, theme.accent);

    refreshBandControls();
    graph.updateDisplay();
    repaint();

    if (persist)
        veskaroui::saveThemeIndex ("VeskaroEQTamloUI", index);
}

} // namespace orvektamlo
