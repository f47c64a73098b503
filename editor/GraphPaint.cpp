#include "editor/Graph.h"

#include "editor/BandCard.h"
#include "engine/Processor.h"
#include "uikit/Fonts.h"
#include "uikit/Theme.h"

#include <cmath>

namespace orvektamlo
{
namespace
{

int clampChannel (int channel) { return juce::jlimit (0, 2, channel); }

// A gradient needs two distinct points: a level on the centre line (a Bell at 0 dB, a cut whose
// curve crosses 0 dB at its node) fades within one pixel below it.
float areaGradientStart (float levelY, float centreY)
{
    if (std::abs (levelY - centreY) >= 1.0f)
        return levelY;
    return levelY < centreY ? centreY - 1.0f : centreY + 1.0f;
}

juce::String infoText (const BandSettings& s)
{
    auto text = juce::String (s.hz, 0) + " Hz   ";
    if (isCutType (s.type))
        return text + cutSlopeName (s.slope);
    return text + juce::String (s.gain, 1) + " dB";
}
} // namespace

bool Graph::isOn (const std::atomic<float>* rawValue) noexcept
{
    return rawValue != nullptr && rawValue->load() > 0.5f;
}

bool Graph::updateDisplay()
{
    if (card != nullptr)
        card->refresh();

    const double sampleRate = processor.currentSampleRate.load();
    const bool mono = processor.getTotalNumInputChannels() == 1;

    if (curveSampleRate != sampleRate)
        spectrumPathDirty = true;

    bool stale = curvesDirty || curveSampleRate != sampleRate || curveMono != mono;

    for (int b = 0; b < numBands; ++b)
    {
        const auto s = processor.getBandSettings (b);

        // A band enabled from outside (host automation) shows up without an undo step.
        if (s.enabled && ! processor.isBandVisible (b))
            processor.parameters.state.setProperty (Processor::visibleProperty (b), true, nullptr);

        stale = stale || s != bandCache[b];
    }

    if (stale)
        updateResponseCurves();

    const bool analyzerOn = isOn (analyzerValue);
    const bool bypass = isOn (bypassValue);
    // The editor, the host or a state load may flip either: the spectrum comes or goes, the curves fade.
    const bool switched = analyzerOn != lastAnalyzerOn || bypass != lastBypass;
    lastAnalyzerOn = analyzerOn;
    lastBypass = bypass;

    const bool pulled = analyzer.pullFromFifo (processor.analyzerFifo, sampleRate, SpectrumAnalyzer::fallRate, analyzerOn);
    const bool moved = analyzerOn && analyzer.smoothDisplay();
    const bool tilt = processor.analyzerTilt.load();

    if (tilt != lastTilt)
        spectrumPathDirty = true;
    lastTilt = tilt;

    if (pulled)
        spectrumReceived = true;

    if (! pulled && ! moved && ! spectrumPathDirty)
        return stale || switched;

    if (spectrumReceived)
        rebuildSpectrumPath (tilt);
    spectrumPathDirty = false;
    return true;
}

void Graph::paint (juce::Graphics& g)
{
    if (! backgroundImage.isValid())
        renderBackground();
    g.drawImageAt (backgroundImage, 0, 0);

    if (curvesDirty)
        updateResponseCurves();

    const auto plot = getPlotArea();

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plot.toNearestInt());
        paintSpectrum (g, plot);
        // Bypass fades the curves only. A context opacity would be reset by every new colour,
        // so the factor goes into each colour instead.
        const float opacity = isOn (bypassValue) ? 0.35f : 1.0f;

        if (paintBands (g, plot, opacity))
        {
            const auto& theme = veskaroui::Theme::get (*this);
            const int channel = clampChannel (bandCache[selected()].channel);
            g.setColour ((dragging ? theme.getBandColour (channel) : theme.accent).withMultipliedAlpha (opacity));
            g.strokePath (combinedCurve, juce::PathStrokeType (2.2f));
        }
    }

    paintLegendAndStatus (g);
    paintNodes (g, plot);
    paintInfoBox (g, plot);
}

void Graph::paintSpectrum (juce::Graphics& g, juce::Rectangle<float> plot)
{
    if (! isOn (analyzerValue) || spectrumPath.isEmpty())
        return;

    const auto& theme = veskaroui::Theme::get (*this);
    auto area = spectrumPath;
    area.lineTo (plot.getRight(), plot.getBottom());
    area.lineTo (plot.getX(), plot.getBottom());
    area.closeSubPath();

    g.setColour (theme.textDim.withAlpha (0.16f));
    g.fillPath (area);
    g.setColour (theme.textDim.withAlpha (0.62f));
    g.strokePath (spectrumPath, juce::PathStrokeType (1.0f));
}

