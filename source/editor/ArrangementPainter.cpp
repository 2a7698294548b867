/*
 * Paints everything in the arrangement that is not a clip, from a Scene that holds all it needs.
 * It draws the background, the header column, the lanes and their frame, the loop band and
 * play-start mark on the ruler, and the bar numbers. Only then does it narrow the clip region to
 * the lanes, and inside them it draws the lane lines, the bar and quarter lines, the selection
 * frames, the rubber band and the file-drop preview. Both dropPreviewText and selectionFrame are
 * also used on their own, so the text and geometry they compute stay the same wherever they are
 * used.
 */
#include "editor/ArrangementPainter.h"

#include "model/Arrangement.h"
#include "ui/Palette.h"

namespace ArrangementPainter
{
    namespace geo = ArrangementGeometry;

    namespace
    {
        const juce::Colour loopBand { 0x8020b2aa };
        const juce::Colour playStartMark { 0xffffa500 };

        // Draws a one-pixel line over [top, bottom); an empty or inverted span draws nothing, so
        // callers may pass spans already cut to the lanes without checking them.
        void verticalLine (juce::Graphics& g, int x, int top, int bottom)
        {
            if (bottom > top)
                g.fillRect (x, top, 1, bottom - top);
        }

        // Draws a one-pixel line over [left, right); like verticalLine, it draws nothing for an
        // empty or inverted span.
        void horizontalLine (juce::Graphics& g, int y, int left, int right)
        {
            if (right > left)
                g.fillRect (left, y, right - left, 1);
        }

        /** Calls paintBar (i, bx) for each bar that is at least partly inside the lanes. */
        template <typename PaintBar>
        void forEachVisibleBar (const juce::Rectangle<int>& area, const geo::View& view, PaintBar&& paintBar)
        {
            // Bars are visited from bar 0 rightwards; the loop stops at the first bar that starts
            // past the lanes' right edge and treats every later bar as off to the right.
            for (int i = 0; i < Arrangement::timelineBars; ++i)
            {
                const auto bx = area.getX() + geo::quarterToX (i * Arrangement::quartersPerBar, view);
                const auto next = area.getX() + geo::quarterToX ((i + 1) * Arrangement::quartersPerBar, view);

                // A bar counts as visible while its end is at or right of the lanes' left edge, so
                // a bar cut off on the left still gets its line and number.
                if (next < area.getX())
                    continue;

                if (bx > area.getRight())
                    break;

                paintBar (i, bx);
            }
        }
    } // namespace

    juce::String dropPreviewText (int trackIndex, int quarter)
    {
        // The track is counted from one, the bar from zero like the ruler's numbers, and the
        // quarter within the bar from one; trackIndex 2 with quarter 9 gives "Track 3, Bar 2.2".
        return "Track " + juce::String (trackIndex + 1) + ", Bar " + juce::String (quarter / 4) + "." + juce::String (quarter % 4 + 1);
    }

    juce::Rectangle<int> selectionFrame (juce::Rectangle<int> b) noexcept
    {
        // Grows the clip's bounds by 2 pixels on every side, so (10, 20, 100, 40) becomes (8, 18,
        // 104, 44); the size is clamped at zero so that a degenerate rectangle never gets a
        // negative width or height.
        return { b.getX() - 2, b.getY() - 2, juce::jmax (0, b.getWidth() + 4), juce::jmax (0, b.getHeight() + 4) };
    }

