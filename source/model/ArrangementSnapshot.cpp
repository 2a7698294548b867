/*
 * Answers questions about an immutable snapshot: finding clips by id, counting notes against the
 * limits, listing clip data, working out each track's program, and comparing two snapshots by
 * content; nothing here changes the snapshot.
 */
#include "model/ArrangementSnapshot.h"

const Clip* ArrangementSnapshot::findClip (ClipId id) const noexcept
{
    const auto index = indexOf (id);
    return index >= 0 ? clips[static_cast<size_t> (index)].get() : nullptr;
}

int ArrangementSnapshot::indexOf (ClipId id) const noexcept
{
    // A linear search that returns the first clip whose id matches.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i]->id == id)
            return static_cast<int> (i);

    return -1;
}

size_t ArrangementSnapshot::countNotes() const noexcept
{
    size_t notes = 0;
    for (const auto& clip : clips)
        notes += clip->data.notes.size();
    return notes;
}

bool ArrangementSnapshot::withinLimits() const noexcept
{
    // Both limits are inclusive: exactly maxClips clips is still within them.
    return clips.size() <= (size_t) Arrangement::maxClips && countNotes() <= (size_t) Arrangement::maxNotes;
}

std::vector<const ClipData*> ArrangementSnapshot::clipData() const
{
    std::vector<const ClipData*> data;
    data.reserve (clips.size());
    for (const auto& clip : clips)
        data.push_back (&clip->data);
    return data;
}

Instruments::TrackPrograms ArrangementSnapshot::trackPrograms() const noexcept
{
    Instruments::TrackPrograms result {};
    // programOf takes 1-based tracks, so index i asks for track i + 1; tracks past numTracks give
    // -1.
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = programOf ((int) i + 1);
    return result;
}

int ArrangementSnapshot::programOf (int track) const noexcept
{
    return programs && track >= 1 && track <= numTracks ? Instruments::programOf (instruments[(size_t) track - 1]) : -1;
}

bool ArrangementSnapshot::sameArrangementAs (const ArrangementSnapshot& other) const noexcept
{
    if (numTracks != other.numTracks || instruments != other.instruments || midiOut != other.midiOut || programs != other.programs || recordTrack != other.recordTrack || tempo != other.tempo
        || loopStartQ != other.loopStartQ || loopEndQ != other.loopEndQ || clips.size() != other.clips.size())
        return false;

    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i] != other.clips[i] && clips[i]->data != other.clips[i]->data)
            return false;

    return true;
}

std::array<int, Arrangement::maxTracks> ArrangementSnapshot::defaultInstruments() noexcept
{
    std::array<int, Arrangement::maxTracks> ids {};
    ids.fill (Instruments::defaultItemId);
    return ids;
}
