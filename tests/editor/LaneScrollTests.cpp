// Lanes taller than the window allows scroll up and down, the track headers
// with them; every lane can be reached, seen and edited.

#include "support/EditorTestAccess.h"

#include <gtest/gtest.h>

using Access = CarvolinEditorTestAccess;
using namespace TestHelpers;

namespace
{
    /** An editor that may grow no taller than 700 pixels (as on a screen
        with that much room below it), given 16 tracks.
    */
    struct ShortScreen
    {
        ShortScreen()
        {
            editor().setResizeLimits (800, 400, 2000, 700);
            for (int i = 0; i < 12; ++i)
                click (Access::addTrackButton (editor()));
        }

        CarvolinEditor& editor() { return *fixture.editor; }

        juce::ScrollBar& laneScrollBar()
        {
            for (auto* bar : FindComponents::all<juce::ScrollBar> (lanes (editor())))
                if (bar->isVertical())
                    return *bar;
            ADD_FAILURE() << "no vertical scroll bar";
            return Access::scrollBar (editor());
        }

        int laneScroll() { return lanes (editor()).getView().laneScroll; }

        /** The wheel turned over target at (x, y) of the editor. */
        void wheel (juce::Component& target, int x, int y, float deltaY, juce::ModifierKeys mods = {})
        {
            juce::MouseWheelDetails details {};
            details.deltaY = deltaY;
            const auto local = target.getLocalPoint (&editor(), juce::Point<int> (x, y));
            target.mouseWheelMove (mouseAt (target, local.x, local.y, mods), details);
        }

        EditorFixture fixture;
    };
} // namespace

TEST (LaneScroll, TheWindowFitsTheScreenAndTheLanesScroll)
{
    ShortScreen s;
    auto& e = s.editor();
    ASSERT_EQ (Access::tracks (e).size(), 16u);
    EXPECT_EQ (e.getHeight(), 700) << "grown as far as it may";
    EXPECT_EQ (lanes (e).getArrangementArea(), juce::Rectangle<int> (210, 130, 880, 540));
    EXPECT_EQ (Access::scrollBar (e).getBounds(), juce::Rectangle<int> (210, 670, 880, 15)) << "under the lanes shown";

    auto& bar = s.laneScrollBar();
    EXPECT_TRUE (bar.isVisible());
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (1090, 130, 10, 540)) << "in the margin right of the lanes";
    EXPECT_EQ (bar.getRangeLimit(), juce::Range<double> (0.0, 800.0));

    // The bar takes them to the last lane, and no further.
    bar.setCurrentRangeStart (1000.0, juce::sendNotificationSync);
    EXPECT_EQ (s.laneScroll(), 260);

    // A window as tall as the lanes need shows them all, and no bar.
    e.setResizeLimits (800, 400, 2000, 1200);
    e.setSize (1100, 960);
    EXPECT_FALSE (bar.isVisible());
    EXPECT_EQ (s.laneScroll(), 0);
    EXPECT_EQ (lanes (e).getArrangementArea().getHeight(), 800);
}

TEST (LaneScroll, HeadersLanesAndClipsStayTogetherAtEveryPosition)
{
    ShortScreen s;
    auto& e = s.editor();
    const auto first = Access::addClip (e, 1, 0, 4);
    const auto last = Access::addClip (e, 16, 4, 8);
    const auto ninth = Access::addClip (e, 9, 20, 4);
    const std::pair<int, ClipId> clipOnLane[] { { 0, first }, { 8, ninth }, { 15, last } };

    for (const auto scrolled : { 0, 37, 137, 260 })
    {
        s.laneScrollBar().setCurrentRangeStart (scrolled, juce::sendNotificationSync);
        ASSERT_EQ (s.laneScroll(), scrolled);

        // Each header beside its lane: its caption where the lane's top is,
        // shown only where the lanes show.
        for (int i = 0; i < 16; ++i)
        {
            auto& header = *Access::tracks (e)[(size_t) i];
            const auto laneTop = 130 + 50 * i - scrolled;
            const auto inView = laneTop + 50 > 130 && laneTop < 670;
            EXPECT_EQ (header.isVisible(), inView) << "lane " << i << " at " << scrolled;
            if (! inView)
                continue;

            EXPECT_EQ (e.getLocalPoint (&header.nameLabel, juce::Point<int>()).y, laneTop) << "lane " << i << " at " << scrolled;
            EXPECT_TRUE (juce::Rectangle<int> (0, 130, 200, 540).contains (header.getBounds())) << "lane " << i << " at " << scrolled;
        }

        // The lanes' separators, painted where the headers are.
        const auto image = snapshot (e);
        for (int j = 1; j < 16; ++j)
        {
            const auto y = 130 + 50 * j - scrolled;
            if (y > 132 && y < 668)
            {
                EXPECT_NE (image.getPixelAt (500, y), image.getPixelAt (500, y + 1)) << "separator " << j << " at " << scrolled;
            }
        }

        // A clip whose lane shows is where its lane is, and a click there selects it.
        for (const auto& [lane, id] : clipOnLane)
        {
            const auto middle = 130 + 50 * lane + 25 - scrolled;
            if (middle < 140 || middle > 660)
                continue;

            EXPECT_EQ (Access::componentOf (e, id)->getY(), 50 * lane + 6 - scrolled) << "lane " << lane << " at " << scrolled;
            Pointer { lanes (e) }.click (Access::componentOf (e, id)->getBounds().getCentreX() + 210, middle);
            EXPECT_EQ (Access::selected (e), id) << "lane " << lane << " at " << scrolled;
        }
    }
}

