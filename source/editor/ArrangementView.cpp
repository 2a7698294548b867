/*
 * Shows the arrangement as a JUCE component and turns pointer, wheel, key and file-drag input into
 * edits. Each model change comes in through arrangementChanged, which keeps one ScoreComponent per
 * clip of the snapshot in the snapshot's order, then calls resized. resized lays out the lanes,
 * scroll bars and tool bar from visibleBars, scrollOffset and laneScroll, and then calls
 * layOutClips, which places each clip where a gesture shows it or where the model has it. Mouse
 * events go to ArrangementGestures, except for right clicks, which open the commands' menu, and
 * presses on the ruler, which set or clear the loop; keys go to the commands. ArrangementPainter
 * paints the background from a Scene, and currentLook and changedAreas let a change repaint only
 * the selection frames, rubber band and drop preview that moved.
 */
#include "editor/ArrangementView.h"

#include "ui/ExactCachedImage.h"

#include "editor/ArrangementEditing.h"
#include "editor/ArrangementPainter.h"
#include "ui/EditKeys.h"
#include "ui/Palette.h"

#include <algorithm>

namespace geo = ArrangementGeometry;

namespace
{
    // The text colour is the same whether the button is on or off.
    void styleButton (juce::TextButton& button, juce::Colour background)
    {
        button.setColour (juce::TextButton::buttonColourId, background);
        button.setColour (juce::TextButton::textColourOffId, Palette::text);
        button.setColour (juce::TextButton::textColourOnId, Palette::text);
    }

    // The four tool buttons share this radio group, so only one of them shows as chosen.
    constexpr int toolRadioGroup = 1001;
} // namespace

//==============================================================================
ArrangementView::ArrangementView (ArrangementModel& m, EditingSession& session, MidiFileCommands& f, Dialogs& d)
    : model (m),
      files (f),
      dialogs (d),
      commands (m, session, selection, d, files),
      gestures (m, selection),
      toolButtons (*this, { { { "Select", EditTool::Select }, { "Draw", EditTool::Draw }, { "Drag", EditTool::Drag }, { "Resize", EditTool::Resize } } }, toolRadioGroup),
      quantize (*this)
{
    // A click on the lanes gives the view the keys (undo, delete), which
    // otherwise go to whichever button was clicked last.
    setWantsKeyboardFocus (true);

    // The view paints every pixel of its area; what it painted is kept, so
    // a paint of the window copies what did not change.
    setOpaque (true);
    setCachedComponentImage (new ExactCachedImage (*this));

    // The view finds the clip under the pointer itself, so nothing in the
    // container takes a click.
    addAndMakeVisible (clipContainer);
    clipContainer.setInterceptsMouseClicks (false, false);
    // The playhead starts hidden; showPlayhead places it, or places no position when it is off
    // screen.
    addChildComponent (playhead);

    // A click on a tool button goes through setTool, like the number keys, so the tool and the
    // buttons always agree.
    toolButtons.onChoose = [this] (EditTool chosen) { setTool (chosen); };
    toolButtons.show (tool);
    // Buttons 0 to 3 are the tools in the order they were given above: Select, Draw, Drag, Resize.
    toolButtons[0].setTooltip ("Select: click, Shift+click or drag a band around clips; drag them to move them (1)");
    toolButtons[1].setTooltip ("Draw: drag in a lane to draw a clip (2)");
    toolButtons[2].setTooltip ("Drag: pan the timeline; clips stay where they are (3)");
    toolButtons[3].setTooltip ("Resize: drag a clip's right edge (4)");
    quantize.box.setTooltip ("The step clips snap to when drawn, moved and resized");

    for (auto* control : std::initializer_list<juce::Component*> { &deleteButton, &zoomInButton, &zoomOutButton, &timelineScrollBar })
        addAndMakeVisible (control);

    deleteButton.setTooltip ("Delete the selected clips (Delete)");
    zoomInButton.setTooltip ("Zoom in (Ctrl+wheel)");
    zoomOutButton.setTooltip ("Zoom out (Ctrl+wheel)");
    styleButton (deleteButton, Palette::destructive);
    styleButton (zoomInButton, Palette::control);
    styleButton (zoomOutButton, Palette::control);
    deleteButton.onClick = [this] { commands.deleteSelection(); };
    zoomInButton.onClick = [this] { zoomTo (visibleBars - 1, 0); }; // the quarter at the lanes' left edge stays there
    zoomOutButton.onClick = [this] { zoomTo (visibleBars + 1, 0); };

    timelineScrollBar.addListener (this);
    timelineScrollBar.setAutoHide (false);

    // Right of the lanes, in the margin the window keeps there.
    addChildComponent (laneScrollBar);
    laneScrollBar.addListener (this);
    laneScrollBar.setAutoHide (false);
    // One step of the lane bar scrolls half a lane.
    laneScrollBar.setSingleStepSize (geo::laneHeight / 2);

    // Every edit made by a command first ends a gesture in progress, without committing it.
    commands.beforeChange = [this] { gestures.cancel(); };
    // The scroll bar is updated without notification, so scrollBarMoved does not run a second
    // time; resized then lays the clips out at the new offset.
    gestures.onPan = [this] (int offset) {
        scrollOffset = offset;
        timelineScrollBar.setCurrentRangeStart (scrollOffset, juce::dontSendNotification);
        resized();
        repaint();
    };
    gestures.exportForDragOut = [this] (ClipId id) {
        return MidiFileCommands::exportClipToTempFile (*model.getSnapshot(), id);
    };
    // Passing false lets the operating system copy the file but not move it.
    gestures.startDragOut = [] (const juce::String& path) {
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ path }, false, nullptr, nullptr);
    };

    // The arrangement as the model holds it, and every change of it.
    model.addListener (this);
    // Builds the clip components for the snapshot the model holds now.
    arrangementChanged();
}

