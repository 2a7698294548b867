/*
 * The piano roll window for one clip: it lays out the header's buttons, the keyboard, the grid
 * with its scroll bars and zoom sliders, and an optional velocity lane; it turns mouse, wheel and
 * key input into gestures and commands; and it paints through PianoRollPainter. It holds the clip
 * as the snapshot pointer it last saw, and arrangementChanged swaps that pointer when the model
 * changes, cancelling any gesture and keeping only the selected ids that are still there. While a
 * gesture runs, getNotes shows the gesture's preview, but frame hands the gestures the committed
 * notes. geometry holds the zoom, scroll, grid area and clip length that layout, painting and hit
 * tests all share, and changedAreas compares two looks to repaint only where something changed.
 */
#include "pianoroll/PianoRollComponent.h"

#include "model/IntRange.h"
#include "pianoroll/NoteEditing.h"
#include "ui/EditKeys.h"
#include "ui/Palette.h"

#include <unordered_map>
#include <unordered_set>

namespace
{
    // Shared with the painter, so the layout and the painting put the header at the same height.
    constexpr int headerHeight = PianoRollPainter::headerHeight;
    constexpr int keyboardWidth = 60;
    constexpr int scrollBarThickness = 14;
    constexpr int velocityLaneHeight = 90;

    // The sliders' ranges and the wheel's zoom both keep to these bounds.
    constexpr float minVerticalZoom = 0.5f, maxVerticalZoom = 3.0f;
    constexpr float minHorizontalZoom = 0.5f, maxHorizontalZoom = 5.0f;

    // The four tool buttons share this radio group, so exactly one shows as chosen.
    constexpr int toolRadioGroup = 1002;
} // namespace

