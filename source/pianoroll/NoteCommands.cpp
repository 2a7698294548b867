/*
 * Carries out the piano roll's note edits on one clip, which it looks up again in the model's
 * latest snapshot by id on every call instead of holding it. Each edit copies the clip's note
 * list, changes the copy and hands it to commit, which replaces the clip's notes in one named
 * model transaction, so one undo takes the whole edit back. The selection is shared with the roll:
 * added notes get fresh ids from the model and become the selection. isBusy, when set, holds back
 * changes, undo and redo while it answers true, and gridTicks gives quantize its step.
 */
#include "pianoroll/NoteCommands.h"

#include "model/NoteTransforms.h"
#include "model/Quantize.h"
#include "model/Scales.h"
#include "pianoroll/NoteEditing.h"
#include "pianoroll/PianoRollGeometry.h"

#include <algorithm>

NoteCommands::NoteCommands (ArrangementModel& m, ClipId id, EditingSession& s, Selection<NoteId>& sel, Dialogs& d)
    : model (m), clipId (id), session (s), selection (sel), dialogs (d)
{
}

const Clip* NoteCommands::clip() const
{
    // Looked up on each call, so every command sees the clip as the latest snapshot has it, and
    // null once it is gone.
    return model.getSnapshot()->findClip (clipId);
}

bool NoteCommands::canChange() const
{
    // A clip without a positive length has no grid to edit on, and a clip
    // that is gone has nothing to change.
    const auto* c = clip();
    // An unset isBusy counts as not busy.
    return c != nullptr && c->data.lengthQ > 0 && (isBusy == nullptr || ! isBusy());
}

bool NoteCommands::commit (const juce::String& name, std::vector<ClipNote> notes)
{
    // Without the clip nothing is performed; otherwise the result is perform's.
    if (clip() == nullptr)
        return false;

    // The whole list replaces the clip's notes in one named step, so one undo takes the command
    // back.
    return model.perform (name, [this, &notes] (ArrangementModel::Edit& edit) { edit.setNotes (clipId, std::move (notes)); });
}

std::vector<ClipNote> NoteCommands::selectedNotes() const
{
    // In list order, as they are in the clip.
    std::vector<ClipNote> notes;
    if (const auto* c = clip())
        for (const auto& note : c->data.notes)
            if (selection.contains (note.id))
                notes.push_back (note);
    return notes;
}

void NoteCommands::addSelected (std::vector<ClipNote> added, const juce::String& name, const juce::String& done)
{
    if (added.empty() || ! canChange())
        return;

    // Counts the notes of every clip plus the ones to add, so even a paste into an empty clip is
    // refused when the arrangement as a whole would pass maxNotes.
    if (model.getSnapshot()->countNotes() + added.size() > (size_t) Arrangement::maxNotes)
    {
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Too Many Notes", Arrangement::tooManyNotesMessage ("The arrangement would have", done));
        return;
    }

    // New notes after the old ones, each a note of its own, and selected.
    auto notes = clip()->data.notes;
    std::vector<NoteId> ids;
    for (auto& note : added)
    {
        // Fresh ids even for notes copied from the clipboard or the selection, so a copy never
        // shares an id with the note it came from.
        note.id = model.nextNoteId();
        ids.push_back (note.id);
        notes.push_back (note);
    }

    commit (name, std::move (notes));
    // Only the new notes stay selected; the notes selected before are dropped from the selection.
    selection.set (ids);
}

//==============================================================================
void NoteCommands::selectAll()
{
    std::vector<NoteId> all;
    if (const auto* c = clip())
        for (const auto& note : c->data.notes)
            if (PianoRollGeometry::isDrawablePitch (note.pitch))
                all.push_back (note.id);
    selection.set (std::move (all));
}

void NoteCommands::clearSelection()
{
    selection.clear();
}

void NoteCommands::copySelection()
{
    // Copies the selected notes in the clip's list order, not in the order they were selected.
    if (! selection.isEmpty())
        session.clipboard.setNotes (selectedNotes());
}

void NoteCommands::paste()
{
    // At the last place clicked on the grid, inside the clip.
    if (! canChange() || ! session.clipboard.holdsNotes())
        return;

    // The clip's length is widened to 64 bits before it is multiplied into ticks, so a long clip
    // cannot overflow int. placed gives nothing when no note would start inside the clip.
    auto placed = NoteEditing::placed (session.clipboard.getNotes(), pasteTick, juce::int64 { clip()->data.lengthQ } * Arrangement::ticksPerQuarter);
    if (placed.empty())
        dialogs.refused ("Nothing pasted: the notes would start past the clip's end.");
    else
        addSelected (std::move (placed), "Paste Notes", "pasted");
}

void NoteCommands::duplicateSelection()
{
    // Right after the selected notes, inside the clip.
    const auto notes = selectedNotes();
    if (! canChange() || notes.empty())
        return;

    // The copies start where the selected notes end, so they follow them without a gap.
    auto placed = NoteEditing::placed (notes, NoteEditing::endOf (notes), juce::int64 { clip()->data.lengthQ } * Arrangement::ticksPerQuarter);
    if (placed.empty())
        dialogs.refused ("Nothing duplicated: the notes would start past the clip's end.");
    else
        addSelected (std::move (placed), "Duplicate Notes", "duplicated");
}

void NoteCommands::deleteSelection()
{
    // canChange is not used here: a clip without a positive length can still lose its selected
    // notes, as long as no gesture is busy.
    if (selection.isEmpty() || clip() == nullptr || (isBusy != nullptr && isBusy()))
        return;

    auto notes = clip()->data.notes;
    notes.erase (std::remove_if (notes.begin(), notes.end(), [this] (const ClipNote& n) { return selection.contains (n.id); }), notes.end());
    // Cleared before the commit, since the deleted ids would otherwise stay selected.
    selection.clear();
    commit ("Delete Notes", std::move (notes));
}

