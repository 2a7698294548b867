/*
 * Paints the piano roll from a Scene. paint fills the background and header, then calls
 * paintKeyboard, paintGrid, paintNotes and paintVelocityLane in that order, so each layer covers
 * the ones before it. NoteShapes keeps one rasterised image per combination of note size, colours,
 * outline, scale and 32nd-of-a-pixel offset. Its paint copies one such image, paintTogether blends
 * many of them into a single layer that is drawn once, and paintAfresh strokes the shapes
 * directly. The kept images are all dropped at once when adding one more would pass the pixel
 * budget.
 */
#include "pianoroll/PianoRollPainter.h"

#include "model/IntRange.h"
#include "model/Scales.h"
#include "pianoroll/NoteEditing.h"
#include "ui/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace PianoRollPainter
{
    namespace
    {
        // One radius serves both the fill and the stroke, so the outline follows the body's
        // corners exactly.
        constexpr float noteCornerSize = 3.0f;

        /** Where a note goes, split into whole pixels and 32nds of a pixel. */
        std::pair<int, int> splitPosition (float position, int steps) noexcept
        {
            // The whole part is floored, not truncated, so a negative position splits the same
            // way: -0.5 with 32 steps gives whole -1 and part 16.
            auto whole = static_cast<int> (std::floor (position));
            auto part = juce::roundToInt ((position - static_cast<float> (whole)) * static_cast<float> (steps));
            // Rounding can reach a full step. For example, 10.99 gives round(0.99 * 32) = 32,
            // which is carried into whole 11 with part 0, so part always stays in 0..steps-1.
            if (part == steps)
            {
                ++whole;
                part = 0;
            }
            return { whole, part };
        }

        // Uses the scene's kept images when it has a NoteShapes, and otherwise strokes the note
        // directly.
        void paintNote (juce::Graphics& g, const Scene& scene, juce::Rectangle<float> bounds, juce::Colour body, juce::Colour outline, float thickness)
        {
            if (scene.noteShapes != nullptr)
                scene.noteShapes->paint (g, bounds, body, outline, thickness);
            else
                NoteShapes::paintAfresh (g, bounds, body, outline, thickness);
        }
    } // namespace

    void NoteShapes::paintAfresh (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour body, juce::Colour outline, float outlineThickness)
    {
        // JUCE's software renderer rasterises a path into a table as tall as
        // the whole clip region: inside a clip region cut to the note, a note
        // costs what its own size costs.
        const auto shown = bounds.expanded (outlineThickness + 1.0f).getIntersection (g.getClipBounds().toFloat());
        // The expansion by the thickness plus one pixel covers the half of the stroke outside the
        // bounds and its antialiasing. A note wholly outside the clip costs nothing.
        if (shown.isEmpty())
            return;

        // Restores the clip and colour on return, so the caller's state is left untouched.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shown.getSmallestIntegerContainer());

        g.setColour (body);
        // The body is filled first and then stroked, so the centred outline overlaps the body's
        // edge.
        g.fillRoundedRectangle (bounds, noteCornerSize);
        g.setColour (outline);
        g.drawRoundedRectangle (bounds, noteCornerSize, outlineThickness);
    }

    // Bounds are measured in window units, before scaling. Both the scale range and the size
    // limits must hold for a note to be kept.
    bool NoteShapes::canKeep (juce::Rectangle<float> bounds, float scale) noexcept
    {
        return scale >= minKeptScale && scale <= maxKeptScale && bounds.getWidth() <= largestKeptWidth && bounds.getHeight() <= largestKeptHeight;
    }

    size_t NoteShapes::KeyHash::operator() (const Key& key) const noexcept
    {
        // Reads the float's bit pattern through memcpy, so equal floats with equal bits hash alike
        // without aliasing casts.
        const auto bits = [] (float f) {
            juce::uint32 b;
            std::memcpy (&b, &f, sizeof (b));
            return (size_t) b;
        };

        const auto [width, height, thickness, body, outline, subX, subY, scale] = key;
        // Each field is folded in as a whole word, with an xor followed by a multiply, so the
        // order of the fields changes the hash.
        size_t hash = 14695981039346656037ull;
        for (const auto part : { bits (width), bits (height), bits (thickness), (size_t) body, (size_t) outline, (size_t) subX, (size_t) subY, bits (scale) })
            hash = (hash ^ part) * 1099511628211ull;
        return hash;
    }

    // Returns a reference into the map and writes topLeft, the device pixel where the image's
    // top-left corner goes. Map nodes survive a rehash but not the clear below, so a caller must
    // be done with one reference before calling kept again.
    const NoteShapes::Kept& NoteShapes::kept (const Note& note, float scale, juce::Point<int>& topLeft)
    {
        // Kept images are made at one image pixel per pixel of the screen,
        // whatever scale the window is shown at, so that notes stay as sharp
        // as the lines of the grid.
        const auto unscaled = std::abs (scale - 1.0f) <= 1.0e-4f;
        // Device pixels: a note at x 50.125 at scale 2 sits at 100.25.
        const auto device = unscaled ? note.bounds : note.bounds * scale;
        // Continuing that example, x becomes 100 and subX becomes 8 (0.25 * 32).
        const auto [x, subX] = splitPosition (device.getX(), subPixelSteps);
        const auto [y, subY] = splitPosition (device.getY(), subPixelSteps);

        // Room around the note for half its outline, which is centred on its edge.
        const auto margin = juce::jmax (1, static_cast<int> (std::ceil (note.outlineThickness * scale / 2.0f)));
        topLeft = { x - margin, y - margin };

        // Sizes are in window units and the position appears only as sub-pixel steps, so identical
        // notes at any whole-pixel place share one image.
        const Key key { note.bounds.getWidth(), note.bounds.getHeight(), note.outlineThickness, note.body.getARGB(), note.outline.getARGB(), subX, subY, scale };
        auto found = images.find (key);
        if (found != images.end())
            return found->second;

        // The extra pixel takes a sub-pixel offset of up to 31/32 that pushes the right edge over.
        // A note 40 wide at scale 1 with margin 1 gets an image 43 wide.
        const auto width = static_cast<int> (std::ceil (device.getWidth())) + 2 * margin + 1;
        const auto height = static_cast<int> (std::ceil (device.getHeight())) + 2 * margin + 1;
        // Once the budget would be passed, every kept image goes at once and the count restarts,
        // which invalidates every reference handed out before.
        if (keptPixels + juce::int64 { width } * height > maxKeptPixels)
        {
            images.clear();
            keptPixels = 0;
        }

        // Cleared to transparent, so the pixels around the rounded shape blend as nothing.
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        {
            // The note at its place within the image's pixel, at the screen's scale.
            juce::Graphics ig (image);
            const auto step = 1.0f / static_cast<float> (subPixelSteps);
            // The note starts at the margin plus subX/32 of a pixel, which reproduces its fraction
            // within the screen's pixel.
            const auto left = static_cast<float> (margin) + static_cast<float> (subX) * step;
            const auto top = static_cast<float> (margin) + static_cast<float> (subY) * step;
            if (unscaled)
            {
                paintAfresh (ig, { left, top, note.bounds.getWidth(), note.bounds.getHeight() }, note.body, note.outline, note.outlineThickness);
            }
            else
            {
                // The transform scales first and then shifts by left and top in image pixels, so
                // the note's origin-based bounds land at the same sub-pixel place as in the
                // unscaled case.
                ig.addTransform (juce::AffineTransform::scale (scale).translated (left, top));
                paintAfresh (ig, { note.bounds.getWidth(), note.bounds.getHeight() }, note.body, note.outline, note.outlineThickness);
            }
        }
        // Counted only after the image is made, so the size checked above is the size recorded.
        keptPixels += juce::int64 { width } * height;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        // The raw pixel pointer and stride are stored so that paintTogether can read the rows
        // without locking the image again.
        return images.emplace (key, Kept { image, pixels.data, pixels.lineStride }).first->second;
    }

    void NoteShapes::paint (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour body, juce::Colour outline, float outlineThickness)
    {
        // The physical scale of the context, for example 2 on a doubled display, decides both the
        // cache key and the size of the image.
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // A note wholly outside the clip is sent to paintAfresh, which returns at once, so no
        // image is made for a note that is never seen.
        if (! canKeep (bounds, scale) || ! g.getClipBounds().toFloat().intersects (bounds.expanded (outlineThickness + 1.0f)))
        {
            paintAfresh (g, bounds, body, outline, outlineThickness);
            return;
        }

        juce::Point<int> topLeft;
        const auto& image = kept ({ bounds, body, outline, outlineThickness }, scale, topLeft).image;

        // An image is drawn with the opacity of the current colour.
        g.setOpacity (1.0f);
        // At scale 1, topLeft is already in window pixels, so the image is copied straight in.
        if (std::abs (scale - 1.0f) <= 1.0e-4f)
        {
            g.drawImageAt (image, topLeft.x, topLeft.y);
            return;
        }

        // Scaled back to the window's units, the image lands on whole pixels
        // of the screen: copied, never resampled.
        const juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // Pixel p of the image maps to (p + topLeft) / scale, in window units. Since topLeft is a
        // whole device pixel, each image pixel meets one screen pixel.
        g.drawImageTransformed (image, juce::AffineTransform::translation (static_cast<float> (topLeft.x), static_cast<float> (topLeft.y)).scaled (1.0f / scale));
    }

    bool NoteShapes::paintTogether (juce::Graphics& g, const std::vector<Note>& notes, juce::Rectangle<int> area)
    {
        // Only at a whole-numbered scale does the layer lie on whole pixels
        // of the screen, and only notes small enough are kept.
        const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
        // For example, physical 2.0 gives 2 and is accepted, while 1.5 rounds to 2, is off by 0.5
        // and is refused.
        const auto scale = juce::roundToInt (physical);
        // Clipping first keeps the layer no larger than what is actually repainted.
        area = area.getIntersection (g.getClipBounds());
        // A refusal happens before anything is drawn, so the caller can paint each note itself
        // instead.
        if (scale < 1 || std::abs (physical - (float) scale) > 1.0e-4f || area.isEmpty()
            || ! std::all_of (notes.begin(), notes.end(), [physical] (const Note& n) { return canKeep (n.bounds, physical); }))
            return false;

        // The layer: transparent, as large as the area on the screen.
        const auto width = area.getWidth() * scale, height = area.getHeight() * scale;
        // The layer only ever grows. Only its top-left width by height is used, and it is made
        // uninitialised because each call clears that part.
        if (layer.getWidth() < width || layer.getHeight() < height)
            layer = juce::Image (juce::Image::ARGB, juce::jmax (width, layer.getWidth()), juce::jmax (height, layer.getHeight()), false, juce::SoftwareImageType());

        // The area's top-left in device pixels, which is subtracted from each note's topLeft to
        // place the note in the layer.
        const auto origin = area.getPosition() * scale;
        {
            const juce::Image::BitmapData pixels (layer, 0, 0, width, height, juce::Image::BitmapData::readWrite);
            for (int row = 0; row < height; ++row)
                std::memset (pixels.getLinePointer (row), 0, (size_t) width * sizeof (juce::PixelARGB));

            // Each note's image over those before it, blended as JUCE blends an image.
            for (const auto& note : notes)
            {
                juce::Point<int> topLeft;
                // The reference is used only within this iteration, before the next kept call can
                // clear the map.
                const auto& image = kept (note, physical, topLeft);
                const auto at = topLeft - origin;
                // The image's rectangle within the layer, cut to the layer's used part. A note
                // hanging over the area's edge is partly copied.
                const auto shown = juce::Rectangle<int> (at.x, at.y, image.image.getWidth(), image.image.getHeight()).getIntersection ({ width, height });
                if (shown.isEmpty())
                    continue;

                for (int row = shown.getY(); row < shown.getBottom(); ++row)
                {
                    // Starts at the image row and column matching the first shown layer pixel.
                    const auto* from = reinterpret_cast<const juce::PixelARGB*> (image.pixels + (row - at.y) * image.lineStride) + (shown.getX() - at.x);
                    auto* to = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (row)) + shown.getX();
                    for (int column = 0; column < shown.getWidth(); ++column)
                        if (from[column].getAlpha() != 0)
                            to[column].blend (from[column]);
                }
            }
        }

        const juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // The clip stops stale pixels outside width by height, left from a larger earlier call,
        // from being drawn.
        g.reduceClipRegion (area);
        // The same mapping as in paint: layer pixels go to (p + origin) / scale, on whole screen
        // pixels.
        g.drawImageTransformed (layer, juce::AffineTransform::translation ((float) origin.x, (float) origin.y).scaled (1.0f / (float) scale));
        return true;
    }

    juce::Rectangle<int> velocityNumberArea (juce::Rectangle<float> bar, juce::Rectangle<int> lane) noexcept
    {
        // The box is 40 by 14, 8 pixels right of the bar's left edge and 2 below the lane's top.
        return { IntRange::pixels (bar.getX()) + 8, lane.getY() + 2, 40, 14 };
    }

    juce::String title (int startQ, int lengthQ)
    {
        // Bars come from integer division by 4. Start 10 with length 6 gives "Bar 2 to 4 (Length:
        // 1 bars, 6 quarters)". The sum is taken in 64 bits, so it cannot overflow.
        return "Piano Roll - Clip: Bar " + juce::String (startQ / 4) + " to " + juce::String ((juce::int64 { startQ } + lengthQ) / 4)
            + " (Length: " + juce::String (lengthQ / 4) + " bars, " + juce::String (lengthQ) + " quarters)";
    }

    juce::String pitchName (int pitch)
    {
        // The octave is floored, not truncated. Pitch 60 gives octave 4. Pitch -1 gives index 11
        // and octave 0 - 1 - 1 = -2. Pitch -12 gives index 0 and octave -2, with no correction
        // because it is a multiple of 12.
        return juce::String (Scales::rootNames[(size_t) (((pitch % 12) + 12) % 12)]) + juce::String (pitch / 12 - 1 - (pitch < 0 && pitch % 12 != 0 ? 1 : 0));
    }

    bool isBlackKey (int pitch) noexcept
    {
        // Normalised so that negative pitches also map into 0..11.
        switch (((pitch % 12) + 12) % 12)
        {
            case 1:
            case 3:
            case 6:
            case 8:
            case 10: return true;
            default: return false;
        }
    }

    void paintKeyboard (juce::Graphics& g, const Scene& scene)
    {
        const auto rowHeight = scene.geometry.rowHeight();
        const auto top = static_cast<float> (scene.keyboardArea.getY());
        const auto bottom = static_cast<float> (scene.keyboardArea.getY() + scene.keyboardArea.getHeight());

        for (int row = 0; row < PianoRollGeometry::numRows; ++row)
        {
            // Row 0 is the highest pitch, and rows go down from there.
            const auto pitch = PianoRollGeometry::highestPitch - row;
            const auto y = top + static_cast<float> (row) * rowHeight - scene.geometry.verticalScroll;

            // Skips rows above or below the keyboard area, or outside the clip. The one-pixel
            // expansion keeps the key's border strokes.
            if (top > y + rowHeight || y > bottom || ! g.clipRegionIntersects (juce::Rectangle<float> (static_cast<float> (scene.keyboardArea.getX()), y, static_cast<float> (scene.keyboardArea.getWidth()), rowHeight).getSmallestIntegerContainer().expanded (1)))
                continue;

            const juce::Rectangle<float> key (static_cast<float> (scene.keyboardArea.getX()), y, static_cast<float> (scene.keyboardArea.getWidth()), rowHeight);
            g.setColour (isBlackKey (pitch) ? juce::Colours::black : juce::Colours::white);
            g.fillRect (key);

            // With a scale, keys off it are darker and the root's are marked.
            if (! Scales::contains (scene.scale, scene.scaleRoot, pitch))
            {
                g.setColour (juce::Colour (0x8c000000));
                g.fillRect (key);
            }
            else if (Scales::isValid (scene.scale, scene.scaleRoot) && ((pitch - scene.scaleRoot) % 12 + 12) % 12 == 0)
            {
                g.setColour (Palette::toolOn);
                // The root's mark is a 6-pixel strip at the key's right edge.
                g.fillRect (key.withLeft (key.getRight() - 6.0f));
            }

            g.setColour (juce::Colour (0xff808080));
            g.drawRect (key, 1.0f);

            if (pitch % 12 == 0)
            {
                g.setColour (juce::Colours::black);
                // With noteNames, pitch 60 reads C4; without them, it reads C3.
                g.drawText ("C" + juce::String (pitch / 12 - (scene.noteNames ? 1 : 2)),
                            juce::Rectangle<int> (scene.keyboardArea.getX() + 5, IntRange::pixels (y) + 2, 30, IntRange::pixels (rowHeight) - 4),
                            juce::Justification::centredLeft, true);
            }
        }
    }

    void paintGrid (juce::Graphics& g, const Scene& scene)
    {
        const auto& geometry = scene.geometry;
        const auto& grid = geometry.gridArea;
        const auto gridTop = static_cast<float> (grid.getY());
        const auto gridBottom = static_cast<float> (grid.getBottom());
        const auto gridLeft = static_cast<float> (grid.getX());
        const auto gridRight = static_cast<float> (grid.getRight());

        g.setColour (Palette::lanes);
        // The lane colour fills the whole grid first, so the scale bands and lines below sit on
        // top of it.
        g.fillRect (grid);

        // With a scale, rows off it are darker and the root's lighter.
        if (Scales::isValid (scene.scale, scene.scaleRoot))
        {
            for (int row = 0; row < PianoRollGeometry::numRows; ++row)
            {
                const auto pitch = PianoRollGeometry::highestPitch - row;
                const auto inScale = Scales::contains (scene.scale, scene.scaleRoot, pitch);
                const auto isRoot = inScale && ((pitch - scene.scaleRoot) % 12 + 12) % 12 == 0;
                // Only rows off the scale and rows of the root are shaded; the other rows of the
                // scale keep the lane colour.
                if (inScale && ! isRoot)
                    continue;

                const auto y = gridTop + static_cast<float> (row) * geometry.rowHeight() - geometry.verticalScroll;
                // Cut to the grid, so a scrolled band never reaches the header or the keyboard.
                const auto band = juce::Rectangle<float> (gridLeft, y, gridRight - gridLeft, geometry.rowHeight()).getIntersection (grid.toFloat());
                if (band.isEmpty())
                    continue;

                g.setColour (isRoot ? juce::Colour (0x1a20b2aa) : juce::Colour (0x40000000));
                g.fillRect (band);
            }
        }

        // There are numRows + 1 lines, the last one being the bottom edge. It has no pitch, so isC
        // guards against it.
        for (int i = 0; i <= PianoRollGeometry::numRows; ++i)
        {
            const auto y = gridTop + static_cast<float> (i) * geometry.rowHeight() - geometry.verticalScroll;
            if (y < gridTop || y > gridBottom)
                continue;

            const auto isC = i < PianoRollGeometry::numRows && (PianoRollGeometry::highestPitch - i) % 12 == 0;
            g.setColour (isC ? juce::Colour (0x4cffffff) : Palette::faintLine);
            g.fillRect (grid.getX(), IntRange::pixels (y), grid.getWidth(), 1);
        }

        // Only the quarters across the grid are visited, and where a long clip
        // puts several lines on one pixel column, one is drawn: the loops take
        // at most a step per pixel.
        const auto lengthQ = juce::int64 { geometry.scaleLengthQ() };
        // Rounded up: 10 quarters make 3 bars, so the last partial bar still gets its line.
        const auto bars = (lengthQ + 3) / 4;
        const auto quarters = geometry.quartersAcross (gridLeft, gridRight);
        const auto stepAtLeastAPixel = [&] (juce::int64 stride) {
            const auto pixels = static_cast<double> (geometry.scaledWidth()) * static_cast<double> (stride) / static_cast<double> (lengthQ);
            // Pixels per stride are scaledWidth * stride / lengthQ. With width 1000 and 8000
            // quarters, a stride of 1 gives 0.125 pixels and widens to 8, and a stride of 4 gives
            // 0.5 and widens to 8.
            return pixels >= 1.0 ? stride : stride * static_cast<juce::int64> (std::ceil (1.0 / juce::jmax (1.0e-12, pixels)));
        };
        auto lastColumn = std::numeric_limits<int>::min();

        // In the example above, barStep is 8 / 4 = 2, so every second bar line is drawn.
        const auto barStep = stepAtLeastAPixel (4) / 4;
        // The bound includes one bar beyond the visible quarters, capped at the clip's bar count,
        // so the closing bar line is drawn as well.
        for (auto j = quarters.getStart() / 4; j <= juce::jmin (bars, quarters.getEnd() / 4 + 1); j += barStep)
        {
            const auto x = geometry.quarterToX (4 * j);
            // lastColumn skips a line whose pixel column was already drawn.
            if (x < gridLeft || x > gridRight || IntRange::pixels (x) == lastColumn)
                continue;

            lastColumn = IntRange::pixels (x);
            g.setColour (juce::Colour (0x66ffffff));
            g.fillRect (lastColumn, grid.getY(), 1, grid.getHeight());
            const juce::Rectangle<int> label (lastColumn + 2, grid.getY() - 15, 60, 12);
            if (g.clipRegionIntersects (label))
            {
                g.setFont (10.0f);
                g.setColour (juce::Colour (0x99ffffff));
                // Bars are numbered from the clip's start in the song. With clipStartQ 8, bar j 0
                // is labelled 3.
                g.drawText ("Misura " + juce::String (juce::int64 { scene.clipStartQ } / 4 + 1 + j), label, juce::Justification::centredLeft, true);
            }
        }

        g.setColour (juce::Colour (0x26ffffff));
        lastColumn = std::numeric_limits<int>::min();
        const auto beatStep = stepAtLeastAPixel (1);
        for (auto q = quarters.getStart(); q < quarters.getEnd(); q += beatStep)
        {
            // Multiples of 4 were already drawn as bar lines.
            if (q % 4 == 0)
                continue;

            const auto x = geometry.quarterToX (q);
            if (gridLeft <= x && x <= gridRight && IntRange::pixels (x) != lastColumn)
            {
                lastColumn = IntRange::pixels (x);
                g.fillRect (lastColumn, grid.getY(), 1, grid.getHeight());
            }
        }
    }

    void paintNotes (juce::Graphics& g, const Scene& scene)
    {
        const auto& geometry = scene.geometry;
        const auto& grid = geometry.gridArea;
        const auto rowHeight = geometry.rowHeight();
        const auto asked = g.getClipBounds().toFloat();

        // Ghosts first, behind the clip's own notes: plain, faint rectangles
        // on whole pixels, filled in two lists (one per colour).
        if (scene.ghosts != nullptr)
        {
            const auto visible = grid.getIntersection (g.getClipBounds());
            juce::RectangleList<int> ofOtherTracks, ofSameTrack;
            for (const auto& ghost : *scene.ghosts)
            {
                if (! PianoRollGeometry::isDrawablePitch (ghost.pitch))
                    continue;

                // Kept within the visible grid before it becomes whole pixels.
                const auto left = juce::jlimit ((float) visible.getX() - 2.0f, (float) visible.getRight() + 2.0f, geometry.tickToX (ghost.start));
                // The width is at least 2 pixels, so a very short ghost still shows.
                const auto right = juce::jlimit (left + 2.0f, (float) visible.getRight() + 4.0f, left + geometry.ticksToWidth (ghost.length));
                const auto top = geometry.rowTop (ghost.pitch) + 2.0f;
                // Inset by 2 pixels at the top and bottom of the row, then cut to the visible
                // grid.
                const auto bounds = juce::Rectangle<float>::leftTopRightBottom (left, top, right, top + rowHeight - 4.0f).toNearestInt().getIntersection (visible);
                if (! bounds.isEmpty())
                    (ghost.sameTrack ? ofSameTrack : ofOtherTracks).addWithoutMerging (bounds);
            }

            // Other tracks are filled first, so ghosts of the clip's own track lie over them.
            g.setColour (ghostOfOtherTrack);
            g.fillRectList (ofOtherTracks);
            g.setColour (ghostOfSameTrack);
            g.fillRectList (ofSameTrack);
        }

        // The notes in view, in order.
        std::vector<NoteShapes::Note> shown;
        for (const auto& note : scene.notes)
        {
            if (! PianoRollGeometry::isDrawablePitch (note.pitch))
                continue;

            const auto bounds = geometry.noteBounds (note);
            const auto rowTop = geometry.rowTop (note.pitch);

            // Culls a note whose row lies outside the grid vertically, whose span lies outside it
            // horizontally, or which lies outside the repainted region, allowing 2 pixels for the
            // outline.
            if (static_cast<float> (grid.getY()) > rowTop + rowHeight || rowTop > static_cast<float> (grid.getBottom())
                || static_cast<float> (grid.getX()) > bounds.getRight() || bounds.getX() > static_cast<float> (grid.getRight())
                || ! asked.intersects (bounds.expanded (2.0f)))
                continue;

            const auto selected = scene.selection.contains (note.id);
            // Selected notes are purple while being moved and yellow otherwise.
            const auto body = selected ? juce::Colour (scene.moving ? 0xcc800080u : 0xccffff00u) : Palette::note;
            shown.push_back ({ bounds, body, juce::Colour (0x80ffffff), 1.0f });
        }

        // Many notes go through one layer the size of the grid; few are
        // each drawn from their images.
        if (! (scene.noteShapes != nullptr && shown.size() >= NoteShapes::togetherFrom
               && scene.noteShapes->paintTogether (g, shown, grid.expanded (4))))
            for (const auto& note : shown)
                paintNote (g, scene, note.bounds, note.body, note.outline, note.outlineThickness);

        if (scene.drawingNote != nullptr && PianoRollGeometry::isDrawablePitch (scene.drawingNote->pitch))
        {
            // The note being drawn comes last, over the clip's notes, with a thicker outline.
            paintNote (g, scene, geometry.noteBounds (*scene.drawingNote), juce::Colour (0x9900ff00), juce::Colour (0xb2ffffff), 1.5f);
        }

        if (scene.rubberBand.has_value())
        {
            const auto band = scene.rubberBand->toFloat();
            g.setColour (juce::Colour (0x33ffffff));
            // The rubber band is drawn after all notes, so it stays visible over them.
            g.fillRect (band);
            g.setColour (juce::Colour (0xccffffff));
            g.drawRect (band, 1.0f);
        }
    }

    void paintVelocityLane (juce::Graphics& g, const Scene& scene)
    {
        if (! scene.velocityLane.has_value())
            return;

        const auto lane = *scene.velocityLane;
        const auto& geometry = scene.geometry;

        g.setColour (Palette::darkBand);
        // The band starts at x 0, so it also covers the strip beside the keyboard where its label
        // sits.
        g.fillRect (0, lane.getY(), lane.getRight(), lane.getHeight());
        g.setColour (juce::Colour (0x40ffffff));
        g.fillRect (0, lane.getY(), lane.getRight(), 1);
        g.setColour (juce::Colour (0x99ffffff));
        g.setFont (11.0f);
        g.drawText ("Velocity", juce::Rectangle<int> (4, lane.getY() + 4, lane.getX() - 6, 14), juce::Justification::centredLeft, true);

        juce::Graphics::ScopedSaveState saved (g);
        // The saved state restores the clip on every return. An empty lane clip ends the paint
        // here.
        if (! g.reduceClipRegion (lane))
            return;

        const auto asked = g.getClipBounds();
        const auto left = static_cast<float> (asked.getX()), right = static_cast<float> (asked.getRight());
        for (const auto& note : scene.notes)
        {
            const auto x = geometry.tickToX (note.startTick);
            // Culls bars by the visible columns, allowing the bar's width to the right of its
            // start.
            if (x + NoteEditing::barWidth < left || x > right)
                continue;

            g.setColour (scene.selection.contains (note.id) ? juce::Colour (0xccffff00) : Palette::clipOutline);
            g.fillRect (NoteEditing::velocityBar (x, note.velocity, lane));
        }

        if (scene.velocityNote != nullptr)
        {
            const auto bar = NoteEditing::velocityBar (geometry.tickToX (scene.velocityNote->startTick), scene.velocityNote->velocity, lane);
            g.setColour (Palette::text);
            g.setFont (12.0f);
            // Written after all bars, so the dragged note's number sits over them, within the
            // lane's clip.
            g.drawText (juce::String (scene.velocityNote->velocity), velocityNumberArea (bar, lane), juce::Justification::centredLeft, false);
        }
    }

    void paint (juce::Graphics& g, const Scene& scene)
    {
        // Clears the whole component first, because every later step paints only parts of it.
        g.fillAll (juce::Colour (0xff2a2a2a));
        g.setColour (Palette::darkBand);
        g.fillRect (0, 0, scene.width, headerHeight);

        const juce::Rectangle<int> titleArea (10, 10, 500, 30);
        // The title is drawn only when the repaint touches its fixed box.
        if (g.clipRegionIntersects (titleArea))
        {
            g.setColour (Palette::text);
            g.drawText (scene.title, titleArea, juce::Justification::centredLeft, true);
        }

        if (scene.pointedPitch.isNotEmpty() && g.clipRegionIntersects (pointedPitchArea))
        {
            g.setColour (Palette::text);
            g.setFont (11.0f);
            g.drawText (scene.pointedPitch, pointedPitchArea, juce::Justification::centredLeft, true);
        }

        // This order makes the grid cover nothing of the keyboard, while notes, ghosts and the
        // rubber band lie over the grid.
        paintKeyboard (g, scene);
        paintGrid (g, scene);
        paintNotes (g, scene);
        paintVelocityLane (g, scene);
    }
} // namespace PianoRollPainter