//==============================================================================
PianoRollComponent::PianoRollComponent (ArrangementModel& m, ClipId clipToShow, EditingSession& s, Dialogs& d)
    : model (m),
      clipId (clipToShow),
      session (s),
      dialogs (d),
      gestures (selection),
      commands (m, clipToShow, s, selection, d),
      toolButtons (*this, { { { "Draw", NoteTool::Draw }, { "Select", NoteTool::Select }, { "Resize", NoteTool::Resize }, { "Erase", NoteTool::Erase } } }, toolRadioGroup),
      quantize (*this)
{
    closeButton.setColour (juce::TextButton::buttonColourId, Palette::destructive);
    closeButton.onClick = [this] { close(); };

    toolButtons.onChoose = [this] (NoteTool tool) { setTool (tool); };
    toolButtons.show (currentTool);

    for (auto* bar : { &verticalScrollBar, &horizontalScrollBar })
    {
        bar->addListener (this);
        // Auto-hide is off, so the bars stay where the zoom sliders and the grid expect them.
        bar->setAutoHide (false);
    }

    verticalZoomSlider.setSliderStyle (juce::Slider::LinearVertical);
    verticalZoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    verticalZoomSlider.setRange (minVerticalZoom, maxVerticalZoom, 0.01);
    // Set quietly, so the initial value runs no callback.
    verticalZoomSlider.setValue (geometry.verticalZoom, juce::dontSendNotification);
    verticalZoomSlider.onValueChange = [this] {
        // A new zoom changes the content's size, so the scroll is clamped again before the
        // repaint.
        geometry.verticalZoom = static_cast<float> (verticalZoomSlider.getValue());
        updateScrollBars();
        repaint();
    };

    horizontalZoomSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    horizontalZoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    horizontalZoomSlider.setRange (minHorizontalZoom, maxHorizontalZoom, 0.01);
    horizontalZoomSlider.setValue (geometry.horizontalZoom, juce::dontSendNotification);
    horizontalZoomSlider.onValueChange = [this] {
        geometry.horizontalZoom = static_cast<float> (horizontalZoomSlider.getValue());
        updateScrollBars();
        repaint();
    };

    for (auto* control : std::initializer_list<juce::Component*> { &closeButton, &verticalScrollBar, &horizontalScrollBar, &verticalZoomSlider, &horizontalZoomSlider })
        addAndMakeVisible (control);

    // Undo and redo, right of the quantize box where the header has room for
    // them (the keys work at every width).
    for (auto* button : { &undoButton, &redoButton })
    {
        // Added hidden: resized shows each one only where it fits.
        addChildComponent (button);
        button->setColour (juce::TextButton::buttonColourId, Palette::control);
    }
    undoButton.onClick = [this] { commands.undo(); };
    redoButton.onClick = [this] { commands.redo(); };
    undoButton.setTooltip ("Undo (Ctrl+Z)");
    redoButton.setTooltip ("Redo (Ctrl+Shift+Z or Ctrl+Y)");
    closeButton.setTooltip ("Close the piano roll (every edit is kept already)");
    toolButtons[0].setTooltip ("Draw: click or drag on the grid to draw a note (1)");
    toolButtons[1].setTooltip ("Select: click, Shift+click or drag a band around notes; drag them to move them (2)");
    toolButtons[2].setTooltip ("Resize: drag a note's right edge (3)");
    toolButtons[3].setTooltip ("Erase: click a note to remove it (4)");
    quantize.box.setTooltip ("The step notes snap to when drawn, moved and resized");
    setWantsKeyboardFocus (true);

    // "Velocity" shows the velocity lane; it stands left of undo and redo.
    addChildComponent (velocityButton);
    velocityButton.setClickingTogglesState (true);
    velocityButton.setColour (juce::TextButton::buttonColourId, Palette::control);
    velocityButton.setColour (juce::TextButton::buttonOnColourId, Palette::toolOn);
    velocityButton.setTooltip ("Show the notes' velocities, to drag");
    velocityButton.onClick = [this] { setVelocityLaneShown (velocityButton.getToggleState()); };

    // "Step" writes the keys played on the MIDI input at a cursor; it stands
    // left of "Velocity".
    addChildComponent (stepButton);
    stepButton.setClickingTogglesState (true);
    stepButton.setColour (juce::TextButton::buttonColourId, Palette::control);
    stepButton.setColour (juce::TextButton::buttonOnColourId, Palette::toolOn);
    stepButton.setTooltip ("Step input: keys played on the MIDI input are written at the cursor, a quantize step each "
                           "(Left and Right move the cursor, Backspace takes the last step back)");
    stepButton.onClick = [this] { setStepInputOn (stepButton.getToggleState()); };

    // "Scale" chooses the clip's scale, and what else the roll shows: the
    // notes of the other clips, and note names. It stands left of "Step".
    addChildComponent (scaleButton);
    scaleButton.setColour (juce::TextButton::buttonColourId, Palette::control);
    scaleButton.setTooltip ("The clip's scale (drawn and moved notes snap to it; Alt: any key), ghost notes of the other clips, note names");
    scaleButton.onClick = [this] { showScaleMenu(); };
    // Quantize and step commands use the step chosen in the roll's quantize box.
    commands.gridTicks = [this] { return quantize.gridTicks(); };

    // Those of the header's buttons that find no room at a narrow width are
    // reached through "More", in the room one of them takes.
    addChildComponent (moreButton);
    moreButton.setColour (juce::TextButton::buttonColourId, Palette::control);
    moreButton.setTooltip ("The header's buttons that have no room at this width");
    moreButton.onClick = [this] { showMoreMenu(); };

    // The lines that mark where playback is and the step cursor go over
    // everything, and a refusal's notice over the header's title.
    addChildComponent (stepCursor);
    addChildComponent (playhead);
    addChildComponent (notice);

    // Every change of the notes is a transaction; a gesture holds commands back.
    gestures.commit = [this] (const juce::String& name, std::vector<ClipNote> notes) { commands.commit (name, std::move (notes)); };
    gestures.newNoteId = [this] { return model.nextNoteId(); };
    gestures.onPressNote = [this] (const ClipNote& note) { startAudition (note); };
    gestures.onVelocitySet = [this] (int velocity) { session.noteVelocity = velocity; };
    // Keys, menus, undo and redo do nothing while a gesture is active.
    commands.isBusy = [this] { return gestures.isActive(); };

    // The clip as it stands, and every later change of it.
    const auto snapshot = model.getSnapshot();
    // When the clip is not found, clip stays null, and canEdit, frame and paint then find nothing
    // to edit or show.
    if (const auto index = snapshot->indexOf (clipId); index >= 0)
    {
        clip = snapshot->clips[(size_t) index];
        clipStartQ = clip->data.startQ;
        clipLengthQ = clip->data.lengthQ;
        scaleButton.setButtonText (Scales::describe (clip->data.scale, clip->data.scaleRoot));
    }
    geometry.clipLengthQ = clipLengthQ;
    updateUndoButtons();
    // The listener is added last, once the clip, its lengths and the geometry are set.
    model.addListener (this);
}

PianoRollComponent::~PianoRollComponent()
{
    // The listener goes first, so no later change reaches the roll, then a sounding audition is
    // stopped.
    model.removeListener (this);
    stopAudition();
    verticalScrollBar.removeListener (this);
    horizontalScrollBar.removeListener (this);
}

//==============================================================================
void PianoRollComponent::setTool (NoteTool tool)
{
    currentTool = tool;
    toolButtons.show (tool);
}

juce::int64 PianoRollComponent::clipEndTick() const noexcept
{
    // Widened before multiplying, so the clip's end in ticks cannot overflow int.
    return juce::int64 { clipLengthQ } * Arrangement::ticksPerQuarter;
}

const std::vector<ClipNote>& PianoRollComponent::getNotes() const noexcept
{
    // A static empty list, so a reference can be returned when there is no clip.
    static const std::vector<ClipNote> none;

    // During a gesture its preview replaces the clip's notes, so a drag shows its result before it
    // is committed.
    if (const auto* preview = gestures.preview())
        return *preview;

    return clip != nullptr ? clip->data.notes : none;
}