ArrangementView::~ArrangementView()
{
    model.removeListener (this);
    timelineScrollBar.removeListener (this);
    laneScrollBar.removeListener (this);
}

int ArrangementView::numTracks() const
{
    // Until the first snapshot arrives, the lanes count Arrangement::initialTracks.
    return shown != nullptr ? shown->numTracks : Arrangement::initialTracks;
}

ArrangementGeometry::View ArrangementView::getView() const noexcept
{
    return { arrangementArea.getWidth(), visibleBars, scrollOffset, laneScroll };
}

ArrangementGestures::Frame ArrangementView::frame()
{
    // The snap function captures this, so a Frame must not outlive the view.
    return { getView(), arrangementArea, getWidth(), [this] (int ticks) { return quantize.snap (ticks); } };
}

std::optional<ClipData> ArrangementView::shownClip (ClipId id) const
{
    const auto* clip = shown != nullptr ? shown->findClip (id) : nullptr;
    if (clip == nullptr)
        return std::nullopt;

    // A gesture's preview wins over the model's data; an id that is not in the snapshot gives
    // nothing.
    return gestures.previewOf (*clip).value_or (clip->data);
}

void ArrangementView::setTool (EditTool newTool)
{
    tool = newTool;
    toolButtons.show (tool);
}

//==============================================================================
void ArrangementView::arrangementChanged()
{
    const ScopedRepaint repaintChanges (*this);

    const auto snapshot = model.getSnapshot();
    // Both comparisons must be made before shown is replaced: a change in the number of tracks
    // repaints everything, and a change in the loop repaints only the ruler.
    const auto tracksChanged = shown == nullptr || shown->numTracks != snapshot->numTracks;
    if (shown == nullptr || shown->loopStartQ != snapshot->loopStartQ || shown->loopEndQ != snapshot->loopEndQ)
        repaint (ArrangementGeometry::rulerArea (arrangementArea));
    shown = snapshot;

    // A component per clip, in the arrangement's order; those of clips still
    // there are kept.
    std::unordered_map<ClipId, std::unique_ptr<ScoreComponent>> previous;
    // Old components are keyed by the id of the clip they showed and moved into the map; any left
    // over at the end belong to clips that are gone.
    for (auto& clip : clips)
        previous.emplace (clip->getClip()->id, std::move (clip));
    clips.clear();
    clipsById.clear();

    // A change in the number of clips is always treated as a change of order.
    auto orderChanged = previous.size() != snapshot->clips.size();
    for (const auto& clip : snapshot->clips)
    {
        auto found = previous.find (clip->id);
        std::unique_ptr<ScoreComponent> component;
        if (found != previous.end())
        {
            component = std::move (found->second);
            previous.erase (found);
            // A reused component whose index among the container's children differs from its new
            // place sets orderChanged, which reorders the children below.
            orderChanged = orderChanged || clipContainer.getIndexOfChildComponent (component.get()) != (int) clips.size();
        }
        else
        {
            orderChanged = true;
            component = std::make_unique<ScoreComponent>();
        }

        component->show (clip, clip->data.lengthQ, ArrangementEditing::extentOf (clip->data, snapshot->numTracks, getView()), arrangementArea.getWidth());
        clipsById[clip->id] = component.get();
        clips.push_back (std::move (component));
    }

    // Components of vanished clips leave the container first and are destroyed when previous is
    // cleared.
    for (auto& [id, gone] : previous)
        clipContainer.removeChildComponent (gone.get());
    previous.clear();

    // Children paint in the order of the clips, under a clip being drawn.
    if (orderChanged)
    {
        // Removing every child and adding them back in order makes the paint order follow the
        // model's order; the clip being drawn is then brought back to the front.
        for (auto& clip : clips)
            clipContainer.removeChildComponent (clip.get());
        for (auto& clip : clips)
            clipContainer.addAndMakeVisible (*clip);
        if (drawingClip != nullptr)
            drawingClip->toFront (false);
    }

    // Ids of clips no longer in the snapshot leave the selection.
    selection.keepOnly ([&snapshot] (ClipId id) { return snapshot->findClip (id) != nullptr; });

    // Clips that moved, came or went repaint where they were and are; the
    // lanes themselves change only with the number of tracks.
    resized();
    if (tracksChanged)
        repaint();
}

