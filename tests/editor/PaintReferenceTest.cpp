// The editor and its graph, painted in every palette and size mode from a fixed scene, against
// reference renders kept beside this file. The references were rendered once by the painting
// code as it stood before it was made cheaper; any later change to how the picture is produced
// must leave it the same up to anti-aliasing (see pictureMatches).
#include "EditorTestSupport.h"
#include "support/PaintScene.h"
#include "support/ForwardingContext.h"
#include "support/PictureCompare.h"

using namespace editortest;

namespace
{
const juce::File referenceFolder { TAMLO_PAINT_REFERENCES };

juce::String referenceName (int palette, int mode)
{
    return "editor-palette" + juce::String (palette) + "-size" + juce::String (mode) + ".png";
}

using tamlotest::pictureMatches;

juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}
} // namespace

TEST_F (EditorTest, PaintsTheReferencePictureInEveryPaletteAndSize)
{
    // TAMLO_MAKE_PAINT_REFERENCES=<folder> writes the renders there instead (done once, by hand).
    const auto makeInto = juce::SystemStats::getEnvironmentVariable ("TAMLO_MAKE_PAINT_REFERENCES", {});

    for (int palette = 0; palette < 4; ++palette)
        for (int mode = 0; mode < 3; ++mode)
        {
            SCOPED_TRACE (referenceName (palette, mode));
            paintscene::Scene scene (palette, mode);
            auto& e = *scene.editor;
            const auto editorImage = render (e);
            writePng (editorImage, "paint-" + referenceName (palette, mode).upToLastOccurrenceOf (".", false, false));

            if (makeInto.isNotEmpty())
            {
                const auto file = juce::File (makeInto).getChildFile (referenceName (palette, mode));
                file.deleteFile();
                juce::FileOutputStream out (file);
                ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (editorImage, out));
                continue;
            }

            const auto reference = juce::ImageFileFormat::loadFrom (referenceFolder.getChildFile (referenceName (palette, mode)));
            EXPECT_TRUE (pictureMatches (editorImage, reference)) << "editor";

            // A second paint of the same scene composites what the first one drew directly.
            const auto again = render (e);
            writePng (again, "paint-again-" + referenceName (palette, mode).upToLastOccurrenceOf (".", false, false));
            EXPECT_TRUE (pictureMatches (again, reference)) << "editor painted again";

            // The graph painted on its own is the graph's part of the editor's picture.
            const auto graphReference = reference.isValid() ? reference.getClippedImage (e.graph.getBounds()) : juce::Image();
            const auto graphImage = render (e.graph);
            writePng (graphImage, "paint-graph-" + referenceName (palette, mode).upToLastOccurrenceOf (".", false, false));
            EXPECT_TRUE (pictureMatches (graphImage, graphReference)) << "graph";
        }
}

