#include "editor/ScoreComponent.h"

#include "ui/Palette.h"

using ClipMiniature::visibleSpan;

ScoreComponent::ScoreComponent()
{
    // The view finds the clip under the pointer itself.
    setInterceptsMouseClicks (false, false);
}

ScoreComponent::~ScoreComponent() = default;

void ScoreComponent::show (ClipPtr newClip, int newLengthQ, const ArrangementGeometry::ClipExtent& newExtent, int areaWidth)
{
    // What it shows changed: painted again; where it is: JUCE repaints both places.
    if (newClip != clip || newLengthQ != lengthQ || newExtent.width != extent.width)
        repaint();

    clip = std::move (newClip);
    lengthQ = newLengthQ;
    extent = newExtent;
    setBounds (ArrangementGeometry::componentBounds (extent, areaWidth));
}

void ScoreComponent::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    // The clip's whole width, and how much of it lies left of this component.
    const auto whole = getExtent();
    const auto fullWidth = whole.width;
    const auto hiddenLeft = getX() - whole.x;

    const auto body = visibleSpan (-hiddenLeft, fullWidth, width);
    const auto bodyRect = juce::Rectangle<int> (body.getStart(), 0, body.getLength(), height).toFloat();

    g.setColour (Palette::clipBody);
    g.fillRoundedRectangle (bodyRect, 3.0f);
    g.setColour (Palette::clipOutline);
    g.drawRoundedRectangle (bodyRect, 3.0f, 1.5f);

    static const std::vector<ClipNote> none;
    const auto& notes = clip != nullptr ? clip->data.notes : none;

    if (notes.empty())
    {
        g.setColour (juce::Colour (0x99ffffff));
        const auto w = juce::jmax<juce::int64> (6, juce::jmax<juce::int64> (0, fullWidth - 12) / 3);
        const auto bar = visibleSpan (6 - hiddenLeft, w, width);
        for (int y = 4; y <= 28; y += 8)
            g.fillRect (bar.getStart(), y, bar.getLength(), 4);
        return;
    }

    // The notes: from the miniature kept for the clip as it stands, this
    // size and the screen's scale, when they lie on whole pixels; else each
    // painted afresh.
    const ClipMiniature::Layout layout { fullWidth, hiddenLeft, width, height, lengthQ };
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! ClipMiniature::Kept::canKeepAt (scale))
    {
        ClipMiniature::paintAfresh (g, notes, layout);
        return;
    }

    if (miniature == nullptr || ! miniature->isFor (clip, layout, scale))
        miniature = ClipMiniature::Kept::make (clip, layout, scale);

    miniature->paint (g);
}

void ScoreComponent::forgetMiniature() noexcept
{
    miniature.reset();
}