const ClipNote* PianoRollComponent::getSelectedNote() const noexcept
{
    if (selection.isEmpty())
        return nullptr;

    // The note of the id selected last, in its preview form when a gesture is running.
    for (const auto& note : getNotes())
        if (note.id == selection.last())
            return &note;

    return nullptr;
}

NoteGestures::Frame PianoRollComponent::frame() const
{
    static const std::vector<ClipNote> none;
    // The committed notes, not the preview, so a gesture always works from the clip as stored; a
    // scale of -1 means no scale.
    return { clip != nullptr ? clip->data.notes : none,
             geometry,
             quantize.gridTicks(),
             clipEndTick(),
             velocityLaneShown ? std::optional<juce::Rectangle<int>> (velocityLaneArea) : std::nullopt,
             session.noteVelocity,
             clip != nullptr ? clip->data.scale : -1,
             clip != nullptr ? clip->data.scaleRoot : 0 };
}

void PianoRollComponent::close()
{
    // The gesture is cancelled first, so closing writes nothing half-done; then the audition ends,
    // step input ends (telling onStepInput), and only then is the roll hidden and onClose called.
    gestures.cancel();
    stopAudition();
    setStepInputOn (false);
    setVisible (false);

    if (onClose != nullptr)
        onClose();
}

//==============================================================================
void PianoRollComponent::arrangementChanged()
{
    const ScopedRepaint repaintChanges (*this);

    updateUndoButtons();

    const auto snapshot = model.getSnapshot();
    const auto index = snapshot->indexOf (clipId);

    if (index < 0)
    {
        // The clip went: the roll closes, and never writes anything again.
        if (clip == nullptr)
            return;

        gestures.cancel();
        clip = nullptr;
        selection.clear();
        // Closed only while shown, so a hidden roll does not run onClose again.
        if (isVisible())
            close();
        return;
    }

    // Ghost notes show the other clips: any change may change them.
    if (session.ghostNotes)
        repaint();

    const auto& now = snapshot->clips[(size_t) index];
    // The same pointer means this clip did not change, only others.
    if (now == clip)
        return;

    if (clip != nullptr && (now->data.scale != clip->data.scale || now->data.scaleRoot != clip->data.scaleRoot))
    {
        scaleButton.setButtonText (Scales::describe (now->data.scale, now->data.scaleRoot));
        repaint();
    }

    // The clip changed under the roll (an undo, a redo, a host): a gesture in
    // progress ends without a change, and the roll shows the clip as it is.
    gestures.cancel();
    clip = now;

    // Only ids still in the clip stay selected, in their order.
    if (! selection.isEmpty())
    {
        std::unordered_set<NoteId> present;
        for (const auto& note : clip->data.notes)
            present.insert (note.id);
        selection.keepOnly ([&present] (NoteId id) { return present.count (id) != 0; });
    }

    // Only a new start or length changes the grid's extent, the scroll bars and the title.
    if (clip->data.startQ != clipStartQ || clip->data.lengthQ != clipLengthQ)
    {
        clipStartQ = clip->data.startQ;
        clipLengthQ = clip->data.lengthQ;
        geometry.clipLengthQ = clipLengthQ;
        updateScrollBars();
        repaint();
    }
}

void PianoRollComponent::updateUndoButtons()
{
    undoButton.setEnabled (model.canUndo());
    redoButton.setEnabled (model.canRedo());
}

void PianoRollComponent::setVelocityLaneShown (bool shouldShow)
{
    velocityLaneShown = shouldShow;
    velocityButton.setToggleState (shouldShow, juce::dontSendNotification);
    resized();
    repaint();
}

void PianoRollComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Everything on the right is measured from w - 50, the left edge of "X".
    closeButton.setBounds (w - 50, 10, 40, 35);
    toolButtons[0].setBounds (250, 10, 70, 35);
    toolButtons[1].setBounds (330, 10, 70, 35);
    toolButtons[2].setBounds (410, 10, 70, 35);
    toolButtons[3].setBounds (490, 10, 70, 35);
    quantize.label.setBounds (570, 10, 30, 35);
    quantize.box.setBounds (605, 10, 90, 35);

    // Redo, undo, "Velocity", "Step" and "Scale" stand from "X" leftwards
    // to the quantize box, as many as fit; when some do not, "More" takes the
    // place next to "X" and offers them.
    constexpr int gap = 5, firstFree = 705, moreWidth = 40;
    const std::pair<juce::Button*, int> buttons[] { { &redoButton, 55 }, { &undoButton, 55 }, { &velocityButton, 75 }, { &stepButton, 60 }, { &scaleButton, 70 } };
    // Worked example: the five buttons with their gaps take 340, so room is w - 1095. At w = 1000
    // room is negative: "More" goes at 905; redo at 845, undo at 785 and "Velocity" at 705 fit,
    // while "Step" (640) and "Scale" (565) would pass 705, so they hide and "More" offers them.
    auto room = w - 50 - firstFree;
    for (const auto& button : buttons)
        room -= button.second + gap;

    const auto more = room < 0;
    moreButton.setBounds (w - 50 - gap - moreWidth, 10, moreWidth, 35);
    // "More" hides too when it would itself pass into the quantize box, that is when w is under
    // 800.
    moreButton.setVisible (more && moreButton.getX() >= firstFree);

    auto right = w - 50 - gap - (more ? moreWidth + gap : 0);
    for (const auto& [button, width] : buttons)
    {
        button->setBounds (right - width, 10, width, 35);
        // A button hides once its left edge passes firstFree; showMoreMenu lists exactly the
        // hidden ones.
        button->setVisible (right - width >= firstFree);
        right -= width + gap;
    }

    // A refusal is said over the left of the title.
    notice.setBounds (10, 8, 235, 34);

    // The velocity lane, when shown, takes the bottom of the window from the
    // grid and the keyboard.
    const auto laneHeight = velocityLaneShown ? juce::jmin (velocityLaneHeight, juce::jmax (0, h - headerHeight)) : 0;
    keyboardArea = { 0, headerHeight, keyboardWidth, h - headerHeight - laneHeight };
    // The grid's area is kept in geometry, where hit tests, scrolling and painting read it; the
    // scroll bars and zoom sliders lie over its right and bottom edges.
    const auto& grid = geometry.gridArea = { keyboardWidth, headerHeight, w - keyboardWidth, h - headerHeight - laneHeight };
    velocityLaneArea = velocityLaneShown ? juce::Rectangle<int> (keyboardWidth, h - laneHeight, w - keyboardWidth, laneHeight) : juce::Rectangle<int>();

    verticalScrollBar.setBounds (grid.getRight() - scrollBarThickness, grid.getY(), scrollBarThickness, grid.getHeight() - scrollBarThickness);
    horizontalScrollBar.setBounds (grid.getX(), grid.getBottom() - scrollBarThickness, grid.getWidth() - scrollBarThickness, scrollBarThickness);
    verticalZoomSlider.setBounds (grid.getRight() - 39, grid.getBottom() - 95, 14, 70);
    horizontalZoomSlider.setBounds (grid.getRight() - 95, grid.getBottom() - 39, 70, 14);

    // After the new areas: the scroll is clamped again, and the playhead and step cursor are
    // placed again for the new grid.
    updateScrollBars();
    setPlayheadPosition (playheadPpq);
    placeStepCursor();
}

void PianoRollComponent::updateScrollBars()
{
    auto& g = geometry;
    const auto gridWidth = static_cast<float> (g.gridArea.getWidth());
    const auto gridHeight = static_cast<float> (g.gridArea.getHeight());

    // Clamped to 0 through the content's height less the visible height; when the content is
    // smaller than the grid the top is 0.
    g.verticalScroll = g.verticalScroll < 0.0f ? 0.0f : juce::jmin (g.verticalScroll, juce::jmax (0.0f, g.contentHeight() - gridHeight));
    verticalScrollBar.setRangeLimits (0.0, g.contentHeight());
    verticalScrollBar.setCurrentRange (g.verticalScroll, gridHeight);
    verticalScrollBar.setSingleStepSize (g.rowHeight());

    g.horizontalScroll = g.horizontalScroll < 0.0f ? 0.0f : juce::jmin (g.horizontalScroll, juce::jmax (0.0f, g.scaledWidth() - gridWidth));
    horizontalScrollBar.setRangeLimits (0.0, g.scaledWidth());
    horizontalScrollBar.setCurrentRange (g.horizontalScroll, gridWidth);
    // One step of the horizontal bar moves a sixteenth of the visible width.
    horizontalScrollBar.setSingleStepSize (gridWidth * 0.0625);
    placeStepCursor();
}

void PianoRollComponent::scrollBarMoved (juce::ScrollBar* scrollBar, double newRangeStart)
{
    auto& g = geometry;
    const auto start = static_cast<float> (newRangeStart);

    // The same clamp as updateScrollBars, so a bar's report cannot scroll past the content.
    if (scrollBar == &verticalScrollBar)
        g.verticalScroll = start < 0.0f ? 0.0f : juce::jmin (start, juce::jmax (0.0f, g.contentHeight() - static_cast<float> (g.gridArea.getHeight())));
    else if (scrollBar == &horizontalScrollBar)
        g.horizontalScroll = start < 0.0f ? 0.0f : juce::jmin (start, juce::jmax (0.0f, g.scaledWidth() - static_cast<float> (g.gridArea.getWidth())));

    placeStepCursor();
    repaint();
}

void PianoRollComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto mods = event.mods;
    auto& g = geometry;

    if (mods.isCtrlDown())
    {
        // Ctrl zooms time by a tenth per wheel unit; the slider follows quietly, so the zoom is
        // not applied twice.
        g.horizontalZoom = juce::jlimit (minHorizontalZoom, maxHorizontalZoom, g.horizontalZoom + wheel.deltaY * 0.1f);
        horizontalZoomSlider.setValue (g.horizontalZoom, juce::dontSendNotification);
    }
    else if (mods.isShiftDown())
    {
        // Shift scrolls sideways by 50 pixels per wheel unit; plain wheel scrolls the keys; the
        // bounds are kept by updateScrollBars.
        g.horizontalScroll -= wheel.deltaY * 50.0f;
    }
    else if (mods.isAltDown())
    {
        g.verticalZoom = juce::jlimit (minVerticalZoom, maxVerticalZoom, g.verticalZoom + wheel.deltaY * 0.1f);
        verticalZoomSlider.setValue (g.verticalZoom, juce::dontSendNotification);
    }
    else
    {
        g.verticalScroll -= wheel.deltaY * 50.0f;
    }

    updateScrollBars();
    repaint();
}

//==============================================================================
PianoRollComponent::Look PianoRollComponent::currentLook() const
{
    Look look;
    const auto& notes = getNotes();
    const auto moving = gestures.isMoving();
    look.notes.reserve (notes.size());
    for (const auto& note : notes)
    {
        const auto selected = selection.contains (note.id);
        // State 0 is unselected, 1 selected, 2 selected while a move is in progress, so
        // changedAreas repaints notes whose look changes when a move starts or ends.
        look.notes.push_back ({ note.id, note, selected ? (moving ? 2 : 1) : 0 });
    }

    look.drawing = gestures.drawing();
    look.band = gestures.band();

    // The number is shown only for the note whose velocity is being dragged; id 0 means none.
    if (const auto velocityNote = gestures.velocityNote(); velocityLaneShown && velocityNote != 0)
    {
        for (const auto& note : notes)
        {
            if (note.id == velocityNote)
            {
                const auto bar = NoteEditing::velocityBar (geometry.tickToX (note.startTick), note.velocity, velocityLaneArea);
                look.velocityNumber = std::pair { PianoRollPainter::velocityNumberArea (bar, velocityLaneArea), note.velocity };
            }
        }
    }

    return look;
}

void PianoRollComponent::addAreasOf (const ClipNote& note, std::vector<juce::Rectangle<int>>& areas) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto add = [&] (juce::Rectangle<float> area) {
        // Cut to the view first, so that far-off notes stay within int range.
        const auto shown = area.getIntersection (bounds);
        if (! shown.isEmpty())
            areas.push_back (shown.getSmallestIntegerContainer());
    };

    // The outline reaches past the note by half its width, and smoothing a pixel more.
    add (geometry.noteBounds (note).expanded (2.0f));

    // With the lane shown, the note's velocity bar changes with the note and is repainted too.
    if (velocityLaneShown)
        add (NoteEditing::velocityBar (geometry.tickToX (note.startTick), note.velocity, velocityLaneArea).expanded (1.0f));
}

void PianoRollComponent::repaintChangesSince (const Look& before)
{
    for (const auto& area : changedAreas (before, currentLook()))
        repaint (area);
}

std::vector<juce::Rectangle<int>> PianoRollComponent::changedAreas (const Look& before, const Look& after) const
{
    std::vector<juce::Rectangle<int>> areas;

    // The same ids in the same order allow a place-by-place comparison; otherwise notes are
    // matched by id.
    const auto sameNotes = before.notes.size() == after.notes.size()
        && std::equal (before.notes.begin(), before.notes.end(), after.notes.begin(), [] (const auto& a, const auto& b) { return a.id == b.id; });

    if (sameNotes)
    {
        for (size_t i = 0; i < after.notes.size(); ++i)
        {
            const auto& was = before.notes[i];
            const auto& now = after.notes[i];
            if (was.value != now.value || was.state != now.state)
            {
                addAreasOf (was.value, areas);
                addAreasOf (now.value, areas);
            }
        }
    }
    else
    {
        // Notes came or went: where each one gone was, where each new one is,
        // and both places of the ones that changed.
        std::unordered_map<NoteId, const Look::Note*> earlier;
        for (const auto& was : before.notes)
            earlier.emplace (was.id, &was);

        for (const auto& now : after.notes)
        {
            const auto found = earlier.find (now.id);
            if (found == earlier.end())
            {
                addAreasOf (now.value, areas);
                continue;
            }

            if (found->second->value != now.value || found->second->state != now.state)
            {
                addAreasOf (found->second->value, areas);
                addAreasOf (now.value, areas);
            }
            // Each note found is taken out, so what stays in earlier afterwards are the notes that
            // went.
            earlier.erase (found);
        }

        for (const auto& [note, was] : earlier)
            addAreasOf (was->value, areas);
    }

    // The note being drawn is repainted where it was and where it is now.
    if (before.drawing != after.drawing)
        for (const auto& drawn : { before.drawing, after.drawing })
            if (drawn.has_value())
                addAreasOf (*drawn, areas);

    RepaintAreas::addBandChange (before.band, after.band, areas);

    // The velocity number is repainted in both places when it moves or changes value.
    if (before.velocityNumber != after.velocityNumber)
        for (const auto& number : { before.velocityNumber, after.velocityNumber })
            if (number.has_value())
                areas.push_back (number->first.expanded (1));

    return RepaintAreas::bounded (std::move (areas));
}

