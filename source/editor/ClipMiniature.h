#pragma once

#include "model/ArrangementSnapshot.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

//==============================================================================
/** A clip's miniature: a rectangle per note, filled in a translucent white
    over the clip's body, a row of the clip's pitch range per pitch.

    Painting each note costs what the notes cost, which at a million notes is
    most of what painting the arrangement costs. So a clip's miniature is
    kept as it would paint, for the clip as it stands, the component's size
    and the screen's scale: how many notes cover each pixel, as a few images
    that paint the pixels painting each note would (see Kept).
*/
namespace ClipMiniature
{
    /** Where the clip's notes go: the clip's whole width and how much of it
        lies left of its component, the component's size, the clip's length.
    */
    struct Layout
    {
        juce::int64 fullWidth = 0, hiddenLeft = 0;
        int width = 0, height = 0, lengthQ = 0;

        bool operator== (const Layout& other) const noexcept
        {
            return fullWidth == other.fullWidth && hiddenLeft == other.hiddenLeft && width == other.width && height == other.height
                && lengthQ == other.lengthQ;
        }
    };

    /** The part of [left, left + width) that can show in a component width
        pixels wide (with a margin, so that cut ends never show), as ints.
    */
    juce::Range<int> visibleSpan (juce::int64 left, juce::int64 width, int componentWidth) noexcept;

    /** The colour the notes are filled with. */
    inline const juce::Colour noteColour { 0xb2ffffff };

    /** Each note's rectangle in the component's coordinates, in the notes'
        order (empty when the layout has no room for notes).
    */
    std::vector<juce::Rectangle<int>> noteRectangles (const std::vector<ClipNote>& notes, const Layout& layout);

    /** Fills each note's rectangle that the area being painted meets. */
    void paintAfresh (juce::Graphics& g, const std::vector<ClipNote>& notes, const Layout& layout);

    /** A miniature kept as images, for one clip, layout and scale.

        A pixel covered by n notes is filled n times with a translucent
        colour; filled often enough (saturation), any pixel is a near white
        and stays so. So the first image holds the note colour where fewer
        than that many fills cover a pixel and that white where more do; the
        k-th holds the colour where at least k but fewer than that many do. Laid
        over the clip's body one after the other, they blend each pixel as
        often as the notes would have: the very same pixels, at a cost that
        does not grow with the notes. A level of few pixels is kept as the
        runs of them, filled as the notes would be. Only at a whole-numbered
        scale do the notes lie on whole pixels of the screen; elsewhere isFor
        is false.
    */
    class Kept
    {
    public:
        static std::unique_ptr<Kept> make (const ClipPtr& clip, const Layout& layout, float scale);

        /** True when this is the miniature of the clip, layout and scale. */
        bool isFor (const ClipPtr& clip, const Layout& layout, float scale) const noexcept;

        void paint (juce::Graphics& g) const;

        /** Bytes its images take. */
        size_t bytes() const noexcept;

        /** True for a scale whose pixels the notes' rectangles cover whole. */
        static bool canKeepAt (float scale) noexcept;

    private:
        struct Level
        {
            juce::Image image;
            juce::Point<int> position; // in pixels of the screen, from the component's origin
        };

        // A level of more runs of pixels than this is an image.
        static constexpr int maxRuns = 32;

        ClipPtr clip;
        Layout layout;
        int scale = 1;
        std::vector<Level> levels;
        std::vector<juce::RectangleList<int>> runs; // in the component's pixels
    };

    /** How many fills of the note colour turn any pixel into one and the same
        for good, and that pixel (opaque), as JUCE's renderer blends them:
        worked out once, on its pixels.
    */
    struct Saturation
    {
        int fills;
        juce::PixelARGB pixel;
    };
    Saturation saturation();
} // namespace ClipMiniature
