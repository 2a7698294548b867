/*
 * Turns clip notes into Standard MIDI File bytes and writes them to disk. noteEvents makes an
 * on/off pair per note. insertInOrder sorts the pairs stably by tick, reorders events that share a
 * tick on the same channel and key, and appends them to a sequence. matchNotes pairs and sorts
 * them, addEndOfTrack closes the track, and fileBytes serialises it. clipFileBytes and
 * arrangementFileBytes both follow that order and differ in channel, time origin, tempo and
 * program changes. replaceFileWith puts the bytes on disk through a temporary file.
 */
#include "midifile/MidiFileWriter.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace MidiFileWriter
{
    namespace
    {
        // A note-on of velocity 0 is a note-off to every reader.
        juce::uint8 midiVelocity (int velocity) noexcept
        {
            // Velocities of 0 or below become 1 so the note still sounds; 200 becomes 127.
            return static_cast<juce::uint8> (juce::jlimit (1, 127, velocity));
        }

        int midiKey (int pitch) noexcept
        {
            // Out-of-range pitches are clamped, so 130 writes key 127 and can then share a key
            // with a real 127.
            return juce::jlimit (0, 127, pitch);
        }

        // Positions from hand-edited state may lie anywhere. A file's times
        // start at tick 0 and go up in deltas of at most 28 bits, so every
        // tick in that range can be written.
        juce::int64 fileTick (juce::int64 tick) noexcept
        {
            // A tick of -480 is written at 0, and anything past the 28-bit limit is written at the
            // limit.
            constexpr juce::int64 lastFileTick = 0x0fffffff;
            return juce::jlimit<juce::int64> (0, lastFileTick, tick);
        }

        juce::MidiMessage withTick (juce::MidiMessage message, juce::int64 tick)
        {
            message.setTimeStamp (static_cast<double> (fileTick (tick)));
            return message;
        }

        /** Within one written tick, the events of one channel and key: first the
            note-offs of notes that started at another tick, then each note-on,
            a note-on followed by its own note-off when both fall on this tick.
            Every other event keeps its place. Without this, a note inserted
            before the note that ends where it starts would be read as a note of
            no length followed by a stray note-off.
        */
        void orderSharedTicks (std::vector<PendingEvent>& events)
        {
            // Places of the run's events by channel and key.
            std::vector<std::vector<size_t>> groups (16 * 128);
            // This lists the groups filled in the current run, so only those are cleared rather
            // than all 2048.
            std::vector<size_t> used;
            std::unordered_set<int> startsHere;
            std::unordered_map<int, const PendingEvent*> ownOff;
            std::vector<PendingEvent> ordered;

            // A run is the stretch of consecutive events with the same clamped tick. Clamping
            // keeps the sorted order, so equal clamped ticks are always adjacent.
            for (size_t runStart = 0; runStart < events.size();)
            {
                const auto tick = fileTick (events[runStart].tick);
                auto runEnd = runStart + 1;
                while (runEnd < events.size() && fileTick (events[runEnd].tick) == tick)
                    ++runEnd;

                // A run of a single event needs no reordering, so the loop body is skipped for it.
                for (auto i = runStart; i < runEnd && runEnd - runStart > 1; ++i)
                {
                    const auto& m = events[i].message;
                    // Every event here comes from noteEvents, so it has a channel (1 to 16) and a
                    // key; channel 2, key 60 gives group 188.
                    const auto group = static_cast<size_t> ((m.getChannel() - 1) * 128 + m.getNoteNumber());
                    if (groups[group].empty())
                        used.push_back (group);
                    groups[group].push_back (i);
                }

                for (auto group : used)
                {
                    auto& places = groups[group];
                    if (places.size() > 1)
                    {
                        startsHere.clear();
                        ownOff.clear();
                        for (auto i : places)
                            if (! events[i].isOff)
                                startsHere.insert (events[i].noteId);
                        // An off whose note also starts at this tick is held back to follow its
                        // own on.
                        for (auto i : places)
                            if (events[i].isOff && startsHere.count (events[i].noteId) != 0)
                                ownOff.emplace (events[i].noteId, &events[i]);

                        // First come the offs of notes that started at an earlier tick, in their
                        // original order.
                        ordered.clear();
                        for (auto i : places)
                            if (events[i].isOff && startsHere.count (events[i].noteId) == 0)
                                ordered.push_back (events[i]);

                        // Then each on comes in its original order, followed at once by its off
                        // when the note ends at the same tick. For example, [on A, off B] with B
                        // started earlier becomes [off B, on A].
                        for (auto i : places)
                        {
                            if (events[i].isOff)
                                continue;

                            ordered.push_back (events[i]);
                            if (const auto off = ownOff.find (events[i].noteId); off != ownOff.end())
                                ordered.push_back (*off->second);
                        }

                        // Every off is placed exactly once, either first or after its on, so
                        // ordered has as many events as places. Writing back into the same slots
                        // leaves other groups' events where they were.
                        for (size_t k = 0; k < places.size(); ++k)
                            events[places[k]] = std::move (ordered[k]);
                    }

                    // Emptied here so every group is empty again before the next run.
                    places.clear();
                }

                used.clear();
                runStart = runEnd;
            }
        }
    } // namespace

    std::vector<PendingEvent> noteEvents (const std::vector<const ClipData*>& clips, bool relativeToClip, int forcedChannel)
    {
        std::vector<PendingEvent> events;

        for (const auto* clip : clips)
        {
            // A positive forcedChannel wins; otherwise the track number is used, clamped to 1 to
            // 16.
            const auto channel = forcedChannel > 0 ? forcedChannel : juce::jlimit (1, 16, clip->track);
            // In absolute mode a clip at quarter 8 starts at tick 7680.
            const auto clipStart = relativeToClip ? 0 : juce::int64 { clip->startQ } * Arrangement::ticksPerQuarter;

            for (const auto& note : clip->notes)
            {
                const auto key = midiKey (note.pitch);
                const auto on = clipStart + note.startTick;
                const auto off = on + note.lengthTicks;
                // events grows by two per note, so this numbers notes 0, 1, 2 and so on across all
                // clips, and both events of a pair share the number.
                const auto noteId = static_cast<int> (events.size() / 2);

                // Note-offs are plain 0x8n messages with velocity 0.
                events.push_back ({ on, juce::MidiMessage (0x90 | (channel - 1), key, midiVelocity (note.velocity)), noteId, false });
                events.push_back ({ off, juce::MidiMessage (0x80 | (channel - 1), key, 0), noteId, true });
            }
        }

        return events;
    }

    void insertInOrder (juce::MidiMessageSequence& sequence, std::vector<PendingEvent> events)
    {
        // A stable sort by tick is the order that inserting each event after the
        // last one with a tick not later than its own gives.
        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.tick < b.tick; });
        // This must run after the sort because it relies on events with the same tick being
        // adjacent.
        orderSharedTicks (events);

        for (auto& event : events)
            sequence.addEvent (withTick (std::move (event.message), event.tick));
    }

    void matchNotes (juce::MidiMessageSequence& sequence)
    {
        sequence.updateMatchedPairs();
        sequence.sort();
    }

    void addEndOfTrack (juce::MidiMessageSequence& sequence, juce::int64 tick)
    {
        sequence.addEvent (withTick (juce::MidiMessage::endOfTrack(), tick));
    }

    juce::MemoryBlock fileBytes (const juce::MidiMessageSequence& track)
    {
        juce::MidiFile file;
        // Together with writeTo's argument 1 below, this gives the fixed format-1, 960-tick
        // layout.
        file.setTicksPerQuarterNote (Arrangement::ticksPerQuarter);
        file.addTrack (track);

        juce::MemoryOutputStream out;
        file.writeTo (out, 1);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock clipFileBytes (const ClipData& clip, int program)
    {
        // Ends are taken relative to the clip. lastEnd stays 0 for an empty clip or one whose
        // notes all end at or before tick 0.
        juce::int64 lastEnd = 0;
        for (const auto& note : clip.notes)
            lastEnd = juce::jmax (lastEnd, juce::int64 { note.startTick } + note.lengthTicks);

        if (lastEnd <= 0)
            return {};

        juce::MidiMessageSequence sequence;
        // The default of -1, and any value outside 0 to 127, adds no program change.
        if (program >= 0 && program <= 127)
            sequence.addEvent (juce::MidiMessage::programChange (1, program), 0.0);
        insertInOrder (sequence, noteEvents ({ &clip }, true, 1));
        matchNotes (sequence);
        // For example, a single note at tick 0 with length 960 gives an end-of-track at tick 961.
        addEndOfTrack (sequence, lastEnd + 1);
        return fileBytes (sequence);
    }

    juce::MemoryBlock arrangementFileBytes (const std::vector<const ClipData*>& clips, int bpm, const Instruments::TrackPrograms* programs)
    {
        auto events = noteEvents (clips, false);
        if (events.empty())
            return {};

        juce::MidiMessageSequence sequence;
        // The tempo is clamped to 20 to 300 BPM; 120 BPM gives 60,000,000 / 120 = 500,000
        // microseconds per quarter.
        const auto microsecondsPerQuarter = juce::roundToInt (60'000'000.0 / juce::jlimit (Arrangement::minTempo, Arrangement::maxTempo, bpm));
        sequence.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter), 0.0);

        if (programs != nullptr)
        {
            // In the order of the tracks, each one whose clips hold notes.
            std::array<bool, Arrangement::maxTracks> hasNotes {};
            for (const auto* clip : clips)
                if (! clip->notes.empty())
                    hasNotes[(size_t) juce::jlimit (1, Arrangement::maxTracks, clip->track) - 1] = true;

            for (size_t i = 0; i < hasNotes.size(); ++i)
                if (const auto program = (*programs)[i]; hasNotes[i] && program >= 0 && program <= 127)
                    sequence.addEvent (juce::MidiMessage::programChange ((int) i + 1, program), 0.0);
        }

        insertInOrder (sequence, std::move (events));

        matchNotes (sequence);
        // The sequence holds at least the tempo and the notes here, so the last event exists and
        // carries the latest tick after sorting.
        const auto lastTick = sequence.getEventPointer (sequence.getNumEvents() - 1)->message.getTimeStamp();
        addEndOfTrack (sequence, static_cast<juce::int64> (lastTick) + 1);
        return fileBytes (sequence);
    }

    bool replaceFileWith (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        // The temporary file lies beside the target so the final overwrite stays on the same
        // volume.
        juce::TemporaryFile temporary (target);

        {
            juce::FileOutputStream out (temporary.getFile(), 16384);
            if (! out.openedOk())
                return false;

            if (! out.write (bytes.getData(), bytes.getSize()))
                return false;

            // Flushing before the status check makes errors from buffered writes visible.
            out.flush();
            if (out.getStatus().failed())
                return false;
        }

        // The target is replaced only after the whole write has succeeded; on any earlier return,
        // the temporary file is deleted when it goes out of scope.
        return temporary.overwriteTargetFileWithTemporary();
    }

    juce::File withMidiExtension (const juce::File& target)
    {
        // Lowercasing makes ".MID" and ".Midi" count as well.
        const auto name = target.getFileName().toLowerCase();
        if (name.endsWith (".mid") || name.endsWith (".midi"))
            return target;

        // An existing extension is replaced, so "song.txt" becomes "song.mid".
        return target.withFileExtension (".mid");
    }
} // namespace MidiFileWriter

bool writeMidiFile (const juce::File& file, const std::vector<const ClipData*>& clips, int bpm)
{
    using namespace MidiFileWriter;

    const auto bytes = arrangementFileBytes (clips, bpm);
    // Empty bytes stop the call before replaceFileWith, so no file is created or overwritten.
    return ! bytes.isEmpty() && replaceFileWith (withMidiExtension (file), bytes);
}
