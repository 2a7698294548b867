/*
 * Maps quarter notes, lanes and pixels both ways for the arrangement's lanes. Each horizontal
 * position is quarter times area width divided once by the quarters in view, in 64 bits, then
 * shifted by the scroll offset and held to the range of int. Clip extents keep x and width in 64
 * bits. componentBounds cuts them down before they become component bounds. The scroll helpers
 * keep a zoom anchored under the pointer and give the scroll bar a range that ends where the lanes
 * draw the last quarter.
 */
#include "editor/ArrangementGeometry.h"

#include "model/Arrangement.h"
#include "model/IntRange.h"

namespace ArrangementGeometry
{
    namespace
    {
        juce::int64 quartersInView (const View& view) noexcept
        {
            // Never below 1, so every division by it is defined even when visibleBars is 0 or
            // negative; with four quarters per bar, 32 bars give 128.
            return juce::jmax<juce::int64> (1, juce::int64 { Arrangement::quartersPerBar } * view.visibleBars);
        }
    } // namespace

    int areaWidthFor (int editorWidth) noexcept
    {
        // A 20-pixel right margin comes off first, then the header column; an editor 1000 wide
        // gives 980 - 200 = 780, and a narrow one gives 0.
        return juce::jmax (0, juce::jmax (0, editorWidth - 20) - headerColumnWidth);
    }

    juce::Rectangle<int> arrangementArea (int editorWidth, int numTracks) noexcept
    {
        return { originX, originY, areaWidthFor (editorWidth), laneHeight * numTracks };
    }

    juce::Rectangle<int> lanesInView (int editorWidth, int editorHeight, int numTracks) noexcept
    {
        // Below the lanes: the timeline's scroll bar and a margin.
        constexpr int belowLanes = 30;
        const auto all = arrangementArea (editorWidth, numTracks);
        // The lanes get at least one lane of height, or all of them if there are fewer pixels than
        // that; e.g. 10 tracks (500 px) in an editor 400 high show max(50, 400 - 130 - 30) = 240
        // pixels.
        const auto room = juce::jmax (juce::jmin (laneHeight, all.getHeight()), editorHeight - originY - belowLanes);
        return all.withHeight (juce::jmin (all.getHeight(), room));
    }

    int maxLaneScroll (int numTracks, int lanesShown) noexcept
    {
        return juce::jmax (0, laneHeight * numTracks - lanesShown);
    }

    namespace
    {
        // Exact for every int quarter: |q * W| stays below 2^31 * 2^31.
        juce::int64 unscrolledX64 (juce::int64 q, const View& view) noexcept
        {
            // Truncates: at width 780 and 128 quarters, quarter 1 is at 6 and quarter 2 at 12,
            // each computed from q, not by adding steps.
            return (q * view.areaWidth) / quartersInView (view);
        }
    } // namespace

    int quarterToUnscrolledX (juce::int64 q, const View& view) noexcept
    {
        return IntRange::saturate (unscrolledX64 (q, view));
    }

    int quarterToX (juce::int64 q, const View& view) noexcept
    {
        return IntRange::saturate (juce::int64 { quarterToUnscrolledX (q, view) } - view.scrollOffset);
    }

    int xToQuarter (int editorX, const View& view) noexcept
    {
        if (view.areaWidth <= 0)
            return 0;

        const auto x = juce::int64 { editorX } - originX + view.scrollOffset;
        // Division truncates toward zero, so points just left of the lanes also give quarter 0.
        return IntRange::saturate ((x * quartersInView (view)) / view.areaWidth);
    }

    int spanWidth (juce::int64 q, juce::int64 length, const View& view) noexcept
    {
        return IntRange::saturate (juce::int64 { quarterToUnscrolledX (q + length, view) } - quarterToUnscrolledX (q, view));
    }

    int laneAtY (int editorY, int laneScroll) noexcept
    {
        // Truncation toward zero puts up to 49 pixels above the first lane in lane 0 as well;
        // callers check the lanes' bounds first.
        return (editorY - originY + laneScroll) / laneHeight;
    }