//==============================================================================
void ArrangementView::resized()
{
    const auto width = getWidth();
    // The old area is kept so that onLanesShownChanged fires only when the area actually changes.
    const auto previousArea = std::exchange (arrangementArea, geo::lanesInView (width, getHeight(), numTracks()));
    clipContainer.setBounds (arrangementArea);

    // The lanes scroll up and down while the view shows only part of them.
    const auto lanesHeight = geo::laneHeight * numTracks();
    // laneScroll is clamped to the new maximum, for instance after tracks were removed or the view
    // grew taller.
    const auto previousLaneScroll = std::exchange (laneScroll, juce::jlimit (0, geo::maxLaneScroll (numTracks(), arrangementArea.getHeight()), laneScroll));
    laneScrollBar.setVisible (lanesHeight > arrangementArea.getHeight());
    // The lane bar is up to 10 pixels wide and shrinks to zero when there is no margin right of
    // the lanes.
    laneScrollBar.setBounds (arrangementArea.getRight(), arrangementArea.getY(), juce::jmax (0, juce::jmin (10, width - arrangementArea.getRight())), arrangementArea.getHeight());
    laneScrollBar.setRangeLimits (0.0, lanesHeight, juce::dontSendNotification);
    laneScrollBar.setCurrentRange (laneScroll, arrangementArea.getHeight(), juce::dontSendNotification);

    const auto areaW = arrangementArea.getWidth();
    const auto x0 = arrangementArea.getX();

    // The tool bar sits at fixed offsets from the lanes' left edge; the zoom buttons are placed
    // from the view's right edge.
    toolButtons[0].setBounds (x0 + 10, 80, 70, 30);
    toolButtons[1].setBounds (x0 + 95, 80, 70, 30);
    toolButtons[2].setBounds (x0 + 180, 80, 70, 30);
    toolButtons[3].setBounds (x0 + 265, 80, 70, 30);
    deleteButton.setBounds (x0 + 350, 80, 70, 30);
    quantize.label.setBounds (x0 + 450, 80, 25, 30);
    quantize.box.setBounds (x0 + 480, 80, 85, 30);
    zoomOutButton.setBounds (width - 350, 10, 30, 30);
    zoomInButton.setBounds (width - 310, 10, 30, 30);

    timelineScrollBar.setBounds (x0, arrangementArea.getBottom(), areaW, 15);
    const auto ppq = geo::scrollPixelsPerQuarter (areaW, width, visibleBars);
    const auto total = geo::scrollTotal (areaW, width, visibleBars);
    timelineScrollBar.setRangeLimits (0.0, total);
    // The thumb covers one lane width, or less near the end: at most total - scrollOffset.
    timelineScrollBar.setCurrentRange (scrollOffset, juce::jmin (areaW, total - scrollOffset));
    timelineScrollBar.setSingleStepSize (ppq);

    layOutClips();
    // The playhead is placed again using the new mapping from quarters to pixels.
    showPlayhead (playheadPpq);

    if ((laneScroll != previousLaneScroll || arrangementArea != previousArea) && onLanesShownChanged != nullptr)
        onLanesShownChanged();
}