//==============================================================================
void PianoRollComponent::mouseDown (const juce::MouseEvent& event)
{
    const ScopedRepaint repaintChanges (*this);

    if (event.mods.isPopupMenu())
    {
        // The menu acts on the note under the pointer: it is selected first,
        // unless it is selected already. Over empty grid it acts on nothing
        // selected, so its note commands take every note.
        const auto hit = std::find_if (getNotes().begin(), getNotes().end(), [&] (const ClipNote& note) { return geometry.hitsNote (note, event.getPosition()); });
        // The note is selected alone only when it was not selected, so right-clicking inside a
        // selection keeps the selection whole.
        if (hit != getNotes().end() && ! selection.contains (hit->id))
            selection.selectOnly (hit->id);
        else if (hit == getNotes().end() && geometry.gridArea.contains (event.getPosition()))
            selection.clear();

        // Outside the grid the pitch is -1 and "select pitch" has no key to act on.
        const auto pitch = geometry.gridArea.contains (event.getPosition()) ? geometry.yToPitch (event.getPosition().y) : -1;
        commands.showMenu (pitch >= 0 ? std::optional<int> (pitch) : std::nullopt);
        return;
    }

    // A clip without a positive length has no grid to edit on; its notes stay as they are.
    if (! canEdit())
        return;

    // Pasted notes go where the grid was clicked last.
    const auto position = event.getPosition();
    // The paste place is the clicked tick, snapped to the grid and brought inside the clip by
    // drawnStart.
    if (geometry.gridArea.contains (position))
        commands.setPastePlace (NoteEditing::drawnStart (quantize.snap (geometry.xToTick (position.x)), clipEndTick(), quantize.gridTicks()));

    // The gesture is given the tool and the current frame; drag and release each get a fresh
    // frame.
    gestures.press (currentTool, event, frame());
}

void PianoRollComponent::mouseDrag (const juce::MouseEvent& event)
{
    const ScopedRepaint repaintChanges (*this);

    gestures.drag (event, frame());
}

void PianoRollComponent::mouseUp (const juce::MouseEvent&)
{
    const ScopedRepaint repaintChanges (*this);

    // The audition ends before the release, so its note stops even when the gesture commits
    // nothing.
    stopAudition();
    gestures.release (frame());
}

