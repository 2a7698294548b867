/*
 * Implements the model's transactions and history moves. An Edit copies the current snapshot, and
 * its methods change that working copy, most of them returning false and leaving it alone when the
 * change is empty or out of range. performJoining then freezes the copy as the new immutable
 * snapshot and records or extends an undo step. Undo, redo and restore also swap snapshots under
 * transactionLock, while setCurrent swaps the shared pointer under snapshotLock, so readers only
 * ever copy a pointer. Afterwards onNewSnapshot runs on the calling thread, listeners are told on
 * the message thread, and onUserChange fires for every change except a restore.
 */
#include "model/ArrangementModel.h"

#include "model/ClipRules.h"
#include "model/Scales.h"

#include <algorithm>

//==============================================================================
ClipPtr ArrangementModel::Edit::makeClip (ClipId id, ClipData data)
{
    // Notes are named before the clip is frozen: once it is wrapped as a shared const Clip its
    // notes can no longer get ids.
    model.nameNotes (data.notes);
    return std::make_shared<const Clip> (Clip { id, std::move (data) });
}

ClipId ArrangementModel::Edit::addClip (ClipData data)
{
    // The id comes from the model's counter, not the working copy, so it is used up even if the
    // transaction is later dropped for exceeding the limits.
    const auto id = model.nextClipId();
    working.clips.push_back (makeClip (id, std::move (data)));
    changed = true;
    return id;
}

bool ArrangementModel::Edit::setClip (ClipId id, ClipData data)
{
    const auto index = working.indexOf (id);
    // Identical data returns false without setting changed, so an edit that alters nothing records
    // no empty undo step; this relies on ClipData's operator==.
    if (index < 0 || working.clips[(size_t) index]->data == data)
        return false;

    // Only this clip's pointer is replaced; every other clip stays shared with the snapshot
    // before.
    working.clips[(size_t) index] = makeClip (id, std::move (data));
    changed = true;
    return true;
}

bool ArrangementModel::Edit::setNotes (ClipId id, std::vector<ClipNote> notes)
{
    const auto* clip = working.findClip (id);
    if (clip == nullptr)
        return false;

    // The shared Clip is const, so its data is copied and changed here, and setClip decides
    // whether anything actually differs.
    auto data = clip->data;
    data.notes = std::move (notes);
    return setClip (id, std::move (data));
}

bool ArrangementModel::Edit::setScale (ClipId id, int scale, int root)
{
    const auto* clip = working.findClip (id);
    // -1 clears the scale and is accepted without looking at root; any other pair must pass
    // Scales::isValid.
    if (clip == nullptr || ! (scale == -1 || Scales::isValid (scale, root)))
        return false;

    auto data = clip->data;
    data.scale = scale;
    // Clearing the scale resets the root to 0, so two clips without a scale compare equal whatever
    // root they had.
    data.scaleRoot = scale == -1 ? 0 : root;
    return setClip (id, std::move (data));
}

bool ArrangementModel::Edit::removeClip (ClipId id)
{
    const auto index = working.indexOf (id);
    if (index < 0)
        return false;

    working.clips.erase (working.clips.begin() + index);
    changed = true;
    return true;
}

bool ArrangementModel::Edit::moveClips (const std::vector<ClipId>& ids, int laneOffset, int quarterOffset)
{
    // An empty list or a zero offset returns false without marking the edit changed.
    if (ids.empty() || (laneOffset == 0 && quarterOffset == 0))
        return false;

    std::vector<ClipData> moving;
    for (const auto id : ids)
    {
        // One unknown id refuses the whole move before anything is changed.
        const auto* clip = working.findClip (id);
        if (clip == nullptr)
            return false;
        moving.push_back (clip->data);
    }

    // The moving clips are left out of others so they are not tested against their own old places;
    // moved gives its results in the order of ids.
    const auto moved = ClipPlacement::moved (moving, laneOffset, quarterOffset, working.numTracks, ClipPlacement::othersThan (working, ids));
    if (! moved.has_value())
        return false;

    for (size_t i = 0; i < ids.size(); ++i)
        setClip (ids[i], (*moved)[i]);
    return true;
}

std::vector<ClipId> ArrangementModel::Edit::placeClips (const std::vector<ClipData>& clips)
{
    // Every clip of the working copy counts as another here, and all clips are checked before any
    // is added, so a refusal adds none.
    if (clips.empty() || ! ClipPlacement::keepsTheRules (clips, working.numTracks, ClipPlacement::othersThan (working, {})))
        return {};

    std::vector<ClipId> ids;
    for (const auto& clip : clips)
        ids.push_back (addClip (clip));
    return ids;
}