void ArrangementView::layOutClips()
{
    if (shown == nullptr)
        return;

    const auto view = getView();
    const auto areaW = arrangementArea.getWidth();
    // clips and shown->clips are in the same order, as arrangementChanged builds them, so index i
    // matches in both; the loop stops at the shorter of the two.
    for (size_t i = 0; i < clips.size() && i < shown->clips.size(); ++i)
    {
        const auto& clip = shown->clips[i];
        const auto preview = gestures.previewOf (*clip);
        const auto& placed = preview.has_value() ? *preview : clip->data;
        clips[i]->show (clip, placed.lengthQ, ArrangementEditing::extentOf (placed, shown->numTracks, view), areaW);

        // What a clip out of view keeps of its notes is let go.
        if (! clipContainer.getLocalBounds().intersects (clips[i]->getBounds()))
            clips[i]->forgetMiniature();
    }

    // A clip being drawn shows over the others, until it is one of them.
    const auto drawn = gestures.drawing();
    if (! drawn.has_value())
    {
        // The drawing gesture has ended, so its component is dropped; a committed clip shows
        // through its own component.
        drawingClip.reset();
        return;
    }

    if (drawingClip == nullptr)
    {
        drawingClip = std::make_unique<ScoreComponent>();
        clipContainer.addAndMakeVisible (*drawingClip);
    }
    // A null clip shows the drawn clip's place and length without any notes.
    drawingClip->show (nullptr, drawn->lengthQ, ArrangementEditing::extentOf (*drawn, shown->numTracks, view), areaW);
}

void ArrangementView::scrollBarMoved (juce::ScrollBar* scrollBar, double newRangeStart)
{
    if (scrollBar == &laneScrollBar)
    {
        // scrollLanesTo clamps the value and notifies onLanesShownChanged.
        scrollLanesTo (static_cast<int> (newRangeStart));
        return;
    }

    if (scrollBar != &timelineScrollBar)
        return;

    scrollOffset = static_cast<int> (newRangeStart);
    resized();
    repaint();
}

void ArrangementView::zoomTo (int newVisibleBars, int anchorLocalX)
{
    // The count of bars is clamped to the geometry's limits; a zoom that changes nothing returns
    // before anything is repainted.
    newVisibleBars = juce::jlimit (geo::minVisibleBars, geo::maxVisibleBars, newVisibleBars);
    if (newVisibleBars == visibleBars)
        return;

    const auto areaW = arrangementArea.getWidth();
    // The offset is computed from the view before visibleBars changes, keeping the quarter at
    // anchorLocalX in place, and is then clamped to [0, scrollTotal - areaW].
    const auto offset = geo::scrollKeepingQuarterAt (anchorLocalX, getView(), newVisibleBars);
    visibleBars = newVisibleBars;
    setScrollOffset (juce::jlimit (0, juce::jmax (0, geo::scrollTotal (areaW, getWidth(), visibleBars) - areaW), offset));
}

void ArrangementView::scrollLanesTo (int pixels)
{
    // The value is clamped to [0, maxLaneScroll]; an unchanged result does nothing and sends no
    // notification.
    const auto limited = juce::jlimit (0, geo::maxLaneScroll (numTracks(), arrangementArea.getHeight()), pixels);
    if (limited == laneScroll)
        return;

    laneScroll = limited;
    resized();
    repaint();
    if (onLanesShownChanged != nullptr)
        onLanesShownChanged();
}