TEST (LaneScroll, TheWheelOverTheHeadersAndShiftWheelScrollTheLanes)
{
    ShortScreen s;
    auto& e = s.editor();

    // Over a header (its instrument box, its caption) the wheel scrolls the
    // lanes, a lane a notch.
    s.wheel (Access::tracks (e)[0]->instrumentBox, 100, 160, -50.0f / 256.0f);
    EXPECT_EQ (s.laneScroll(), 50);
    s.wheel (Access::tracks (e)[2]->nameLabel, 30, 240, 50.0f / 256.0f);
    EXPECT_EQ (s.laneScroll(), 0);

    // Over the lanes the plain wheel scrolls the timeline; with Shift, the lanes.
    // (The timeline scrolls only when zoomed in.)
    for (int i = 0; i < 8; ++i)
        click (Access::zoomInButton (e));
    s.wheel (lanes (e), 500, 300, -1.0f);
    EXPECT_GT (lanes (e).getView().scrollOffset, 0);
    EXPECT_EQ (s.laneScroll(), 0);
    s.wheel (lanes (e), 500, 300, -2.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (s.laneScroll(), 260);
}

TEST (LaneScroll, AClipIsDrawnAndPastedOnTheLastTrackScrolledTo)
{
    ShortScreen s;
    auto& e = s.editor();
    s.laneScrollBar().setCurrentRangeStart (260, juce::sendNotificationSync);

    // Lane 16's middle is at 130 + 750 + 25 - 260.
    lanes (e).setTool (EditTool::Draw);
    Pointer { lanes (e) }.dragFromTo (quarterX (0) + 2, 645, quarterX (4) + 2, 645);
    ASSERT_EQ (Access::modelClips (e).size(), 1u);
    EXPECT_EQ (Access::modelClips (e)[0].track, 16);

    // A file dropped there goes there too, its preview where the pointer is.
    lanes (e).fileDragEnter ({ "/a/song.mid" }, quarterX (20), 600);
    lanes (e).fileDragMove ({ "/a/song.mid" }, quarterX (20), 600);
    EXPECT_EQ (Access::hoverTrackIndex (e), 14);
    EXPECT_EQ (Access::hoverRect (e).getY(), 130 + 50 * 14 + 6 - 260);
    lanes (e).fileDragExit ({ "/a/song.mid" });

    // Moved up by the keys out of what shows, the lanes follow it.
    Access::select (e, e.getModel().getSnapshot()->clips[0]->id);
    for (int i = 0; i < 11; ++i)
        e.keyPressed (key (juce::KeyPress::upKey));
    EXPECT_EQ (Access::modelClips (e)[0].track, 5);
    EXPECT_EQ (s.laneScroll(), 50 * 4);
}

TEST (LaneScroll, NothingChangesWhileTheLanesFit)
{
    // Off screen the window grows to fit them, as it always did; on a
    // screen with room, too.
    for (const auto tracks : { 4, 8, 16 })
    {
        EditorFixture f;
        f.processor.getModel().perform ("Tracks", [tracks] (ArrangementModel::Edit& edit) { edit.setNumTracks (tracks); });
        auto& e = *f.editor;
        EXPECT_EQ (e.getHeight(), juce::jmax (600, 50 * tracks + 160));
        EXPECT_EQ (lanes (e).getArrangementArea().getHeight(), 50 * tracks);
        for (auto* bar : FindComponents::all<juce::ScrollBar> (lanes (e)))
        {
            EXPECT_TRUE (! bar->isVertical() || ! bar->isVisible()) << tracks;
        }
    }
}