bool ArrangementModel::Edit::resizeClip (ClipId id, int lengthQ)
{
    const auto* clip = working.findClip (id);
    if (clip == nullptr || lengthQ < 1)
        return false;

    // A clip restored past the timeline's end may still get shorter.
    auto data = clip->data;
    // The overlap test leaves out only this clip. Example: a clip that already runs 4 quarters
    // past the end may go from length 8 to 6, but not to 9.
    const auto grows = lengthQ > data.lengthQ;
    data.lengthQ = lengthQ;
    if ((grows && ! ClipPlacement::fitsTimeline (data.startQ, data.lengthQ))
        || ClipRules::wouldOverlap (ClipPlacement::othersThan (working, { id }), data.track, data.startQ, data.lengthQ, nullptr))
        return false;

    return setClip (id, std::move (data));
}

void ArrangementModel::Edit::replaceClips (std::vector<ClipData> clips)
{
    working.clips.clear();
    for (auto& data : clips)
        working.clips.push_back (makeClip (model.nextClipId(), std::move (data)));
    changed = true;
}

bool ArrangementModel::Edit::setNumTracks (int numTracks)
{
    // Out-of-range counts are clamped rather than refused, so 20 becomes maxTracks; a count equal
    // to the current one after clamping returns false.
    numTracks = juce::jlimit (Arrangement::minTracks, Arrangement::maxTracks, numTracks);
    if (numTracks == working.numTracks)
        return false;

    // Tracks that go get the default instrument back, keeping entries beyond numTracks at the
    // default.
    for (auto i = (size_t) numTracks; i < working.instruments.size(); ++i)
        working.instruments[i] = Instruments::defaultItemId;

    working.numTracks = numTracks;
    // Tracks are 1-based, so an armed track equal to the new count stays armed; only a higher one
    // is disarmed.
    if (working.recordTrack > numTracks)
        working.recordTrack = 0;

    changed = true;
    return true;
}

bool ArrangementModel::Edit::setInstrument (int trackIndex, int itemId)
{
    // itemId is 1-based against Instruments::names, so the accepted range is 1 to its size.
    if (trackIndex < 0 || trackIndex >= working.numTracks || itemId < 1 || itemId > (int) Instruments::names.size()
        || working.instruments[(size_t) trackIndex] == itemId)
        return false;

    working.instruments[(size_t) trackIndex] = itemId;
    changed = true;
    return true;
}

bool ArrangementModel::Edit::setMidiOut (bool shouldPlay)
{
    if (working.midiOut == shouldPlay)
        return false;

    working.midiOut = shouldPlay;
    changed = true;
    return true;
}

bool ArrangementModel::Edit::setPrograms (bool shouldSend)
{
    if (working.programs == shouldSend)
        return false;

    working.programs = shouldSend;
    changed = true;
    return true;
}

bool ArrangementModel::Edit::setRecordTrack (int track)
{
    // track is 1-based with 0 for none, so numTracks itself is accepted.
    if (track < 0 || track > working.numTracks || track == working.recordTrack)
        return false;

    working.recordTrack = track;
    changed = true;
    return true;
}

bool ArrangementModel::Edit::setTempo (int bpm)
{
    bpm = juce::jlimit (Arrangement::minTempo, Arrangement::maxTempo, bpm);
    if (bpm == working.tempo)
        return false;

    working.tempo = bpm;
    changed = true;
    return true;
}

bool ArrangementModel::Edit::setLoop (int startQ, int endQ)
{
    // isValidLoop accepts 0 and 0, which clears the loop.
    if (! ArrangementSnapshot::isValidLoop (startQ, endQ) || (startQ == working.loopStartQ && endQ == working.loopEndQ))
        return false;

    working.loopStartQ = startQ;
    working.loopEndQ = endQ;
    changed = true;
    return true;
}

//==============================================================================
ArrangementModel::ArrangementModel()
    : current (std::make_shared<const ArrangementSnapshot>())
{
}

ArrangementModel::~ArrangementModel()
{
    // Drops any posted notification so no listener call is delivered for a model being destroyed.
    cancelPendingUpdate();
}

void ArrangementModel::nameNotes (std::vector<ClipNote>& notes) noexcept
{
    // Existing ids are kept, so a note keeps its id across edits; only id 0 is replaced.
    for (auto& note : notes)
        if (note.id == 0)
            note.id = nextNoteId();
}

SnapshotPtr ArrangementModel::getSnapshot() const
{
    // The lock covers only the pointer copy; the returned pointer keeps that snapshot alive after
    // later swaps.
    const juce::ScopedLock lock (snapshotLock);
    return current;
}