    int laneForTrack (int track, int numTracks) noexcept
    {
        if (track < 1)
            return 0;

        // With no tracks, jmin gives -1 and jmax brings it back to 0.
        return juce::jmax (0, juce::jmin (track, numTracks) - 1);
    }

    bool ClipExtent::contains (juce::Point<int> p) const noexcept
    {
        // Half-open on right and bottom, so adjacent clips never both claim a boundary pixel.
        return x <= p.x && p.x < getRight() && y <= p.y && p.y < y + height;
    }

    juce::Point<int> ClipExtent::getTopLeft() const noexcept
    {
        return { IntRange::saturate (x), y };
    }

    ClipExtent clipExtent (int track, int startQ, int lengthQ, int numTracks, const View& view) noexcept
    {
        // Computed unscrolled in 64 bits so a clip far off the timeline is not clamped before the
        // scroll is subtracted.
        const auto left = unscrolledX64 (startQ, view);
        const auto right = unscrolledX64 (juce::int64 { startQ } + lengthQ, view);
        return { left - view.scrollOffset,
                 laneHeight * laneForTrack (track, numTracks) + clipTopInset - view.laneScroll,
                 juce::jmax<juce::int64> (1, right - left),
                 clipHeight };
    }

    juce::Rectangle<int> componentBounds (const ClipExtent& extent, int areaWidth) noexcept
    {
        auto left = extent.x;
        auto right = extent.getRight();

        if (left < -maxComponentReach || right > juce::int64 { areaWidth } + maxComponentReach)
        {
            // Only the part near the lanes is shown; a clip wholly out of view
            // keeps a pixel just outside them.
            left = juce::jlimit<juce::int64> (-cutMargin - 1, juce::int64 { areaWidth } + cutMargin, left);
            // Width stays at least 1; e.g. x -5,000,000, width 10,000,000, areaWidth 780 becomes
            // left -17, right 797.
            right = juce::jlimit<juce::int64> (left + 1, juce::int64 { areaWidth } + cutMargin + 1, right);
        }

        return { static_cast<int> (left), extent.y, static_cast<int> (right - left), extent.height };
    }

    juce::Rectangle<int> clipBounds (int track, int startQ, int lengthQ, int numTracks, const View& view) noexcept
    {
        return componentBounds (clipExtent (track, startQ, lengthQ, numTracks, view), view.areaWidth);
    }

    int scrollKeepingQuarterAt (int localX, const View& view, int newVisibleBars) noexcept
    {
        if (view.areaWidth <= 0)
            return view.scrollOffset;

        // The point of the timeline at localX, in quarters times the old
        // quarters in view; the same point at the new zoom, minus localX.
        const auto point = juce::int64 { localX } + view.scrollOffset;
        const auto newQuarters = juce::int64 { Arrangement::quartersPerBar } * juce::jmax (1, newVisibleBars);
        const auto oldQuarters = quartersInView (view);
        // Adds half the divisor to round to nearest: localX 100, scroll 0, 128 quarters zooming to
        // 64 gives (100 × 128 + 32) / 64 = 200, so the new scroll is 100.
        const auto newX = (point * oldQuarters + newQuarters / 2) / newQuarters;
        return IntRange::saturate (newX - localX);
    }

    int scrollPixelsPerQuarter (int areaWidth, int editorWidth, int visibleBars) noexcept
    {
        // Before the lanes have a width, the editor width less 230 stands in, taken as at least
        // 100 pixels, and the result is at least 4 pixels per quarter.
        const auto w = areaWidth > 0 ? areaWidth : editorWidth - 230;
        return juce::jmax (4, juce::jmax (100, w) / juce::jmax (1, Arrangement::quartersPerBar * visibleBars));
    }

    int scrollTotal (int areaWidth, int editorWidth, int visibleBars) noexcept
    {
        // The end of the last quarter as the lanes draw it, so that the whole
        // timeline can be scrolled into view at every zoom and width.
        if (areaWidth > 0)
            return quarterToUnscrolledX (Arrangement::timelineQuarters, { areaWidth, visibleBars, 0 });

        return scrollPixelsPerQuarter (areaWidth, editorWidth, visibleBars) * Arrangement::timelineQuarters;
    }
} // namespace ArrangementGeometry
