/*
 * Checks that ClipMiniature::Kept paints exactly the pixels of ClipMiniature::paintAfresh. For
 * each case it makes random notes, then paints the same background twice, once with each path, at
 * scales 1 and 2, into ARGB and RGB images. It then compares the two images row by row, byte for
 * byte. Any row that differs fails the test, and the message names the case.
 */
#include "editor/ClipMiniature.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <random>

// A miniature kept as images paints the very pixels its notes painted one
// by one would, over any background, in both kinds of image, at 1 and 2.
TEST (ClipMiniature, KeptPaintsThePixelsOfEachNotePainted)
{
    // A fixed seed makes the notes the same on every run.
    std::mt19937 random (3);
    struct Case
    {
        int notes, width, height, lengthQ;
    };
    // The cases run from a single note to 1900 notes crowded into 27 pixels. They include a clip
    // only 8 pixels wide and a 16-quarter clip at 300 by 50.
    const Case cases[] { { 1, 60, 38, 4 }, { 12, 112, 38, 4 }, { 200, 27, 38, 4 }, { 1900, 27, 38, 4 }, { 400, 300, 50, 16 }, { 50, 8, 38, 4 } };

    for (const auto& c : cases)
    {
        ClipData data { 1, 0, c.lengthQ, {} };
        // The pitch is 40 to 87, the start anywhere in lengthQ * 960, the length 60 to 2059, and
        // the velocity a fixed 100.
        for (int n = 0; n < c.notes; ++n)
            data.notes.push_back ({ 40 + (int) (random() % 48), (int) (random() % (unsigned) (c.lengthQ * 960)), 60 + (int) (random() % 2000), 100 });
        const auto clip = std::make_shared<const Clip> (Clip { 1, data });
        const ClipMiniature::Layout layout { c.width, 0, c.width, c.height, c.lengthQ };

        for (const auto scale : { 1, 2 })
        {
            for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            {
                // A background of every value, and lines across it, under the clip's translucent body.
                const auto paint = [&] (bool kept) {
                    // The image is cleared, and the transform below lets all drawing use the
                    // component's own units.
                    juce::Image image (format, c.width * scale, c.height * scale, true, juce::SoftwareImageType());
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    for (int x = 0; x < c.width; ++x)
                    {
                        // The uint8 casts wrap, so the column colours cycle across wide cases.
                        g.setColour (juce::Colour ((juce::uint8) (x * 37), (juce::uint8) (x * 11), (juce::uint8) (255 - x * 5)));
                        g.fillRect (x, 0, 1, c.height);
                    }
                    g.setColour (juce::Colour (0x59ffffff));
                    g.fillRect (c.width / 3, 0, 2, c.height);
                    g.setColour (Palette::clipBody);
                    g.fillRoundedRectangle (juce::Rectangle<int> (c.width, c.height).toFloat(), 3.0f);

                    if (kept)
                        ClipMiniature::Kept::make (clip, layout, (float) scale)->paint (g);
                    else
                        ClipMiniature::paintAfresh (g, data.notes, layout);
                    return image;
                };

                const auto afresh = paint (false);
                const auto kept = paint (true);
                const juce::Image::BitmapData a (afresh, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData b (kept, juce::Image::BitmapData::readOnly);
                int differ = 0;
                for (int y = 0; y < afresh.getHeight(); ++y)
                    differ += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (afresh.getWidth() * a.pixelStride)) != 0 ? 1 : 0;
                EXPECT_EQ (differ, 0) << c.notes << " notes, " << c.width << " wide, at " << scale << (format == juce::Image::RGB ? ", RGB" : ", ARGB");
            }
        }
    }
}