bool ArrangementModel::perform (const juce::String& name, const std::function<void (Edit&)>& edit)
{
    return performJoining (0, name, edit) != 0;
}

juce::uint64 ArrangementModel::performJoining (juce::uint64 step, const juce::String& name, const std::function<void (Edit&)>& edit)
{
    {
        // Holding transactionLock keeps undo, redo and restore from swapping the snapshot while
        // this edit is built on before.
        const juce::ScopedLock lock (transactionLock);
        auto before = getSnapshot();
        Edit e (*this, *before);
        edit (e);

        // A transaction over maxClips or maxNotes is dropped whole: no snapshot, no step, no
        // notification.
        if (! e.hasChanged() || ! e.working.withinLimits())
            return 0;

        auto after = std::make_shared<const ArrangementSnapshot> (std::move (e.working));
        // When the snapshot cannot join step, before is pushed as a new step and step becomes that
        // step's serial.
        if (! history.extendLast (step, *after))
            step = history.push (std::move (before), after, name);

        // The undo and redo flags are updated before setCurrent, so onNewSnapshot already sees
        // them right.
        historyChanged();
        setCurrent (std::move (after));
    }

    // Listeners and onUserChange run after transactionLock is released.
    notifyListeners();
    userChanged();
    return step;
}

bool ArrangementModel::undo()
{
    return moveThroughHistory (&UndoHistory::undo);
}

bool ArrangementModel::redo()
{
    return moveThroughHistory (&UndoHistory::redo);
}

bool ArrangementModel::moveThroughHistory (SnapshotPtr (UndoHistory::*move) (SnapshotPtr))
{
    {
        const juce::ScopedLock lock (transactionLock);
        // The member pointer picks undo or redo; the history takes the current snapshot and gives
        // the one to show, or null when there is none.
        auto snapshot = (history.*move) (getSnapshot());
        if (snapshot == nullptr)
            return false;

        historyChanged();
        setCurrent (std::move (snapshot));
    }

    notifyListeners();
    userChanged();
    return true;
}

void ArrangementModel::restore (ArrangementSnapshot snapshot)
{
    // Clips and notes the host's document brought come without names.
    for (auto& clip : snapshot.clips)
    {
        const auto& notes = clip->data.notes;
        // Only clips missing an id or holding an unnamed note are copied; the rest keep their
        // shared pointer.
        if (clip->id == 0 || std::any_of (notes.begin(), notes.end(), [] (const ClipNote& n) { return n.id == 0; }))
        {
            auto named = *clip;
            if (named.id == 0)
                named.id = nextClipId();
            nameNotes (named.data.notes);
            clip = std::make_shared<const Clip> (std::move (named));
        }
    }

    {
        const juce::ScopedLock lock (transactionLock);
        // The history is cleared, so undo cannot return to a snapshot from before the host's
        // state.
        history.clear();
        historyChanged();
        // true tells onNewSnapshot that the host replaced the arrangement; userChanged is not
        // called for it.
        setCurrent (std::make_shared<const ArrangementSnapshot> (std::move (snapshot)), true);
    }

    notifyListeners();
}

void ArrangementModel::setCurrent (SnapshotPtr next, bool replacedByHost)
{
    {
        const juce::ScopedLock lock (snapshotLock);
        std::swap (current, next);
    }

    // The snapshot replaced is released here, outside the lock.
    next.reset();

    // Every caller holds transactionLock, so getSnapshot here returns the snapshot just set.
    if (onNewSnapshot != nullptr)
        onNewSnapshot (getSnapshot(), replacedByHost);
}

void ArrangementModel::historyChanged() noexcept
{
    // The flags are cached in atomics so canUndo and canRedo can be read from any thread without
    // touching the history.
    undoable = history.canUndo();
    redoable = history.canRedo();
}

void ArrangementModel::userChanged()
{
    if (onUserChange != nullptr)
        onUserChange();
}

void ArrangementModel::notifyListeners()
{
    // On the message thread listeners are told at once; from any other thread the update is posted
    // there.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void ArrangementModel::addListener (Listener* listener)
{
    // A listener that is already registered is not added again, so it is told only once per
    // change.
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ArrangementModel::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void ArrangementModel::handleAsyncUpdate()
{
    // A posted update is dropped so that a direct call and a queued one do not tell listeners
    // twice.
    cancelPendingUpdate();

    // A listener may go while it is told: each one still there is told once.
    const auto toTell = listeners;
    for (auto* listener : toTell)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->arrangementChanged();
}
