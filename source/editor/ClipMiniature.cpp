#include "editor/ClipMiniature.h"

#include "editor/ArrangementGeometry.h"

#include <cmath>

namespace ClipMiniature
{
    namespace
    {
        /** A float position truncated toward zero as a 64-bit value; far-out
            values are held to a range no screen reaches.
        */
        juce::int64 truncated (float value) noexcept
        {
            if (! std::isfinite (value))
                return 0;

            return static_cast<juce::int64> (juce::jlimit (-1.0e15f, 1.0e15f, value));
        }
    } // namespace

    juce::Range<int> visibleSpan (juce::int64 left, juce::int64 width, int componentWidth) noexcept
    {
        constexpr juce::int64 margin = ArrangementGeometry::cutMargin;
        const auto start = juce::jlimit<juce::int64> (-margin, componentWidth + margin, left);
        const auto end = juce::jlimit<juce::int64> (-margin, componentWidth + margin, left + width);
        return { static_cast<int> (start), static_cast<int> (juce::jmax (start, end)) };
    }

    std::vector<juce::Rectangle<int>> noteRectangles (const std::vector<ClipNote>& notes, const Layout& layout)
    {
        const auto iw = juce::jmax<juce::int64> (0, layout.fullWidth - 8);
        const auto ih = juce::jmax (0, layout.height - 12);

        // A clip without a positive length (only from a hand-edited saved state)
        // has no scale to draw its notes by.
        if (notes.empty() || iw == 0 || ih == 0 || layout.lengthQ <= 0)
            return {};

        juce::int64 lo = 127;
        juce::int64 hi = 0;
        for (const auto& note : notes)
        {
            lo = juce::jmin (lo, juce::int64 { note.pitch });
            hi = juce::jmax (hi, juce::int64 { note.pitch });
        }

        const auto span = juce::jmax<juce::int64> (1, hi - lo + 1);
        const auto clipTicks = static_cast<float> (juce::int64 { layout.lengthQ } * Arrangement::ticksPerQuarter);
        const auto innerWidth = static_cast<float> (iw);
        const auto rowHeight = static_cast<int> (juce::jmax<juce::int64> (2, ih / span));

        std::vector<juce::Rectangle<int>> rectangles;
        rectangles.reserve (notes.size());
        for (const auto& note : notes)
        {
            const auto x = 4 + truncated (static_cast<float> (note.startTick) / clipTicks * innerWidth);
            const auto w = juce::jmax<juce::int64> (2, truncated (static_cast<float> (note.lengthTicks) / clipTicks * innerWidth));
            const auto shown = visibleSpan (x - layout.hiddenLeft, w, layout.width);
            if (shown.isEmpty())
                continue;

            const auto rowPosition = static_cast<float> (note.pitch - lo) / static_cast<float> (span);
            const auto y = 6 + static_cast<int> (juce::jlimit<juce::int64> (-1000000, 1000000, truncated ((1.0f - rowPosition) * static_cast<float> (ih))));
            rectangles.push_back ({ shown.getStart(), y, shown.getLength(), rowHeight });
        }
        return rectangles;
    }

    void paintAfresh (juce::Graphics& g, const std::vector<ClipNote>& notes, const Layout& layout)
    {
        // Only the notes in the area being painted.
        g.setColour (noteColour);
        for (const auto& row : noteRectangles (notes, layout))
            if (g.clipRegionIntersects (row))
                g.fillRect (row);
    }

    //==============================================================================
    Saturation saturation()
    {
        // Every value a channel can have, in both kinds of image a window's
        // pixels come in, filled with the note colour until none changes:
        // then every pixel is one and the same.
        static const auto found = [] {
            Saturation result { 0, {} };
            for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            {
                juce::Image row (format, 256, 1, false, juce::SoftwareImageType());
                for (int v = 0; v < 256; ++v)
                    row.setPixelAt (v, 0, juce::Colour ((juce::uint8) v, (juce::uint8) (255 - v), (juce::uint8) v, (juce::uint8) 255));

                for (int fills = 0; fills <= 64; ++fills)
                {
                    const auto before = row.createCopy();
                    {
                        juce::Graphics g (row);
                        g.setColour (noteColour);
                        g.fillRect (0, 0, 256, 1);
                    }

                    bool changed = false;
                    for (int v = 0; v < 256 && ! changed; ++v)
                        changed = row.getPixelAt (v, 0) != before.getPixelAt (v, 0);

                    if (! changed)
                    {
                        result.fills = juce::jmax (result.fills, fills);
                        if (format == juce::Image::ARGB)
                            result.pixel = *reinterpret_cast<const juce::PixelARGB*> (juce::Image::BitmapData (row, juce::Image::BitmapData::readOnly).getPixelPointer (0, 0));
                        break;
                    }
                }
            }
            return result;
        }();
        return found;
    }

    bool Kept::canKeepAt (float scale) noexcept
    {
        return scale >= 1.0f && scale <= 4.0f && std::abs (scale - std::round (scale)) < 1.0e-4f;
    }

