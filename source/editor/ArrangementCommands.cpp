/*
 * Carries out the clip commands of the arrangement lanes: select, copy, paste, duplicate, delete,
 * move, the programs setting, undo and redo, and the context menu that offers them. Each command
 * reads the model's current snapshot and either makes one named transaction with model.perform or,
 * when ClipPlacement gives a reason, shows a refusal message built from it. Paste, duplicate,
 * delete, move, the programs setting, undo and redo first call beforeChange when it is set. Paste
 * and duplicate both go through addSelected, which checks the note limit before the transaction
 * and then selects the clips it placed.
 */
#include "editor/ArrangementCommands.h"

#include "editor/ArrangementGeometry.h"
#include "model/ClipRules.h"
#include "model/IntRange.h"

namespace
{
    /** What a user is told when clips are not placed: "Nothing pasted: the
        clips would run past the last bar."
    */
    juce::String refusal (const juce::String& nothingDone, ClipPlacement::Refusal why, size_t clips)
    {
        using Rule = ClipPlacement::Refusal::Rule;
        // Chooses singular or plural by how many clips were refused. For example, one clip refused
        // by lastBar gives "Nothing pasted: the clip would run past the last bar."
        const juce::String them (clips == 1 ? "the clip would " : "the clips would ");
        switch (why.rule)
        {
            case Rule::lanes: return nothingDone + ": " + them + "not fit in the lanes.";
            case Rule::firstBar: return nothingDone + ": " + them + "start before the first bar.";
            case Rule::lastBar: return nothingDone + ": " + them + "run past the last bar.";
            case Rule::anotherClip: return nothingDone + ": " + them + "overlap a clip on track " + juce::String (why.track) + ".";
            // Rule::none means nothing was refused, so the message is an empty string.
            case Rule::none: break;
        }
        return {};
    }
} // namespace

ArrangementCommands::ArrangementCommands (ArrangementModel& m, EditingSession& s, Selection<ClipId>& sel, Dialogs& d, MidiFileCommands& f)
    : model (m), session (s), selection (sel), dialogs (d), files (f)
{
}

std::vector<ClipId> ArrangementCommands::selectedIds() const
{
    // In the order of the clips, as they are in the arrangement.
    std::vector<ClipId> ids;
    for (const auto& clip : model.getSnapshot()->clips)
        if (selection.contains (clip->id))
            ids.push_back (clip->id);
    return ids;
}

// Walks the clips in the same order as selectedIds, so moveSelection's ids and clip data line up
// index by index.
std::vector<ClipData> ArrangementCommands::selectedClips() const
{
    std::vector<ClipData> data;
    for (const auto& clip : model.getSnapshot()->clips)
        if (selection.contains (clip->id))
            data.push_back (clip->data);
    return data;
}

// Kept until the next paste, which passes them to ClipPlacement::placed as the lane and quarter it
// is asked to use.
void ArrangementCommands::setPastePlace (int lane, int quarter) noexcept
{
    pasteLane = lane;
    pasteQuarter = quarter;
}

void ArrangementCommands::addSelected (const std::vector<ClipData>& clips, const juce::String& name, const juce::String& done)
{
    size_t notes = 0;
    for (const auto& clip : clips)
        notes += clip.notes.size();

    // Checked before any transaction, so a refusal leaves the model and the selection as they
    // were. The added notes are summed as size_t onto the arrangement's current count.
    if (model.getSnapshot()->countNotes() + notes > (size_t) Arrangement::maxNotes)
    {
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Too Many Notes", Arrangement::tooManyNotesMessage ("The arrangement would have", done));
        return;
    }

    std::vector<ClipId> ids;
    // placeClips returns the ids of the new clips. An empty result keeps the old selection.
    model.perform (name, [&] (ArrangementModel::Edit& edit) { ids = edit.placeClips (clips); });
    if (! ids.empty())
        selection.set (std::move (ids));
}

//==============================================================================
void ArrangementCommands::selectAll()
{
    std::vector<ClipId> all;
    for (const auto& clip : model.getSnapshot()->clips)
        all.push_back (clip->id);
    selection.set (std::move (all));
}

void ArrangementCommands::clearSelection()
{
    selection.clear();
}

void ArrangementCommands::copySelection()
{
    if (! selection.isEmpty())
        session.clipboard.setClips (selectedClips());
}

void ArrangementCommands::paste()
{
    // Where the lanes were clicked last, or at the next place all the clips fit.
    if (! session.clipboard.holdsClips())
        return;

    // Called only after the clipboard check, so pasting with nothing on the clipboard does nothing
    // at all.
    if (beforeChange != nullptr)
        beforeChange();

    const auto snapshot = model.getSnapshot();
    const auto& clips = session.clipboard.getClips();
    // When placed returns nothing, whyNotPlaced runs again with the same arguments, only to name
    // the rule for the message.
    if (const auto placed = ClipPlacement::placed (clips, pasteLane, pasteQuarter, snapshot->numTracks, snapshot->clipData()))
        addSelected (*placed, placed->size() == 1 ? "Paste Clip" : "Paste Clips", "pasted");
    else
        dialogs.refused (refusal ("Nothing pasted", ClipPlacement::whyNotPlaced (clips, pasteLane, pasteQuarter, snapshot->numTracks, snapshot->clipData()), clips.size()));
}