bool PianoRollComponent::keyPressed (const juce::KeyPress& key)
{
    const ScopedRepaint repaintChanges (*this);

    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const auto plain = ! mods.isCommandDown() && ! mods.isAltDown();

    // Keys are tried in turn: the shared edit keys, the note command keys, the step input keys,
    // then delete, the arrows and the tool numbers; unknown keys return false for others to
    // handle.
    if (commands.performEditKey (key))
        return true;

    // Quantize, legato, humanize, reverse, a scale degree up or down.
    if (const auto command = NoteCommandMenu::forKey (key))
    {
        commands.apply (*command);
        return true;
    }

    // With step input on, Left and Right move its cursor and Backspace takes its last step back.
    if (stepInput != nullptr && plain && ! mods.isShiftDown()
        && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey || code == juce::KeyPress::backspaceKey))
    {
        // The step length follows the quantize box at the moment of the key.
        stepInput->setStepTicks (quantize.gridTicks());
        if (code == juce::KeyPress::backspaceKey)
            stepInput->removeLastStep();
        else
            stepInput->moveCursor (code == juce::KeyPress::rightKey ? 1 : -1);
        placeStepCursor();
        return true;
    }

    if (EditKeys::isDelete (key))
        commands.deleteSelection();
    else if (plain && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
        commands.moveSelection (0, (code == juce::KeyPress::upKey ? 1 : -1) * (mods.isShiftDown() ? 12 : 1));
    else if (plain && ! mods.isShiftDown() && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
        commands.moveSelection ((code == juce::KeyPress::rightKey ? 1 : -1) * quantize.gridTicks(), 0);
    else if (const auto number = EditKeys::toolNumber (key); number > 0)
        setTool (toolButtons.toolOfNumber (number));
    else
        return false;

    return true;
}

//==============================================================================
void PianoRollComponent::setPlayheadPosition (std::optional<double> ppq)
{
    playheadPpq = ppq;

    std::optional<int> x;
    // Shown only from the clip's start up to but not including its end: with clipStartQ 8 and
    // length 4, ppq 10.5 is 2.5 quarters into the clip, that many times ticksPerQuarter.
    if (ppq.has_value() && *ppq >= clipStartQ && *ppq < static_cast<double> (clipStartQ) + static_cast<double> (clipLengthQ))
    {
        const auto at = geometry.tickToX (static_cast<juce::int64> ((*ppq - clipStartQ) * Arrangement::ticksPerQuarter));
        const auto& grid = geometry.gridArea;
        // Hidden when the tick is scrolled out of the visible grid.
        if (at >= static_cast<float> (grid.getX()) && at < static_cast<float> (grid.getRight()))
            x = static_cast<int> (at);
    }

    playhead.place (x, geometry.gridArea.getY(), geometry.gridArea.getHeight());
}

void PianoRollComponent::setStepInputOn (bool shouldBeOn)
{
    // Nothing happens when the state would not change, and step input cannot start without a clip.
    if (shouldBeOn == isStepInputOn() || (shouldBeOn && clip == nullptr))
        return;

    // A new StepInput each time it is turned on, and none while it is off.
    stepInput = shouldBeOn ? std::make_unique<StepInput> (model, clipId) : nullptr;
    stepButton.setToggleState (shouldBeOn, juce::dontSendNotification);
    placeStepCursor();

    if (onStepInput != nullptr)
        onStepInput (shouldBeOn);
}

void PianoRollComponent::stepKey (const InputEvent& event)
{
    if (stepInput == nullptr || clip == nullptr)
        return;

    stepInput->setStepTicks (quantize.gridTicks());
    stepInput->key (event);
    placeStepCursor();
}

std::optional<juce::int64> PianoRollComponent::getStepCursor() const
{
    return stepInput != nullptr ? std::optional<juce::int64> (stepInput->getCursor()) : std::nullopt;
}

void PianoRollComponent::placeStepCursor()
{
    std::optional<int> x;
    if (stepInput != nullptr)
    {
        const auto at = geometry.tickToX (stepInput->getCursor());
        const auto& grid = geometry.gridArea;
        if (at >= static_cast<float> (grid.getX()) && at < static_cast<float> (grid.getRight()))
            x = static_cast<int> (at);
    }

    stepCursor.place (x, geometry.gridArea.getY(), geometry.gridArea.getHeight());
}

void PianoRollComponent::startAudition (const ClipNote& note)
{
    stopAudition();
    // A pitch off the drawable keys sounds nothing, and nothing sounds without onAudition.
    if (onAudition == nullptr || ! PianoRollGeometry::isDrawablePitch (note.pitch))
        return;

    // Kept, so the stop goes to the key that started, even if the note moves meanwhile.
    auditioned = std::pair { note.pitch, note.velocity };
    onAudition (note.pitch, note.velocity, true);
}

void PianoRollComponent::stopAudition()
{
    if (auditioned.has_value() && onAudition != nullptr)
        onAudition (auditioned->first, 0, false);
    auditioned.reset();
}

//==============================================================================
juce::String PianoRollComponent::getTitle() const
{
    return PianoRollPainter::title (clipStartQ, clipLengthQ);
}

void PianoRollComponent::showMoreMenu()
{
    // The buttons that have no room, as they are.
    enum
    {
        // Ids start at 1, since a JUCE popup menu reports 0 when dismissed without a choice.
        undoItem = 1,
        redoItem,
        velocityItem,
        stepItem,
        scaleItem
    };
    juce::PopupMenu menu;
    if (! undoButton.isVisible())
        menu.addItem (undoItem, "Undo", model.canUndo());
    if (! redoButton.isVisible())
        menu.addItem (redoItem, "Redo", model.canRedo());
    if (! velocityButton.isVisible())
        menu.addItem (velocityItem, "Velocity", true, velocityButton.getToggleState());
    if (! stepButton.isVisible())
        menu.addItem (stepItem, "Step", true, stepButton.getToggleState());
    if (! scaleButton.isVisible())
        menu.addItem (scaleItem, juce::String::fromUTF8 ("Scale\u2026"));

    // A SafePointer, so a choice made after the roll is deleted does nothing.
    dialogs.showMenu (menu, [safe = juce::Component::SafePointer<PianoRollComponent> (this)] (int chosen) {
        if (auto* roll = safe.getComponent())
        {
            switch (chosen)
            {
                case undoItem: roll->commands.undo(); break;
                case redoItem: roll->commands.redo(); break;
                case velocityItem: roll->setVelocityLaneShown (! roll->velocityButton.getToggleState()); break;
                case stepItem: roll->setStepInputOn (! roll->stepButton.getToggleState()); break;
                case scaleItem: roll->showScaleMenu(); break;
                default: break;
            }
        }
    });
}

void PianoRollComponent::showScaleMenu()
{
    const auto scale = clip != nullptr ? clip->data.scale : -1;
    const auto root = clip != nullptr ? clip->data.scaleRoot : 0;

    juce::PopupMenu roots, scales, menu;
    for (int r = 0; r < 12; ++r)
        roots.addItem (scaleMenuRoots + r, Scales::rootNames[(size_t) r], true, Scales::isValid (scale, root) && r == root);
    for (int s = 0; s < (int) Scales::all.size(); ++s)
        scales.addItem (scaleMenuScales + s, Scales::all[(size_t) s].name, true, s == scale);

    // "No Scale" is disabled when the clip already has none.
    menu.addItem (scaleMenuOff, "No Scale", scale != -1, scale == -1);
    menu.addSubMenu ("Root", roots);
    menu.addSubMenu ("Scale", scales);
    menu.addSeparator();
    menu.addItem (scaleMenuGhosts, "Ghost Notes", true, session.ghostNotes);
    menu.addItem (scaleMenuNames, "Note Names (C4 = middle C)", true, session.noteNames);

    dialogs.showMenu (menu, [safeThis = juce::Component::SafePointer<PianoRollComponent> (this)] (int chosen) {
        if (safeThis != nullptr)
            safeThis->chooseFromScaleMenu (chosen);
    });
}

void PianoRollComponent::chooseFromScaleMenu (int chosen)
{
    if (chosen == scaleMenuGhosts || chosen == scaleMenuNames)
    {
        // These are view settings of the session, not of the clip, so no transaction records them;
        // the pointed name is cleared so it is looked up again.
        auto& flag = chosen == scaleMenuGhosts ? session.ghostNotes : session.noteNames;
        flag = ! flag;
        pointedPitch.clear();
        repaint();
        return;
    }

    if (clip == nullptr)
        return;

    // A root chosen without a scale gives its major scale; a scale without a root, C's.
    auto scale = clip->data.scale, root = clip->data.scaleRoot;
    if (chosen == scaleMenuOff)
        scale = -1;
    else if (chosen >= scaleMenuRoots && chosen < scaleMenuRoots + 12)
        std::tie (scale, root) = std::pair { scale < 0 ? 0 : scale, chosen - scaleMenuRoots };
    else if (chosen >= scaleMenuScales && chosen < scaleMenuScales + (int) Scales::all.size())
        scale = chosen - scaleMenuScales;
    else
        return;

    // Without a scale the root is stored as 0.
    model.perform ("Set Scale", [this, scale, root] (ArrangementModel::Edit& edit) { edit.setScale (clipId, scale, scale < 0 ? 0 : root); });
}

void PianoRollComponent::mouseMove (const juce::MouseEvent& event)
{
    if (! session.noteNames)
        return;

    // The name of the key under the pointer, above the keyboard.
    const auto pitch = geometry.gridArea.contains (event.getPosition()) ? geometry.yToPitch (event.getPosition().y) : -1;
    const auto name = pitch >= 0 ? PianoRollPainter::pitchName (pitch) : juce::String();
    // The small area is repainted only when the name under the pointer changes.
    if (name != pointedPitch)
    {
        pointedPitch = name;
        repaint (PianoRollPainter::pointedPitchArea);
    }
}

void PianoRollComponent::mouseExit (const juce::MouseEvent&)
{
    if (pointedPitch.isNotEmpty())
    {
        pointedPitch.clear();
        // Leaving the window clears the name, so none stays shown.
        repaint (PianoRollPainter::pointedPitchArea);
    }
}

void PianoRollComponent::paint (juce::Graphics& g)
{
    const auto drawing = gestures.drawing();
    const auto velocityNote = gestures.velocityNote();

    PianoRollPainter::Scene scene { geometry, getNotes(), selection };
    scene.noteShapes = &noteShapes;
    scene.keyboardArea = keyboardArea;
    scene.width = getWidth();
    scene.title = getTitle();
    scene.clipStartQ = clipStartQ;
    scene.moving = gestures.isMoving();
    scene.drawingNote = drawing.has_value() ? &*drawing : nullptr;
    scene.rubberBand = gestures.band();
    if (velocityLaneShown)
        scene.velocityLane = velocityLaneArea;
    // The note whose velocity is being dragged, found in getNotes, so it is its preview form.
    for (const auto& note : getNotes())
        if (velocityNote != 0 && note.id == velocityNote)
            scene.velocityNote = &note;

    if (clip != nullptr)
    {
        scene.scale = clip->data.scale;
        scene.scaleRoot = clip->data.scaleRoot;
    }

    // The other clips' notes across the grid as far as it shows, when asked for.
    std::vector<GhostNotes::Ghost> ghosts;
    if (session.ghostNotes && clip != nullptr)
    {
        // Only where this paint reaches: a drag repaints little.
        const auto area = geometry.gridArea.getIntersection (g.getClipBounds());
        // A row off the keyboard gives a negative pitch, which falls back to the keyboard's end
        // below.
        const auto top = geometry.yToPitch (area.getY()), bottom = geometry.yToPitch (area.getBottom() - 1);
        if (! area.isEmpty())
            ghosts = GhostNotes::around (*model.getSnapshot(), clipId, geometry.xToTick (area.getX() - 3),
                                         juce::int64 { geometry.xToTick (area.getRight()) } + Arrangement::ticksPerQuarter,
                                         bottom >= 0 ? bottom : PianoRollGeometry::lowestPitch, top >= 0 ? top : PianoRollGeometry::highestPitch);
        scene.ghosts = &ghosts;
    }

    scene.noteNames = session.noteNames;
    scene.pointedPitch = pointedPitch;

    PianoRollPainter::paint (g, scene);
}
