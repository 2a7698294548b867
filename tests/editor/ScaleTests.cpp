// The editor at the scales hosts and screens ask for (a host's content scale,
// LV2's ui:scaleFactor, a desktop at 150 or 200 %): laid out, painted and hit
// where it is at 1, at the screen's own resolution.

#include "support/EditorTestAccess.h"

#include <gtest/gtest.h>

using Access = CarvolinEditorTestAccess;
using namespace TestHelpers;

namespace
{
    constexpr float scales[] { 1.25f, 1.5f, 2.0f };

    /** A host's window holding the editor, as JUCE's wrappers hold it: the
        host asks for a scale, and the window takes the editor's scaled size.
    */
    struct ScaledHost
    {
        explicit ScaledHost (float scale)
        {
            addClips();
            window.setVisible (true);
            window.addAndMakeVisible (*fixture.editor);
            fixture.editor->setScaleFactor (scale);
            window.setSize (window.getLocalArea (fixture.editor.get(), fixture.editor->getLocalBounds()).getWidth(),
                            window.getLocalArea (fixture.editor.get(), fixture.editor->getLocalBounds()).getHeight());
            pumpMessages();
        }

        void addClips()
        {
            auto& e = *fixture.editor;
            std::vector<ClipNote> notes;
            for (int i = 0; i < 24; ++i)
                notes.push_back ({ 76 + (i * 5) % 28, i * 640, 480 + (i % 3) * 240, 60 + i });
            clips = { Access::addClip (e, 1, 0, 8, notes), Access::addClip (e, 2, 12, 4, { { 60, 0, 960, 100 } }), Access::addClip (e, 3, 20, 12, notes) };
            pumpMessages();
        }

        CarvolinEditor& editor() { return *fixture.editor; }

        /** A click where the screen shows logical point p of the editor, routed
            to the component under it as JUCE routes a pointer.
        */
        void clickAt (juce::Point<float> p, float scale, juce::ModifierKeys mods = {})
        {
            const auto at = p * scale;
            auto* target = window.getComponentAt (at.roundToInt());
            ASSERT_NE (target, nullptr);
            const auto local = target->getLocalPoint (&window, at);
            const auto now = juce::Time::getCurrentTime();
            const auto event = [&] (juce::ModifierKeys m) {
                return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, m, juce::MouseInputSource::defaultPressure,
                                         juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                         juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, target, target, now, local,
                                         now, 1, false);
            };
            target->mouseDown (event (mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
            target->mouseUp (event (mods));
        }

        EditorFixture fixture;
        juce::Component window;
        std::vector<ClipId> clips;
    };

    /** Points of the 1x image with one colour all around them (no edge, no
        text, no anti-aliasing): those the scaled image must show alike.
    */
    std::vector<juce::Point<int>> flatPoints (const juce::Image& image, int step)
    {
        std::vector<juce::Point<int>> points;
        for (int y = 3; y < image.getHeight() - 3; y += step)
            for (int x = 3; x < image.getWidth() - 3; x += step)
            {
                const auto centre = image.getPixelAt (x, y);
                bool flat = true;
                for (int dy = -2; dy <= 2 && flat; ++dy)
                    for (int dx = -2; dx <= 2 && flat; ++dx)
                        flat = near (image.getPixelAt (x + dx, y + dy), centre, 1);
                if (flat)
                    points.push_back ({ x, y });
            }
        return points;
    }