// From the second paint of an unchanged scene on, the curves are composited from what an earlier
// paint drew, and the nodes from their marks drawn once. Whatever changes how they look must show
// at once: the kept scene, changed and painted again (directly, then from what is kept anew),
// matches a new scene with the same change painted for the first time.
TEST_F (EditorTest, PartsKeptFromAnEarlierPaintFollowEveryChange)
{
    using orvektamlo::Processor;
    struct Case
    {
        const char* name;
        std::function<void (paintscene::Scene&)> change;
    };
    const Case cases[] {
        { "bypass set by the host", [] (paintscene::Scene& s) { s.processor.parameters.getParameter ("bypass")->setValueNotifyingHost (1.0f); } },
        { "another band selected", [] (paintscene::Scene& s) { s.editor->selectBand (3); } },
        { "a band hidden", [] (paintscene::Scene& s) { s.processor.parameters.state.setProperty (Processor::visibleProperty (2), false, nullptr); } },
        { "a node dragged (focus mode)", [] (paintscene::Scene& s) { s.editor->graph.dragging = true; } },
        { "another palette", [] (paintscene::Scene& s) { s.editor->setTheme (3, false); } },
        { "another size", [] (paintscene::Scene& s) { s.editor->setSizeMode (2); } },
        { "another band hovered", [] (paintscene::Scene& s) { s.editor->graph.hoveredBand = 3; } },
        { "a band switched off", [] (paintscene::Scene& s) {
              s.processor.setParameterValue (Processor::bandParameterId (4, "enabled"), 0.0f);
              s.editor->graph.updateDisplay();
          } },
        { "a band's gain", [] (paintscene::Scene& s) {
              s.processor.setParameterValue (Processor::bandParameterId (1, "gain"), 9.0f);
              s.editor->graph.updateDisplay();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        paintscene::Scene kept (1, 0);
        render (*kept.editor);
        const auto before = render (*kept.editor);
        c.change (kept);
        const auto changed = render (*kept.editor);
        const auto changedAgain = render (*kept.editor);

        paintscene::Scene fresh (1, 0);
        c.change (fresh);
        const auto expected = render (*fresh.editor);

        ASSERT_FALSE (pictureMatches (before, expected)) << "the change shows";
        EXPECT_TRUE (pictureMatches (changed, expected)) << "first paint after the change";
        EXPECT_TRUE (pictureMatches (changedAgain, expected)) << "painted again";
    }
}

// At 1.25x to 2x the editor composites what it keeps at the device's pixels (its header and
// bottom strips, the graph's background, curves and nodes, its controls): the picture is the
// one the same paint draws live through a context that keeps nothing. At 1.25x and 1.75x the
// graph lies between device pixels (its top at 50 or 90), and what it keeps lies there too.
TEST_F (EditorTest, AtDisplayScalesTheKeptPictureIsTheLiveOne)
{
    for (const int palette : { 1, 3 })
        for (const int mode : { 0, 2 })
            for (const float scale : { 1.25f, 1.5f, 1.75f, 2.0f })
            {
                SCOPED_TRACE (referenceName (palette, mode) + " at " + juce::String (scale));
                paintscene::Scene scene (palette, mode);
                auto& e = *scene.editor;
                e.setShowBandControls (mode == 2);
                tamlotest::paintAtScale (e, scale, false);
                const auto kept = tamlotest::paintAtScale (e, scale, false);
                const auto live = tamlotest::paintAtScale (e, scale, true);
                writePng (kept, "scaled-" + juce::String (scale) + "-" + referenceName (palette, mode).upToLastOccurrenceOf (".", false, false));
                // As pictureMatches, but translucent anti-aliased edges composited from premultiplied
                // images (a curve's, a control's rounded corner) may round up to 24 levels off drawing
                // them directly, on one pixel in 1000 (at 1.25x the combined curve runs along a row on
                // the 0 dB line). A half-pixel shift or a resampled picture differs by 100 and more.
                const auto d = tamlotest::compare (kept, live);
                const int pixels = kept.getWidth() * kept.getHeight();
                EXPECT_LE (d.differing, pixels * 3 / 100);
                EXPECT_LE (d.edgePixels, pixels / 1000);
                EXPECT_LE (d.largest, 24);
            }
}

// The controls keep their pictures at the device's pixels and at the phase their position has
// there: at 1.5x a control on an odd row (the bottom bar's, at H - 55) lies half a device pixel
// down, and its kept picture is the control drawn live there, not a resampled one.
TEST_F (EditorTest, ControlsAtDisplayScalesAreTheirLivePictures)
{
    paintscene::Scene scene (1, 0);
    auto& e = *scene.editor;
    for (const float scale : { 1.5f, 2.0f })
    {
        tamlotest::paintAtScale (e, scale, false);
        const auto picture = tamlotest::paintAtScale (e, scale, false);
        for (auto* control : std::initializer_list<juce::Component*> { &e.controlsToggle, &e.undoButton, &e.sizeButton, &e.themeButton, &e.presetBox })
        {
            SCOPED_TRACE (control->getName() + " at " + juce::String (scale));
            const auto at = control->getPosition().toFloat() * scale;
            const juce::Point<int> pixel ((int) std::floor (at.x), (int) std::floor (at.y));
            juce::Image live (juce::Image::ARGB, (int) std::ceil ((float) control->getWidth() * scale) + 1,
                              (int) std::ceil ((float) control->getHeight() * scale) + 1, true, juce::SoftwareImageType());
            {
                tamlotest::ForwardingContext context (live);
                juce::Graphics g (context);
                g.fillAll (e.theme.background);
                g.addTransform (juce::AffineTransform::scale (scale).translated (at.x - (float) pixel.x, at.y - (float) pixel.y));
                control->paintEntireComponent (g, false);
            }
            const auto box = live.getBounds().withPosition (pixel).withSizeKeepingCentre (live.getWidth() - 2, live.getHeight() - 2);
            const auto d = tamlotest::compare (picture.getClippedImage (box), live.getClippedImage (box.withPosition (1, 1)));
            // The rounding of translucent edges composited from a premultiplied image: a few levels
            // on a few edge pixels. A resampled picture differs by up to 100 levels on its texts.
            EXPECT_LE (d.largest, 16) << d.differing << " pixels differ, " << d.edgePixels << " by more than 2 levels";
            EXPECT_LE (d.edgePixels * 100, box.getWidth() * box.getHeight()) << d.edgePixels << " pixels differ by more than 2 levels";
        }
    }
}

// What an editor keeps at 2x takes no more memory than what it kept at 1:1 before its images were
// kept at the display's pixels: the whole window's surfaces (RGB), the graph's background (RGB),
// an image of the whole plot (ARGB), the nodes' marks (ARGB, 150 x 198) and each control's
// picture at its size (the toolkit's buffered image, RGB when opaque).
TEST_F (EditorTest, AnEditorAt2xKeepsNoMoreThanItDidAt1To1)
{
    auto rgb = [] (int w, int h) { return (int64_t) ((w * 3 + 3) / 4 * 4) * h; };
    auto argb = [] (int w, int h) { return (int64_t) w * 4 * h; };
    for (const int mode : { 0, 2 })
    {
        SCOPED_TRACE (mode);
        paintscene::Scene scene (1, mode);
        auto& e = *scene.editor;
        const auto& graph = e.graph;
        const auto plot = graph.getPlotArea().toNearestInt();
        int64_t before = rgb (e.getWidth(), e.getHeight()) + rgb (graph.getWidth(), graph.getHeight())
                       + argb (plot.getWidth(), plot.getHeight()) + argb (150, 198);
        for (auto* parent : { (juce::Component*) &e, (juce::Component*) &e.graph })
            for (auto* child : parent->getChildren())
                if (child != &e.graph && child->isVisible())
                    before += child->isOpaque() ? rgb (child->getWidth(), child->getHeight()) : argb (child->getWidth(), child->getHeight());

        tamlotest::paintAtScale (e, 2.0f, false);
        tamlotest::paintAtScale (e, 2.0f, false);
        const auto now = e.keptImageBytes();
        std::printf ("size mode %d: kept at 2x %lld bytes, at 1:1 before %lld\n", mode, (long long) now, (long long) before);
        EXPECT_LE (now, before);
    }
}