bool Graph::paintBands (juce::Graphics& g, juce::Rectangle<float> plot, float opacity)
{
    const auto& theme = veskaroui::Theme::get (*this);
    const int selectedChannel = bandCache[selected()].channel;
    const float centreX = plot.getX() + plot.getWidth() / 2.0f;
    const float centreY = plot.getCentreY();
    bool drewAny = false;

    for (int b = 0; b < numBands; ++b)
    {
        const auto& s = bandCache[b];
        if (! s.enabled || ! processor.isBandVisible (b))
            continue;

        drewAny = true;
        const bool isSelected = b == selectedBand;
        // Focus mode: while dragging, bands of other channels step back.
        const float dim = dragging && s.channel != selectedChannel ? 0.18f : 1.0f;
        const auto c = theme.getBandColour (clampChannel (s.channel)).withMultipliedAlpha (dim);

        auto area = bandCurves[b];
        area.lineTo (plot.getRight(), centreY);
        area.lineTo (plot.getX(), centreY);
        area.closeSubPath();

        g.setGradientFill (juce::ColourGradient (c.withAlpha (opacity * dim * (isSelected ? 0.22f : 0.11f)),
                                                 centreX, areaGradientStart (bandAreaY[b], centreY),
                                                 c.withAlpha (0.0f), centreX, centreY, false));
        g.fillPath (area);

        g.setColour (c.withMultipliedAlpha (opacity * (isSelected ? 0.9f : 0.6f)));
        g.strokePath (bandCurves[b], juce::PathStrokeType (isSelected ? 2.0f : 1.5f));
    }

    return drewAny;
}

void Graph::paintLegendAndStatus (juce::Graphics& g)
{
    const auto& theme = veskaroui::Theme::get (*this);
    const int w = getWidth();
    g.setFont (veskaroui::makeFont (10.0f, false));

    const int legendX[] { w - 246, w - 188, w - 130 };
    for (int ch = 0; ch < 3; ++ch)
    {
        const int x0 = legendX[ch];
        g.setColour (theme.getBandColour (ch));
        g.drawLine ((float) x0, 20.0f, (float) (x0 + 12), 20.0f, 2.0f);
        g.drawText (channelShortNames[ch], juce::Rectangle<int> (x0 + 17, 12, 38, 16), juce::Justification (33), true);
    }

    bool anyVisible = false;
    for (int b = 0; b < numBands; ++b)
        anyVisible = anyVisible || processor.isBandVisible (b);

    const juce::String status = anyVisible
        ? juce::String (dragging ? "FOCUS " : "AUTO ") + channelShortNames[clampChannel (bandCache[selected()].channel)]
        : juce::String ("Double-click to add a band");

    g.setColour (theme.textDim);
    g.drawText (status, juce::Rectangle<int> (194, 12, 260, 16), juce::Justification (33), true);
}

void Graph::paintNodes (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto& theme = veskaroui::Theme::get (*this);
    const auto plotColour = theme.panel.darker (0.025f);

    for (int b = 0; b < numBands; ++b)
    {
        if (! processor.isBandVisible (b))
            continue;

        const auto s = processor.getBandSettings (b);
        const auto node = getBandNodePosition (b);
        const float x = node.x, y = node.y;
        const auto c = theme.getBandColour (clampChannel (s.channel));

        if (b == selectedBand || b == hoveredBand)
        {
            g.setColour (c.withAlpha (0.15f));
            g.fillEllipse (x - 15.0f, y - 15.0f, 30.0f, 30.0f);
        }

        const juce::Rectangle<float> body (x - 8.0f, y - 8.0f, 16.0f, 16.0f);
        g.setColour (s.enabled ? c : theme.panel);
        g.fillEllipse (body);
        g.setColour (s.enabled ? theme.text : c.withAlpha (0.6f));
        g.drawEllipse (body, 1.0f);

        g.setFont (veskaroui::makeFont (10.0f, true));
        g.setColour (s.enabled ? theme.background : theme.textDim);
        g.drawText (juce::String (b + 1), body.toType<int>(), juce::Justification (36), true);

        const juce::Rectangle<float> tag (juce::jlimit (plot.getX(), juce::jmax (plot.getX(), plot.getRight() - 26.0f), x + 12.0f),
                                          juce::jlimit (plot.getY(), juce::jmax (plot.getY(), plot.getBottom() - 16.0f), y - 8.0f),
                                          26.0f, 16.0f);
        g.setColour (plotColour.withAlpha (0.95f));
        g.fillRoundedRectangle (tag, 3.0f);
        g.setColour (c.withAlpha (s.enabled ? 1.0f : 0.45f));
        g.drawText (channelShortNames[clampChannel (s.channel)], tag, juce::Justification::centred, true);
    }
}

void Graph::paintInfoBox (juce::Graphics& g, juce::Rectangle<float> plot)
{
    if (hoveredBand < 0 && ! dragging)
        return;

    const auto& theme = veskaroui::Theme::get (*this);
    const int band = dragging || hoveredBand < 0 ? selected() : hoveredBand;
    const auto s = processor.getBandSettings (band);
    const auto node = getBandNodePosition (band);

    const juce::Rectangle<float> box (juce::jlimit (plot.getX(), juce::jmax (plot.getX(), plot.getRight() - 156.0f), node.x - 78.0f),
                                      juce::jmax (node.y - 43.0f, plot.getY()), 156.0f, 26.0f);
    g.setColour (theme.panel);
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (theme.outline);
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    g.setColour (theme.text);
    g.setFont (veskaroui::makeFont (12.0f, false));
    g.drawText (infoText (s), box, juce::Justification::centred, true);
}

} // namespace orvektamlo
