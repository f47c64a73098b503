#pragma once

#include "editor/GraphSpectrumAnalyzer.h"
#include "editor/KeptImages.h"
#include "engine/BandFilter.h"
#include "engine/BandModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace veskaroui { class Theme; }

namespace orvektamlo
{
class Processor;
class BandCard;

// Product of the responses of the enabled bands that act on the channel; Stereo bands join a
// Mid or Side channel unless focus is set. A Side channel of a mono signal is flat.
std::complex<double> computeCombinedResponse (const BandSettings (&bandCache)[numBands],
                                              const BandFilter (&filters)[numBands], int channel,
                                              bool focus, bool mono, double hz, double sampleRate);
// The same from the bands' responses at one frequency, multiplied in band order.
std::complex<double> combineResponses (const BandSettings (&bandCache)[numBands],
                                       const std::complex<double> (&responses)[numBands], int channel,
                                       bool focus, bool mono);

// The multiples of a step around a value: the largest at most it, the smallest at least it.
inline int floorTo (float v, int step) { return (int) std::floor (v / (float) step) * step; }
inline int ceilTo (float v, int step) { return (int) std::ceil (v / (float) step) * step; }

// The interactive response and spectrum display: 20 Hz - 20 kHz by -18..+18 dB, one node per
// visible band, edited with the mouse, the wheel, two keys, a band menu and a floating card.
class Graph : public juce::Component,
              public juce::TooltipClient
{
public:
    Graph (Processor& processor, int& selectedBand, std::function<void (int)> onSelectBand);
    ~Graph() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    juce::String getTooltip() override;

    // Geometry.
    juce::Rectangle<float> getPlotArea() const;
    float frequencyToX (float hz) const;
    float xToFrequency (float x) const;
    float dbToY (float dB) const;
    float yToDb (float y) const;
    juce::Point<float> getBandNodePosition (int band) const;
    int findBandAt (juce::Point<float> p) const;
    int getAddTypeAt (juce::Point<float> p) const;
    int addBandAt (juce::Point<float> p, int type);

    // One refresh step of the editor's timer; true when the graph must be repainted.
    bool updateDisplay();
    void updateResponseCurves();
    void rebuildSpectrumPath (bool tilt);
    // The background at the scale of the last kept one (1:1 before the first paint), or at a scale.
    void renderBackground();
    void renderBackground (float scale, juce::Point<float> phase = {});
    // The plot colour, the grid and the labels, as the background image keeps them.
    void drawBackground (juce::Graphics&) const;
    // The grid lines of the background, also drawn straight into the plot by every paint.
    void drawGridLines (juce::Graphics&) const;
    void updateHintText (juce::Point<float> position);
    // The bytes of the images it keeps: its background (shared with graphs of its size, theme
    // and scale), its curves and its nodes' marks.
    int64_t keptImageBytes() const;

    // Band menu and band card.
    void showBandMenu (int band, juce::Point<int> screenPosition);
    juce::PopupMenu createBandMenu (int band);
    void handleBandMenuResult (int band, int itemId);
    // What the menu's completion handler does once the menu closed with a result.
    void bandMenuFinished (int band, juce::Point<int> screenPosition, int result);
    void showCard (int band, juce::Point<float> p);
    void closeCard();

    // Ends a node drag in progress as its release would (without opening a card): the dragged
    // band's gestures end once and its move is recorded. Does nothing when no drag runs.
    void endDrag();

    // State shared with the editor (it marks the curves stale on a new selection) and read by tests.
    Processor& processor;
    int& selectedBand;
    std::function<void (int)> onSelectBand;
    SpectrumAnalyzer analyzer;
    juce::Image backgroundImage; // at the device pixels of backgroundScale
    float backgroundScale = 1.0f;
    juce::Point<float> backgroundPhase; // where the graph's top left lies within a device pixel
    // Empty when the background is the whole picture (at 1:1); at other scales the parts of its
    // margins it holds packed: where each goes on the graph and where it lies in the image.
    std::vector<std::pair<juce::Point<int>, juce::Rectangle<int>>> backgroundParts;
    juce::Path combinedCurve;
    juce::Path spectrumPath;
    juce::Path bandCurves[numBands];
    BandSettings bandCache[numBands];
    double curveSampleRate = 0.0;
    bool curveMono = false;
    bool curvesDirty = true;
    bool dragging = false;
    int dragBand = -1; // the band a drag writes, fixed by its press; -1 when none
    bool pressAddedBand = false;
    bool spectrumPathDirty = true;
    bool spectrumReceived = false;
    bool lastTilt = true;
    // The analyzer switch and bypass seen at the last update: either changes what is drawn.
    bool lastAnalyzerOn = true;
    bool lastBypass = false;
    // Where each band's area is fully coloured: its gain, or for a cut its own curve's level at the
    // node (a cut at Q above 1 is also fully coloured as far below the centre line as that lies above).
    float bandAreaY[numBands] {};
    std::unique_ptr<BandCard> card;
    juce::Point<float> dragStart;
    juce::Point<float> dragNodeStart;
    int hoveredBand = -1;
    juce::String hintText;

private:
    int selected() const noexcept;
    bool isInsidePlot (juce::Point<float> p) const;
    static bool isOn (const std::atomic<float>* rawValue) noexcept;
    void setParameterNormalised (const juce::String& parameterId, float value);
    void setDragGestures (int band, bool begin);
    void toggleBandEnabled (int band);
    void pressBand (const juce::MouseEvent&, int band);
    bool wheelCutSlope (int band, const BandSettings&, float deltaY);
    bool wheelQ (int band, const BandSettings&, float deltaY, bool fine);

    // What the paint fills, made once per curve recompute or spectrum rebuild instead of every
    // paint: the closed areas and the outlines of the strokes. The outlines depend on the pixel
    // scale of the context (the stroker's accuracy) and on which band is drawn wider.
    struct Shapes
    {
        bool curvesReady = false;
        bool spectrumReady = false;
        float scale = 0.0f;
        bool onWholePixel = true; // the graph's top left lies on a whole device pixel
        juce::Rectangle<float> plot; // the areas close along its edges
        int selectedBand = -1;
        juce::Path bandAreas[numBands];
        juce::Path bandStrokes[numBands];
        juce::Path combinedStroke;
        juce::Path spectrumArea;
        juce::Path spectrumStroke;
        // At 1:1 the plot is filled in the colour the spectrum area gives it and the part above
        // the spectrum is cleared back: grid pixels fully under the area are recomposed in order.
        juce::Path spectrumAbove;
        juce::RectangleList<int> plotAbove, plotUnder;
        juce::RectangleList<int> gridUnderSpectrum;
        std::vector<float> spectrumLowest, spectrumHighest;
        std::vector<int> stripTops, gridFullFrom, gridCellFrom;
        // Around the origin, drawn moved to each node or box.
        bool markersReady = false;
        juce::Path halo, body, ring, tag, infoBox, infoOutline;
        // The margins are one colour but for their labels and the grid lines' outer half pixels:
        // found once per background image, only those boxes are copied from it (each as its own
        // image sharing the pixels: a blit is clipped to the image it draws, not to the context).
        juce::Image marksOf;
        juce::Colour marginColour;
        std::vector<std::pair<juce::Point<int>, juce::Image>> marginMarks;
        // Counts the rebuilds of the band areas and strokes.
        juce::uint64 curvesGeneration = 0;
    };

    // Scratch of the search for the parts of an image that are not transparent.
    struct OpaqueBoxes
    {
        std::vector<char> used;
        std::vector<juce::Rectangle<int>> boxes;
        std::vector<size_t> open, next;
    };

    // When two paints in a row draw the same band areas, band curves and combined curve, they are
    // drawn once into an image of the plot (premultiplied, over transparent) and composited.
    struct CurveLayer
    {
        KeptImage kept;
        KeptImageKey painted; // what the last paint drew
        // The parts of the image that are not transparent, in the graph's device pixels.
        std::vector<std::pair<juce::Point<int>, juce::Image>> pieces;
        OpaqueBoxes scratch; // its boxes are the pieces, in the image's coordinates
    };

    void prepareShapes (float scale, bool onWholePixel, juce::Rectangle<float> plot);
    void paintLayers (juce::Graphics&, juce::Rectangle<float> plot);
    void paintPlotBackground (juce::Graphics&, juce::Rectangle<int> plot);
    void paintMargins (juce::Graphics&, juce::Rectangle<int> plot);
    void paintMarginMarks (juce::Graphics&);
    void findMarginMarks (juce::Rectangle<int> devicePlot);
    static std::vector<juce::Rectangle<int>> marginMarkBoxes (const juce::Image&, juce::Rectangle<int> devicePlot, float scale);
    bool spectrumUnderlaid() const;
    void prepareSpectrumUnderlay (juce::Rectangle<float> plot);
    static juce::Colour spectrumAreaColour (const veskaroui::Theme&);
    void gridCellsUnder (const std::vector<float>& lineLowest, int quantum, juce::RectangleList<int>& cells);
    static int underlayQuantum (float scale);
    void paintSpectrum (juce::Graphics&, juce::Rectangle<float> plot);
    bool paintBands (juce::Graphics&, juce::Rectangle<float> plot, float opacity);
    void paintCurves (juce::Graphics&, juce::Rectangle<float> plot, float opacity);
    void paintCurveLayer (juce::Graphics&, juce::Rectangle<float> plot, float opacity);
    KeptImageKey curveLayerKey (float opacity) const;
    void renderCurveLayer (juce::Rectangle<float> plot, float opacity, const KeptImageKey&);
    static void findOpaqueBoxes (const juce::Image&, OpaqueBoxes&);
    void paintLegendAndStatus (juce::Graphics&);
    void paintNodes (juce::Graphics&, juce::Rectangle<float> plot);

    // What a node looks like: where it is, its colours and which of its marks it has.
    struct NodeLook
    {
        float x = 0.0f, y = 0.0f;
        int channel = 0;
        bool enabled = false, halo = false;
        juce::Rectangle<float> tag;
        juce::uint32 colours[6] {}; // band, panel, text, background, dim text, plot

        bool operator== (const NodeLook&) const noexcept;
    };

    static constexpr int nodeMarks = 6;
    struct NodeSprite
    {
        bool valid = false;
        NodeLook look;
        juce::Point<int> at[nodeMarks]; // where each slot goes on the graph
        bool shown[nodeMarks] {};
    };

    NodeLook nodeLook (int band, juce::Rectangle<float> plot) const;
    bool drawNodeMark (juce::Graphics&, int band, int mark, const NodeLook&) const;
    static juce::Point<int> nodeMarkOrigin (int mark, const NodeLook&, float scale, juce::Point<float> phase);
    void renderNodeSprite (int band, const NodeLook&);
    void paintInfoBox (juce::Graphics&, juce::Rectangle<float> plot);

    Shapes shapes;
    CurveLayer curveLayer;
    KeptImage nodeAtlas;
    // The device scale at which this paint composites kept images (0: it draws everything live),
    // and where the graph's top left lies within a device pixel there.
    float keptScale = 1.0f;
    juce::Point<float> keptPhase;
    juce::Image nodeSlots[numBands][nodeMarks];
    NodeSprite nodeSprites[numBands];
    const juce::Font plainFont, boldFont, infoFont;

    // Looked up once: the timer and every paint read them.
    const std::atomic<float>* analyzerValue = nullptr;
    const std::atomic<float>* bypassValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Graph)
};

} // namespace orvektamlo