    /** Compares the scaled image with the 1x one at its flat points: the
        number that differ, and the first of them.
    */
    std::pair<int, juce::String> differences (const juce::Image& one, const juce::Image& scaled, float scale)
    {
        int count = 0;
        juce::String first;
        for (const auto p : flatPoints (one, 5))
        {
            const auto at = ((p.toFloat() + juce::Point<float> (0.5f, 0.5f)) * scale).toInt();
            if (! near (scaled.getPixelAt (at.x, at.y), one.getPixelAt (p.x, p.y), 4))
            {
                if (count++ == 0)
                    first = p.toString() + ": " + one.getPixelAt (p.x, p.y).toDisplayString (true) + " at 1, "
                        + scaled.getPixelAt (at.x, at.y).toDisplayString (true) + " scaled";
            }
        }
        return { count, first };
    }
} // namespace

//==============================================================================
TEST (Scale, TheHostsWindowIsTheEditorsSizeTimesTheScale)
{
    for (const auto scale : scales)
    {
        ScaledHost host (scale);
        EXPECT_EQ (host.editor().getWidth(), 1100) << "the editor's own units stay " << scale;
        EXPECT_EQ (host.window.getWidth(), juce::roundToInt (1100 * scale)) << scale;
        EXPECT_EQ (host.window.getHeight(), juce::roundToInt (600 * scale)) << scale;
    }
}

TEST (Scale, TheEditorAndTheRollPaintAsAtOneOnlyFiner)
{
    ScaledHost atOne (1.0f);
    const auto arrangementAtOne = atOne.window.createComponentSnapshot (atOne.window.getLocalBounds(), true, 1.0f);
    atOne.editor().openPianoRoll (atOne.clips[0]);
    pumpMessages();
    const auto rollAtOne = atOne.window.createComponentSnapshot (atOne.window.getLocalBounds(), true, 1.0f);
    ASSERT_GT (flatPoints (arrangementAtOne, 5).size(), 5000u);

    for (const auto scale : scales)
    {
        ScaledHost host (scale);
        const auto arrangement = host.window.createComponentSnapshot (host.window.getLocalBounds(), true, 1.0f);
        const auto [arrangementDiffers, firstInArrangement] = differences (arrangementAtOne, arrangement, scale);
        EXPECT_EQ (arrangementDiffers, 0) << "the arrangement at " << scale << ", first " << firstInArrangement;

        host.editor().openPianoRoll (host.clips[0]);
        pumpMessages();
        const auto roll = host.window.createComponentSnapshot (host.window.getLocalBounds(), true, 1.0f);
        const auto [rollDiffers, firstInRoll] = differences (rollAtOne, roll, scale);
        EXPECT_EQ (rollDiffers, 0) << "the piano roll at " << scale << ", first " << firstInRoll;
    }
}

TEST (Scale, AClickAtAScaledPointHitsWhatItHitsAtOne)
{
    for (const auto scale : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        ScaledHost host (scale);
        auto& e = host.editor();

        // Each clip, where the lanes show it.
        for (const auto id : host.clips)
        {
            const auto* clip = Access::componentOf (e, id);
            ASSERT_NE (clip, nullptr);
            const auto centre = (clip->getBounds() + lanes (e).getArrangementArea().getPosition() + lanes (e).getPosition()).getCentre().toFloat();
            host.clickAt (centre, scale);
            EXPECT_EQ (Access::selected (e), id) << "clip " << id << " at " << scale;
        }

        // Each note of the first clip, in its piano roll.
        e.openPianoRoll (host.clips[0]);
        pumpMessages();
        auto& roll = *e.getPianoRoll();
        roll.setTool (NoteTool::Select);
        int clicked = 0;
        for (const auto& note : roll.getNotes())
        {
            // Notes in view, clear of the scroll bars along the grid's edges.
            const auto box = roll.getGeometry().noteBounds (note);
            if (! roll.getGeometry().gridArea.withTrimmedRight (20).withTrimmedBottom (20).toFloat().contains (box.getCentre()))
                continue;

            host.clickAt (box.getCentre() + roll.getPosition().toFloat(), scale);
            EXPECT_TRUE (roll.getSelection().contains (note.id) && roll.getSelection().size() == 1) << "note " << note.pitch << " at " << scale;
            ++clicked;
        }
        EXPECT_GE (clicked, 10) << scale;
    }
}
