#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

//==============================================================================
/** Keeps what an opaque component and its children paint, so that painting
    it again costs a copy: only the areas repainted since are painted again.

    Unlike JUCE's own buffering (setBufferedToImage), the pixels stay exactly
    those painting the component would give: the image is opaque, made at the
    screen's resolution and copied onto whole pixels of the screen. That holds
    only at a whole-numbered scale; at any other the component is painted as
    if nothing were kept.
*/
class ExactCachedImage final : public juce::CachedComponentImage
{
public:
    explicit ExactCachedImage (juce::Component& c) noexcept : owner (c) {}

    void paint (juce::Graphics& g) override
    {
        const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto scale = juce::roundToInt (physical);
        if (scale < 1 || scale > 4 || std::abs (physical - (float) scale) > 1.0e-4f || ! owner.isOpaque())
        {
            releaseResources();
            owner.paintEntireComponent (g, false);
            return;
        }

        const auto bounds = owner.getLocalBounds();
        if (image.isNull() || image.getWidth() != bounds.getWidth() * scale || image.getHeight() != bounds.getHeight() * scale)
        {
            image = juce::Image (juce::Image::RGB, juce::jmax (1, bounds.getWidth() * scale), juce::jmax (1, bounds.getHeight() * scale), false,
                                 juce::SoftwareImageType());
            valid.clear();
        }

        if (! valid.containsRectangle (bounds))
        {
            juce::Graphics ig (image);
            auto& context = ig.getInternalContext();
            context.addTransform (juce::AffineTransform::scale ((float) scale));
            for (const auto& area : valid)
                context.excludeClipRectangle (area);

            owner.paintEntireComponent (ig, true);
            valid = bounds;
        }

        const juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);
        if (scale == 1)
        {
            g.drawImageAt (image, 0, 0);
        }
        else
        {
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / (float) scale));
        }
    }

    bool invalidateAll() override
    {
        valid.clear();
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        valid.subtract (area);
        return true;
    }

    void releaseResources() override
    {
        image = {};
        valid.clear();
    }

private:
    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> valid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExactCachedImage)
};