    void paint (juce::Graphics& g, const Scene& scene)
    {
        const auto& view = scene.view;

        g.fillAll (juce::Colour (0xff555555));

        g.setColour (juce::Colour (0xff303030));
        g.fillRect (0, 0, geo::headerColumnWidth, geo::originY);

        const juce::Rectangle<int> tracksCaption (10, 10, 80, 25);
        // Text is drawn only when the area being repainted reaches it, because the view often
        // repaints small strips.
        if (g.clipRegionIntersects (tracksCaption))
        {
            g.setColour (juce::Colour (0xb2ffffff));
            g.drawText ("Tracks", tracksCaption, juce::Justification::centredLeft, true);
        }

        // The lanes shown (all, unless the editor is too short for them).
        const auto area = geo::lanesInView (scene.editorWidth, scene.editorHeight, scene.numTracks);
        g.setColour (Palette::darkBand);
        g.fillRect (0, geo::originY, geo::headerColumnWidth, area.getHeight());

        g.setColour (juce::Colour (0x80000000));
        verticalLine (g, geo::headerColumnWidth, 0, scene.editorHeight);

        g.setColour (Palette::lanes);
        g.fillRect (area);
        g.setColour (juce::Colour (0xccffffff));
        g.drawRect (area.toFloat(), 2.0f);

        // The loop region: a band over the ruler, behind the bar numbers.
        const auto ruler = geo::rulerArea (area);
        // A loop with its end not after its start is drawn as no loop; clearing the loop sets both
        // ends to 0.
        if (scene.loopEndQ > scene.loopStartQ)
        {
            // Both ends are clamped to the ruler, so a loop that is partly scrolled out of view
            // does not spill over the header column.
            const auto left = juce::jmax (ruler.getX(), area.getX() + geo::quarterToX (scene.loopStartQ, view));
            const auto right = juce::jmin (ruler.getRight(), area.getX() + geo::quarterToX (scene.loopEndQ, view));
            if (right > left)
            {
                g.setColour (loopBand);
                // The band is inset by one pixel at the top and bottom of the ruler.
                g.fillRect (left, ruler.getY() + 1, right - left, ruler.getHeight() - 2);
            }
        }

        // Where "Play" starts, when not at the start: a small mark on the ruler.
        if (scene.playStartQ.has_value())
        {
            const auto x = area.getX() + geo::quarterToX (*scene.playStartQ, view);
            // The mark is drawn only when its tip falls within the ruler's width.
            if (x >= ruler.getX() && x <= ruler.getRight())
            {
                juce::Path mark;
                mark.addTriangle ((float) x - 5.0f, (float) ruler.getY(), (float) x + 5.0f, (float) ruler.getY(), (float) x, (float) ruler.getY() + 8.0f);
                g.setColour (playStartMark);
                g.fillPath (mark);
            }
        }

        // Bar numbers stand above the lanes, before the clip region is set, so a
        // bar starting left of the lanes still shows its number.
        g.setColour (juce::Colour (0xd9ffffff));
        forEachVisibleBar (area, view, [&] (int bar, int bx) {
            // With more than 8 bars in view, only the even bars are numbered, so their labels do
            // not crowd each other.
            if (view.visibleBars > 8 && bar % 2 != 0)
                return;

            // Labels sit 18 pixels above the lanes and start 4 pixels right of their bar's line.
            const juce::Rectangle<int> label (bx + 4, area.getY() - 18, 50, 16);
            if (g.clipRegionIntersects (label))
                g.drawText (juce::String (bar), label, juce::Justification::topLeft, true);
        });

        // Restores the clip region when paint returns, after the reduceClipRegion below.
        juce::Graphics::ScopedSaveState savedState (g);
        g.reduceClipRegion (area);

        // Draws numTracks + 1 lines, counting both edges; the top and bottom edges are brighter,
        // and every line moves up by laneScroll.
        for (int j = 0; j <= scene.numTracks; ++j)
        {
            const auto isEdge = j == 0 || j == scene.numTracks;
            g.setColour (juce::Colour (isEdge ? 0x40ffffffu : 0x1fffffffu));
            horizontalLine (g, area.getY() + geo::laneHeight * j - view.laneScroll, area.getX(), area.getRight());
        }

        forEachVisibleBar (area, view, [&] (int bar, int bx) {
            g.setColour (juce::Colour (0x59ffffff));
            // Each visible bar gets a 2-pixel line, and each of its inner quarters a faint line; a
            // quarter line outside the lanes is skipped.
            g.fillRect (bx, area.getY(), 2, area.getHeight());

            g.setColour (Palette::faintLine);
            for (int k = 1; k < Arrangement::quartersPerBar; ++k)
            {
                const auto kx = area.getX() + geo::quarterToX (bar * Arrangement::quartersPerBar + k, view);
                if (area.getX() <= kx && kx <= area.getRight())
                    verticalLine (g, kx, area.getY(), area.getBottom());
            }
        });

        for (const auto& b : scene.selectedClipBounds)
        {
            g.setColour (juce::Colour (0x80ffff00));
            // The frame's thickness is selectionFrameThickness, which
            // ArrangementView::changedAreas also uses, so that it repaints only this band when a
            // frame changes.
            g.drawRect (selectionFrame (b).toFloat(), static_cast<float> (selectionFrameThickness));
        }

        if (scene.rubberBand.has_value())
        {
            g.setColour (juce::Colour (0x26ffffff));
            g.fillRect (*scene.rubberBand);
            g.setColour (juce::Colour (0xccffffff));
            g.drawRect (scene.rubberBand->toFloat(), 1.0f);
        }

        // A negative hoverTrackIndex or hoverQuarter means there is no place to drop, and then no
        // preview is drawn.
        if (scene.fileDragHover && scene.hoverTrackIndex >= 0 && scene.hoverQuarter >= 0)
        {
            const auto& r = scene.hoverRect;
            g.setColour (juce::Colour (0x4cadd8e6));
            g.fillRect (r);
            g.setColour (juce::Colour (0xffadd8e6));
            g.drawRect (r.toFloat(), 2.0f);
            g.setColour (juce::Colours::white);
            // The caption is centred in the top 20 pixels of the preview.
            g.drawText (dropPreviewText (scene.hoverTrackIndex, scene.hoverQuarter),
                        juce::Rectangle<int> (r.getX(), r.getY(), r.getWidth(), 20),
                        juce::Justification::centred, true);
        }
    }
} // namespace ArrangementPainter