void ArrangementView::showLane (int lane)
{
    // Scrolls as little as needed: a lane above the view is scrolled to the view's top, and a lane
    // below it is scrolled to the view's bottom.
    const auto top = lane * geo::laneHeight;
    if (top < laneScroll)
        scrollLanesTo (top);
    else if (top + geo::laneHeight > laneScroll + arrangementArea.getHeight())
        scrollLanesTo (top + geo::laneHeight - arrangementArea.getHeight());
}

void ArrangementView::setScrollOffset (int newOffset)
{
    // No clamping happens here; every caller clamps the offset before passing it.
    scrollOffset = newOffset;
    resized();
    repaint();
}

//==============================================================================
void ArrangementView::showPlayhead (std::optional<double> ppq)
{
    playheadPpq = ppq;

    // The timeline's mapping, with the fraction of a quarter the position has.
    std::optional<int> x;
    if (ppq.has_value())
    {
        const auto areaW = arrangementArea.getWidth();
        // Keeps the fraction of a quarter that the position has: with areaW 800 and 32 quarters in
        // view, each quarter is 25 pixels, so ppq 10.5 at scrollOffset 100 gives 162.5, truncated
        // to 162 and then shifted by the lanes' x.
        const auto at = *ppq * areaW / (Arrangement::quartersPerBar * visibleBars) - scrollOffset;
        // A position left or right of the lanes leaves x empty.
        if (at >= 0.0 && at < areaW)
            x = arrangementArea.getX() + static_cast<int> (at);
    }

    playhead.place (x, arrangementArea.getY(), arrangementArea.getHeight());
}

//==============================================================================
ArrangementView::Look ArrangementView::currentLook() const
{
    Look look;
    // Clip bounds are local to clipContainer; adding the lanes' position turns them into view
    // coordinates, the same as paint uses.
    for (const auto id : selection.items())
        if (const auto found = clipsById.find (id); found != clipsById.end())
            look.frames.push_back (ArrangementPainter::selectionFrame (found->second->getBounds() + arrangementArea.getPosition()));

    look.band = gestures.band();
    if (fileDragHover && dropPlace.has_value())
        look.dropPreview = dropPlace->preview;
    return look;
}

void ArrangementView::repaintChangesSince (const Look& before)
{
    for (const auto& area : changedAreas (before, currentLook()))
        repaint (area);
}

std::vector<juce::Rectangle<int>> ArrangementView::changedAreas (const Look& before, const Look& after)
{
    // A frame that came or went, or moved with its clip, is painted again;
    // the frames that stay where they were are left alone.
    const auto order = [] (const juce::Rectangle<int>& a, const juce::Rectangle<int>& b) {
        // Orders rectangles by x, y, width and height, which sort and set_symmetric_difference
        // both need.
        return std::tuple (a.getX(), a.getY(), a.getWidth(), a.getHeight()) < std::tuple (b.getX(), b.getY(), b.getWidth(), b.getHeight());
    };
    auto was = before.frames;
    auto now = after.frames;
    std::sort (was.begin(), was.end(), order);
    std::sort (now.begin(), now.end(), order);
    std::vector<juce::Rectangle<int>> changedFrames, areas;
    // Keeps the frames that are in one list but not the other, counting duplicates, so a frame
    // that moved adds both its old and its new place.
    std::set_symmetric_difference (was.begin(), was.end(), now.begin(), now.end(), std::back_inserter (changedFrames), order);

    // A frame is a band around its clip: the clip inside it need not be painted again.
    for (auto frame : changedFrames)
    {
        // Each changed frame is cut into four strips as thick as the drawn band; a 104 by 44 frame
        // with a band of 2 gives two 104 by 2 strips and two 2 by 40 strips.
        constexpr int band = ArrangementPainter::selectionFrameThickness;
        areas.push_back (frame.removeFromTop (band));
        areas.push_back (frame.removeFromBottom (band));
        areas.push_back (frame.removeFromLeft (band));
        areas.push_back (frame.removeFromRight (band));
    }

    RepaintAreas::addBandChange (before.band, after.band, areas);

    // The preview is expanded by 2 pixels so that the repaint also covers its 2-pixel outline.
    if (before.dropPreview != after.dropPreview)
        for (const auto& area : { before.dropPreview, after.dropPreview })
            if (area.has_value())
                areas.push_back (area->expanded (2));

    return RepaintAreas::bounded (std::move (areas));
}