bool NoteCommands::moveSelection (int tickOffset, int pitchOffset)
{
    if (selection.isEmpty() || ! canChange())
        return false;

    // The selected notes in the order they were selected, each at its place in the list.
    auto notes = clip()->data.notes;
    std::vector<size_t> places;
    std::vector<ClipNote> originals;
    // places and originals run in parallel, entry for entry; a selected id that is no longer in
    // the clip is skipped.
    for (const auto id : selection.items())
    {
        const auto found = std::find_if (notes.begin(), notes.end(), [id] (const ClipNote& n) { return n.id == id; });
        if (found != notes.end())
        {
            places.push_back ((size_t) std::distance (notes.begin(), found));
            originals.push_back (*found);
        }
    }

    // moved answers nothing when any note would leave the keys or start before the clip, and then
    // no note moves at all.
    const auto moved = NoteEditing::moved (originals, tickOffset, pitchOffset);
    if (! moved.has_value())
    {
        // What went out of bounds: a key off the keyboard, or a start before the clip's.
        const auto offKeys = std::any_of (originals.begin(), originals.end(), [pitchOffset] (const ClipNote& n) {
            const auto pitch = juce::int64 { n.pitch } + pitchOffset;
            return pitch < NoteEditing::lowestPitch || pitch > NoteEditing::highestPitch;
        });
        dialogs.refused (juce::String ("Not moved: ") + (originals.size() == 1 ? "the note would " : "the notes would ")
                         + (offKeys ? (pitchOffset > 0 ? "go above the highest key." : "go below the lowest key.") : "start before the clip."));
        return false;
    }

    // The i-th moved note takes the list place of the i-th original, so the other notes and the
    // order of the list stay as they were.
    for (size_t i = 0; i < places.size(); ++i)
        notes[places[i]] = (*moved)[i];

    commit ("Move Notes", std::move (notes));
    return true;
}

void NoteCommands::undo()
{
    // Held back while a gesture is active, so a half-done gesture is never undone under it.
    if (isBusy == nullptr || ! isBusy())
        model.undo();
}

void NoteCommands::redo()
{
    if (isBusy == nullptr || ! isBusy())
        model.redo();
}

//==============================================================================
void NoteCommands::showMenu (std::optional<int> pitch)
{
    MenuState state;
    state.hasSelection = ! selection.isEmpty();
    state.canPaste = session.clipboard.holdsNotes();
    state.hasItems = clip() != nullptr && ! clip()->data.notes.empty();
    state.canUndo = model.canUndo();
    state.canRedo = model.canRedo();

    auto menu = createEditMenu (state);
    const auto* c = clip();
    // The scale commands are offered only when the clip has a valid scale and root.
    NoteCommandMenu::addTo (menu, c != nullptr && Scales::isValid (c->data.scale, c->data.scaleRoot), pitch);

    // The roll may be closed while the menu is open: then nothing is done.
    dialogs.showMenu (menu, [safeThis = juce::WeakReference<NoteCommands> (this), pitch] (int chosen) {
        auto* commands = safeThis.get();
        if (commands == nullptr)
            return;

        // A note command's id is tried first, then "select pitch", which needs the pitch that was
        // clicked; any other id goes to the shared edit menu.
        if (const auto command = NoteCommandMenu::forItemId (chosen))
            commands->apply (*command);
        else if (chosen == NoteCommandMenu::selectPitchItemId && pitch.has_value())
            commands->selectPitch (*pitch);
        else
            commands->performMenuCommand (chosen);
    });
}

bool NoteCommands::apply (const NoteCommand& command)
{
    if (! canChange())
        return false;

    using Kind = NoteCommand::Kind;
    const auto& data = clip()->data;
    const auto& notes = data.notes;
    // Which notes the command takes, judged by the selection.
    const auto acts = NoteTransforms::actedOn (notes, [this] (NoteId id) { return selection.contains (id); });
    const auto clipTicks = juce::int64 { data.lengthQ } * Arrangement::ticksPerQuarter;

    std::optional<std::vector<ClipNote>> changed;
    switch (command.kind)
    {
        case Kind::quantize:
            // Without a gridTicks function the quantize step is Quantize::fallbackTicks.
            changed = NoteTransforms::quantize (notes, acts, gridTicks != nullptr ? gridTicks() : Quantize::fallbackTicks, command.amount, command.ends, clipTicks);
            break;
        case Kind::legato: changed = NoteTransforms::legato (notes, acts, command.acrossKeys); break;
        // The seed goes up on each use, so running humanize twice gives two different results.
        case Kind::humanize: changed = NoteTransforms::humanize (notes, acts, command.amount, command.second, humanizeSeed++, clipTicks); break;
        case Kind::setVelocity: changed = NoteTransforms::setVelocity (notes, acts, command.amount); break;
        case Kind::scaleVelocity: changed = NoteTransforms::scaleVelocity (notes, acts, command.amount); break;
        case Kind::transpose: changed = NoteTransforms::transpose (notes, acts, command.amount); break;
        case Kind::transposeInScale: changed = NoteTransforms::transposeInScale (notes, acts, data.scale, data.scaleRoot, command.amount); break;
        case Kind::reverse: changed = NoteTransforms::reverse (notes, acts); break;
    }

    // A transform that gives nothing leaves the clip unchanged and performs no transaction.
    return changed.has_value() && commit (command.name(), std::move (*changed));
}

void NoteCommands::selectPitch (int pitch)
{
    if (const auto* c = clip())
        selection.set (NoteTransforms::ofPitch (c->data.notes, pitch));
}