    std::unique_ptr<Kept> Kept::make (const ClipPtr& clip, const Layout& layout, float deviceScale)
    {
        auto kept = std::make_unique<Kept>();
        kept->clip = clip;
        kept->layout = layout;
        kept->scale = juce::roundToInt (deviceScale);

        // How many notes cover each pixel, up to saturation's fills: at the
        // component's own size, the notes' rectangles being whole pixels of it.
        const auto width = layout.width, height = layout.height;
        // (Named, not bound: lambdas below use them, which C++17 allows only so.)
        const auto found = saturation();
        const auto saturated = found.fills;
        const auto saturatedPixel = found.pixel;
        if (clip == nullptr || width <= 0 || height <= 0 || saturated <= 0 || saturated > 255)
            return kept;

        std::vector<juce::uint8> count ((size_t) width * (size_t) height, 0);
        juce::Rectangle<int> covered;
        for (const auto& row : noteRectangles (clip->data.notes, layout))
        {
            const auto r = row.getIntersection ({ width, height });
            if (r.isEmpty())
                continue;

            covered = covered.isEmpty() ? r : covered.getUnion (r);
            for (int y = r.getY(); y < r.getBottom(); ++y)
            {
                auto* c = count.data() + (size_t) y * (size_t) width;
                for (int x = r.getX(); x < r.getRight(); ++x)
                    c[x] = (juce::uint8) juce::jmin (saturated, c[x] + 1);
            }
        }

        // One level a fill: the first where notes cover a pixel (with the
        // pixel of saturation where as many as that or more do), the k-th
        // where at least k but fewer than that many do. A level of a few runs
        // of pixels is filled as they are; any other is an image at the
        // screen's resolution, over the least rectangle that holds it.
        const auto colour = noteColour.getPixelARGB();
        const auto s = kept->scale;
        for (int level = 1; level < saturated && ! covered.isEmpty(); ++level)
        {
            const auto inLevel = [&] (int c) { return c >= level && (level == 1 || c < saturated); };

            juce::Rectangle<int> area;
            juce::RectangleList<int> runs;
            for (int y = covered.getY(); y < covered.getBottom(); ++y)
            {
                const auto* c = count.data() + (size_t) y * (size_t) width;
                for (int x = covered.getX(); x < covered.getRight(); ++x)
                {
                    if (! inLevel (c[x]))
                        continue;

                    auto end = x + 1;
                    while (end < covered.getRight() && inLevel (c[end]))
                        ++end;

                    const juce::Rectangle<int> run (x, y, end - x, 1);
                    area = area.isEmpty() ? run : area.getUnion (run);
                    if (level > 1 && runs.getNumRectangles() <= maxRuns)
                        runs.addWithoutMerging (run);
                    x = end;
                }
            }

            if (area.isEmpty())
                break;

            if (level > 1 && runs.getNumRectangles() <= maxRuns)
            {
                kept->runs.push_back (std::move (runs));
                covered = area;
                continue;
            }

            juce::Image image (juce::Image::ARGB, area.getWidth() * s, area.getHeight() * s, true, juce::SoftwareImageType());
            {
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < image.getHeight(); ++y)
                {
                    const auto* c = count.data() + (size_t) (y / s + area.getY()) * (size_t) width + (size_t) area.getX();
                    auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
                    for (int x = 0; x < image.getWidth(); ++x)
                    {
                        const auto n = c[x / s];
                        if (level == 1 && n >= saturated)
                            line[x] = saturatedPixel;
                        else if (inLevel (n))
                            line[x] = colour;
                    }
                }
            }

            kept->levels.push_back ({ std::move (image), area.getPosition() * s });
            covered = area;
        }

        return kept;
    }

    bool Kept::isFor (const ClipPtr& other, const Layout& otherLayout, float deviceScale) const noexcept
    {
        return clip == other && layout == otherLayout && canKeepAt (deviceScale) && scale == juce::roundToInt (deviceScale);
    }

    void Kept::paint (juce::Graphics& g) const
    {
        // Each image lands on whole pixels of the screen: copied, never
        // resampled. Past the first, a level fills its pixels once more with
        // the same colour, so the levels may come in any order after it.
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        for (const auto& level : levels)
        {
            if (scale == 1)
                g.drawImageAt (level.image, level.position.x, level.position.y);
            else
                g.drawImageTransformed (level.image, juce::AffineTransform::translation ((float) level.position.x, (float) level.position.y).scaled (1.0f / (float) scale));
        }

        g.setColour (noteColour);
        for (const auto& level : runs)
            for (const auto& run : level)
                g.fillRect (run);
    }

    size_t Kept::bytes() const noexcept
    {
        size_t total = 0;
        for (const auto& level : levels)
            total += (size_t) level.image.getWidth() * (size_t) level.image.getHeight() * 4;
        return total;
    }
} // namespace ClipMiniature