void ArrangementCommands::duplicateSelection()
{
    // Right after the selection, on the same lanes, or at the next place they all fit.
    const auto selected = selectedClips();
    if (selected.empty())
        return;

    if (beforeChange != nullptr)
        beforeChange();

    const auto snapshot = model.getSnapshot();
    // The copies are asked to start at the topmost lane of the selection and right after its
    // latest end. The end is summed as int64 so that startQ + lengthQ cannot overflow, then
    // saturated to int. For example, clips spanning quarters 0-8 and 4-16 give end 16.
    auto topLane = snapshot->numTracks - 1;
    juce::int64 end = 0;
    for (const auto& clip : selected)
    {
        topLane = juce::jmin (topLane, ArrangementGeometry::laneForTrack (clip.track, snapshot->numTracks));
        end = juce::jmax (end, juce::int64 { clip.startQ } + clip.lengthQ);
    }

    if (const auto placed = ClipPlacement::placed (selected, topLane, IntRange::saturate (end), snapshot->numTracks, snapshot->clipData()))
        addSelected (*placed, placed->size() == 1 ? "Duplicate Clip" : "Duplicate Clips", "duplicated");
    else
        dialogs.refused (refusal ("Nothing duplicated",
                                  ClipPlacement::whyNotPlaced (selected, topLane, IntRange::saturate (end), snapshot->numTracks, snapshot->clipData()),
                                  selected.size()));
}

void ArrangementCommands::deleteSelection()
{
    if (selection.isEmpty())
        return;

    if (beforeChange != nullptr)
        beforeChange();

    // The ids are copied before the selection is cleared, so the selection never holds ids of
    // removed clips. All removals happen in one transaction.
    const auto ids = selection.items();
    selection.clear();
    model.perform (ids.size() == 1 ? "Delete Clip" : "Delete Clips", [&ids] (ArrangementModel::Edit& edit) {
        for (const auto id : ids)
            edit.removeClip (id);
    });
}

bool ArrangementCommands::moveSelection (int laneOffset, int quarterOffset)
{
    const auto ids = selectedIds();
    if (ids.empty())
        return false;

    if (beforeChange != nullptr)
        beforeChange();

    const auto snapshot = model.getSnapshot();
    // othersThan leaves the moving clips out, so a clip is never refused for overlapping its own
    // old place.
    const auto why = ClipPlacement::whyNotMoved (selectedClips(), laneOffset, quarterOffset, snapshot->numTracks, ClipPlacement::othersThan (*snapshot, ids));
    if (why.rule != ClipPlacement::Refusal::Rule::none)
    {
        dialogs.refused (refusal ("Not moved", why, ids.size()));
        return false;
    }

    // Returns whatever perform reports for the move transaction.
    return model.perform (ids.size() == 1 ? "Move Clip" : "Move Clips",
                          [&] (ArrangementModel::Edit& edit) { edit.moveClips (ids, laneOffset, quarterOffset); });
}

void ArrangementCommands::setInstrumentsAsPrograms (bool shouldSend)
{
    if (beforeChange != nullptr)
        beforeChange();

    model.perform (shouldSend ? "Instruments as Programs" : "Instruments Shown Only",
                   [shouldSend] (ArrangementModel::Edit& edit) { edit.setPrograms (shouldSend); });
}

void ArrangementCommands::undo()
{
    if (beforeChange != nullptr)
        beforeChange();
    model.undo();
}

void ArrangementCommands::redo()
{
    if (beforeChange != nullptr)
        beforeChange();
    model.redo();
}

//==============================================================================
void ArrangementCommands::showMenu (ClipId underPointer)
{
    const auto snapshot = model.getSnapshot();
    MenuState state;
    state.hasSelection = ! selection.isEmpty();
    state.canPaste = session.clipboard.holdsClips();
    state.hasItems = ! snapshot->clips.empty();
    state.canUndo = model.canUndo();
    state.canRedo = model.canRedo();

    // "Import MIDI to Tracks..." stays the last item over empty space.
    auto menu = createEditMenu (state);
    menu.addSeparator();
    // The tick shows the snapshot taken when the menu opened. The callback reads the model again,
    // because the setting may change while the menu is open.
    menu.addItem (programsCommand, juce::String::fromUTF8 ("Instruments \u2192 Programs"), true, snapshot->programs);
    menu.addSeparator();
    menu.addItem (importToTracksCommand, juce::String::fromUTF8 ("Import MIDI to Tracks\u2026"));

    const auto* clip = snapshot->findClip (underPointer);
    if (clip != nullptr)
    {
        menu.addItem (exportClipCommand, juce::String::fromUTF8 ("Export Clip as MIDI\u2026"), ! clip->data.notes.empty());
        menu.addItem (exportTrackCommand, juce::String::fromUTF8 ("Export Track as MIDI\u2026"));
    }
    // Track 0 stands when no clip is under the pointer. exportTrackCommand, the only item that
    // uses it, is added only when there is a clip.
    const auto track = clip != nullptr ? clip->data.track : 0;

    // The window may close while the menu is open: then nothing is done.
    dialogs.showMenu (menu, [safeThis = juce::WeakReference<ArrangementCommands> (this), underPointer, track] (int chosen) {
        auto* commands = safeThis.get();
        if (commands == nullptr)
            return;

        switch (chosen)
        {
            case importToTracksCommand: commands->files.importToTracks(); break;
            case exportClipCommand: commands->files.exportClip (underPointer); break;
            case exportTrackCommand: commands->files.exportTrack (track); break;
            case programsCommand: commands->setInstrumentsAsPrograms (! commands->model.getSnapshot()->programs); break;
            // Any other item id goes to performMenuCommand.
            default: commands->performMenuCommand (chosen); break;
        }
    });
}