void ArrangementView::paint (juce::Graphics& g)
{
    // The area is recomputed from the current size, so paint never uses an area older than the
    // component.
    arrangementArea = geo::lanesInView (getWidth(), getHeight(), numTracks());

    ArrangementPainter::Scene scene;
    scene.editorWidth = getWidth();
    scene.editorHeight = getHeight();
    scene.numTracks = numTracks();
    scene.view = getView();
    for (const auto id : selection.items())
        if (const auto found = clipsById.find (id); found != clipsById.end())
            scene.selectedClipBounds.push_back (found->second->getBounds() + arrangementArea.getPosition());
    scene.rubberBand = gestures.band();
    // During a ruler drag the dragged loop is shown instead of the model's loop.
    std::tie (scene.loopStartQ, scene.loopEndQ) = shownLoop();
    scene.playStartQ = playStart;
    scene.fileDragHover = fileDragHover;
    if (dropPlace.has_value())
    {
        scene.hoverTrackIndex = dropPlace->lane;
        scene.hoverQuarter = dropPlace->quarter;
        scene.hoverRect = dropPlace->preview;
    }

    ArrangementPainter::paint (g, scene);
}

//==============================================================================
void ArrangementView::mouseMove (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    // The resize cursor shows only with the Resize tool over a clip's handle; resizeHandleAt
    // returns 0 when there is none.
    const auto onHandle = tool == EditTool::Resize && arrangementArea.contains (position) && shown != nullptr
        && ArrangementEditing::resizeHandleAt (*shown, position - arrangementArea.getPosition(), getView()) != 0;
    setMouseCursor (onHandle ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void ArrangementView::mouseDown (const juce::MouseEvent& event)
{
    const ScopedRepaint repaintChanges (*this);

    if (event.mods.isPopupMenu())
    {
        // The menu acts on the clip under the pointer: it is selected first,
        // unless it is selected already. Over empty lanes it acts on nothing
        // selected (pasting is still offered).
        const auto local = event.getPosition() - arrangementArea.getPosition();
        // clipAt returns 0 for empty lanes, and a right click outside the lanes counts as clip 0
        // too.
        const auto clip = arrangementArea.contains (event.getPosition()) ? ArrangementEditing::clipAt (*model.getSnapshot(), local, getView()) : 0;
        if (clip != 0 && ! selection.contains (clip))
            selection.selectOnly (clip);
        else if (clip == 0 && arrangementArea.contains (event.getPosition()))
            selection.clear();
        commands.showMenu (clip);
        return;
    }

    // The ruler: a drag sets the loop region, a click clears it (and tells where).
    if (ArrangementGeometry::rulerArea (arrangementArea).contains (event.getPosition()))
    {
        // A ruler press starts no gesture; the drag and the release decide between setting a loop
        // and clearing it.
        rulerPressBar = barAt (event.getPosition().x);
        draggedLoop.reset();
        return;
    }

    // Pasted clips go where the lanes were clicked last.
    const auto position = event.getPosition();
    if (arrangementArea.contains (position))
    {
        // The lane and quarter are clamped to the timeline and snapped to the quantize step before
        // they become the paste place.
        const auto lane = juce::jlimit (0, numTracks() - 1, geo::laneAtY (position.y, laneScroll));
        const auto q = juce::jlimit (0, Arrangement::timelineQuarters - 1, geo::xToQuarter (position.x, getView()));
        commands.setPastePlace (lane, ArrangementEditing::snapQuarters (q, [this] (int ticks) { return quantize.snap (ticks); }));
    }

    // layOutClips right after the press shows the gesture's first preview, such as a clip being
    // drawn.
    gestures.press (tool, event, frame());
    layOutClips();
}

void ArrangementView::mouseDrag (const juce::MouseEvent& event)
{
    // Once the ruler was pressed, every drag until the release edits the loop and never reaches
    // the gestures.
    if (rulerPressBar.has_value())
        return rulerDrag (event);

    const ScopedRepaint repaintChanges (*this);

    gestures.drag (event, frame());
    layOutClips();
}

void ArrangementView::mouseUp (const juce::MouseEvent& event)
{
    // Taking rulerPressBar here ends the ruler press; a release with a dragged loop sets it, and a
    // plain click clears the loop and reports the clicked quarter.
    if (const auto pressed = std::exchange (rulerPressBar, std::nullopt))
    {
        repaint (ArrangementGeometry::rulerArea (arrangementArea));
        if (const auto loop = std::exchange (draggedLoop, std::nullopt))
        {
            model.perform ("Set Loop", [&loop] (ArrangementModel::Edit& e) { e.setLoop (loop->first, loop->second); });
            return;
        }

        model.perform ("Clear Loop", [] (ArrangementModel::Edit& e) { e.setLoop (0, 0); });
        if (onRulerClicked != nullptr)
            onRulerClicked (juce::jlimit (0, Arrangement::timelineQuarters - 1, ArrangementGeometry::xToQuarter (event.getPosition().x, getView())));
        return;
    }

    const ScopedRepaint repaintChanges (*this);

    // The release commits the gesture to the model; layOutClips then drops any remaining preview.
    gestures.release();
    layOutClips();
}

int ArrangementView::barAt (int x) const
{
    // Turns the quarter under x into its bar, clamped to the timeline's bars.
    return juce::jlimit (0, Arrangement::timelineBars - 1, ArrangementGeometry::xToQuarter (x, getView()) / Arrangement::quartersPerBar);
}

void ArrangementView::rulerDrag (const juce::MouseEvent& event)
{
    // Whole bars from the one pressed to the one under the pointer, both in;
    // a drag that has not left the pressed bar by a few pixels is a click.
    if (! draggedLoop.has_value() && event.getDistanceFromDragStart() < 4)
        return;

    const auto bar = barAt (event.getPosition().x);
    const auto first = juce::jmin (*rulerPressBar, bar), last = juce::jmax (*rulerPressBar, bar);
    // The end is exclusive: pressing bar 5 and dragging to bar 2 gives first 2 and last 5, which
    // is quarters [2 × quartersPerBar, 6 × quartersPerBar).
    draggedLoop = std::pair { first * Arrangement::quartersPerBar, (last + 1) * Arrangement::quartersPerBar };
    repaint (ArrangementGeometry::rulerArea (arrangementArea));
}

std::pair<int, int> ArrangementView::shownLoop() const
{
    if (draggedLoop.has_value())
        return *draggedLoop;
    return shown != nullptr ? std::pair { shown->loopStartQ, shown->loopEndQ } : std::pair { 0, 0 };
}

void ArrangementView::showPlayStart (std::optional<int> quarter)
{
    // An unchanged position repaints nothing; otherwise only the ruler is repainted.
    if (quarter == playStart)
        return;
    playStart = quarter;
    repaint (ArrangementGeometry::rulerArea (arrangementArea));
}

void ArrangementView::mouseDoubleClick (const juce::MouseEvent&)
{
    // Opens the clip selected last, and only with the Select tool.
    if (tool == EditTool::Select && ! selection.isEmpty() && onOpenClip != nullptr)
        onOpenClip (selection.last());
}

void ArrangementView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto areaW = arrangementArea.getWidth();

    if (event.mods.isCtrlDown() || event.mods.isCommandDown())
    {
        // Ctrl+wheel zooms, keeping the quarter under the pointer under the pointer.
        const auto localX = juce::jlimit (0, areaW, event.getPosition().x - arrangementArea.getX());
        // Turning the wheel up shows fewer bars, which zooms in.
        if (wheel.deltaY > 0.0f)
            zoomTo (visibleBars - 1, localX);
        else if (wheel.deltaY < 0.0f)
            zoomTo (visibleBars + 1, localX);
        return;
    }

    // The wheel scrolls the timeline, either way it turns; over the track
    // headers, or with Shift held, it scrolls the lanes up and down when
    // they do not all show.
    const auto delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    if (laneScrollBar.isVisible() && (event.mods.isShiftDown() || event.getPosition().x < arrangementArea.getX()))
    {
        // One unit of delta is 256 pixels; a positive delta scrolls up or left.
        scrollLanesTo (laneScroll - juce::roundToInt (delta * 256.0f));
        return;
    }

    const auto maxOffset = juce::jmax (0, geo::scrollTotal (areaW, getWidth(), visibleBars) - areaW);
    setScrollOffset (juce::jlimit (0, maxOffset, scrollOffset - juce::roundToInt (delta * 256.0f)));
}

bool ArrangementView::keyPressed (const juce::KeyPress& key)
{
    const ScopedRepaint repaintChanges (*this);

    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const auto plain = ! mods.isAnyModifierKeyDown();

    // Keys that the commands handle take precedence over everything below.
    if (commands.performEditKey (key))
        return true;

    // Delete works only with the Select tool and a non-empty selection.
    if (EditKeys::isDelete (key) && tool == EditTool::Select && ! selection.isEmpty())
        commands.deleteSelection();
    else if (plain && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && ! selection.isEmpty())
        commands.moveSelection (0, code == juce::KeyPress::rightKey ? 1 : -1);
    else if (plain && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && ! selection.isEmpty())
    {
        // The lanes follow the clip moved, when it leaves what they show.
        if (commands.moveSelection (code == juce::KeyPress::downKey ? 1 : -1, 0))
            if (const auto* moved = model.getSnapshot()->findClip (selection.last()))
                showLane (geo::laneForTrack (moved->data.track, numTracks()));
    }
    else if (const auto number = EditKeys::toolNumber (key); number > 0)
        setTool (toolButtons.toolOfNumber (number));
    else
        return false;

    return true;
}

//==============================================================================
bool ArrangementView::isInterestedInFileDrag (const juce::StringArray& paths)
{
    // The view accepts a drag when at least one of its paths is a MIDI file.
    return std::any_of (paths.begin(), paths.end(), MidiFileCommands::isMidiFilePath);
}

void ArrangementView::fileDragEnter (const juce::StringArray&, int x, int y)
{
    const ScopedRepaint repaintChanges (*this);

    fileDragHover = true;
    updateDropPlace (x, y);
}

void ArrangementView::fileDragMove (const juce::StringArray&, int x, int y)
{
    const ScopedRepaint repaintChanges (*this);

    updateDropPlace (x, y);
}

void ArrangementView::fileDragExit (const juce::StringArray&)
{
    const ScopedRepaint repaintChanges (*this);

    fileDragHover = false;
    // Leaving clears the place, so a later drop finds nothing and is refused.
    dropPlace.reset();
}

void ArrangementView::updateDropPlace (int x, int y)
{
    // A point outside the lanes has no place to drop.
    if (! arrangementArea.contains (x, y))
    {
        dropPlace.reset();
        return;
    }

    const auto view = getView();
    const auto lane = juce::jlimit (0, numTracks() - 1, geo::laneAtY (y, laneScroll));
    auto q = juce::jlimit (0, Arrangement::timelineQuarters - 1, geo::xToQuarter (x, view));
    // The quarter is snapped in ticks and then divided back, truncating, so a step finer than a
    // quarter rounds down to a whole quarter.
    q = quantize.snap (q * Arrangement::ticksPerQuarter) / Arrangement::ticksPerQuarter;

    // The preview is one bar wide and one clip tall; it sits in the lane's clip row, shifted by
    // laneScroll.
    dropPlace = DropPlace { lane, q, { arrangementArea.getX() + geo::quarterToX (q, view), arrangementArea.getY() + lane * geo::laneHeight + geo::clipTopInset - laneScroll, geo::spanWidth (q, Arrangement::quartersPerBar, view), geo::clipHeight } };
}

void ArrangementView::filesDropped (const juce::StringArray& paths, int, int)
{
    const ScopedRepaint repaintChanges (*this);

    // The clip goes where the last drag move showed its preview.
    fileDragHover = false;
    if (! dropPlace.has_value())
    {
        dialogs.refused ("Nothing dropped: drop MIDI files onto the lanes.");
        return;
    }

    // Taking the place clears dropPlace, so the preview is not drawn after the drop.
    const auto place = *std::exchange (dropPlace, std::nullopt);

    // With Shift held, the file's channels go to the tracks of their numbers.
    if (isShiftHeld())
        return files.dropFilesToTracks (paths);

    // The lane index plus one is passed as the track; on success the dropped clip becomes the only
    // one selected.
    if (const auto dropped = files.dropFiles (paths, place.lane + 1, place.quarter))
        selection.selectOnly (*dropped);
}
