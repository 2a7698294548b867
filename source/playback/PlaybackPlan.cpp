#include "playback/PlaybackPlan.h"

#include <algorithm>
#include <initializer_list>

namespace
{
    using Events = std::vector<PlaybackPlan::Event>;

    constexpr int digitBits = 9;
    constexpr size_t digits = 1 << digitBits;
    static_assert ((PlaybackPlan::endTick >> digitBits) < (juce::int64) digits, "two digits hold every tick");

    /** The events of the lists, one list after the other, into a stable
        order of one digit of their ticks: the digit at shift.
    */
    void sortByDigit (std::initializer_list<const Events*> lists, int shift, Events& into)
    {
        const auto digit = [shift] (const PlaybackPlan::Event& e) { return (size_t) (e.tick >> shift) & (digits - 1); };

        std::array<size_t, digits + 1> first {};
        size_t count = 0;
        for (const auto* list : lists)
        {
            count += list->size();
            for (const auto& event : *list)
                ++first[digit (event) + 1];
        }
        for (size_t i = 1; i < first.size(); ++i)
            first[i] += first[i - 1];

        into.resize (count);
        for (const auto* list : lists)
            for (const auto& event : *list)
                into[first[digit (event)]++] = event;
    }
} // namespace

size_t PlaybackPlan::firstEventFrom (juce::int64 tick) const noexcept
{
    const auto found = std::lower_bound (events.begin(), events.end(), tick, [] (const Event& e, juce::int64 t) { return e.tick < t; });
    return (size_t) std::distance (events.begin(), found);
}

const PlaybackPlan::Span* PlaybackPlan::spanAt (int channel, int key, juce::int64 tick) const noexcept
{
    if (channel < 1 || channel > 16 || key < 0 || key > 127)
        return nullptr;

    const auto& list = spans[indexOf (channel, key)];
    const auto after = std::upper_bound (list.begin(), list.end(), tick, [] (juce::int64 t, const Span& s) { return t < s.start; });
    return after != list.begin() && tick < std::prev (after)->end ? &*std::prev (after) : nullptr;
}

bool PlaybackPlan::soundsAt (int channel, int key, juce::int64 tick) const noexcept
{
    return spanAt (channel, key, tick) != nullptr;
}

bool PlaybackPlan::soundsFrom (int channel, int key, juce::int64 from, juce::int64 tick) const noexcept
{
    const auto* span = spanAt (channel, key, tick);
    return span != nullptr && span->start == from;
}

PlaybackPlan PlaybackPlan::of (const ArrangementSnapshot& snapshot)
{
    PlaybackPlan plan;
    plan.midiOut = snapshot.midiOut;

    struct Note
    {
        juce::int64 start, end;
        juce::uint8 velocity;
    };

    // The notes each channel and key plays, gathered in one list by key: how
    // many each key has is counted first, so the list is filled in place.
    const auto keyOf = [] (const ClipData& clip, const ClipNote& note) { return indexOf (juce::jlimit (1, 16, clip.track), juce::jlimit (0, 127, note.pitch)); };
    const auto playable = [] (juce::int64 clipStart, const ClipNote& note) {
        const auto start = clipStart + note.startTick;
        return note.lengthTicks > 0 && start >= 0 && start < endTick;
    };

    std::vector<size_t> firstOfKey (16 * 128 + 1, 0);
    for (const auto& clip : snapshot.clips)
    {
        const auto clipStart = juce::int64 { clip->data.startQ } * Arrangement::ticksPerQuarter;
        for (const auto& note : clip->data.notes)
            if (playable (clipStart, note))
                ++firstOfKey[keyOf (clip->data, note) + 1];
    }
    for (size_t i = 1; i < firstOfKey.size(); ++i)
        firstOfKey[i] += firstOfKey[i - 1];

    // Programs go to the channels that play notes.
    const auto trackPrograms = snapshot.trackPrograms();
    for (size_t channel = 0; channel < plan.programs.size(); ++channel)
        if (firstOfKey[(channel + 1) * 128] > firstOfKey[channel * 128])
            plan.programs[channel] = trackPrograms[channel];

    std::vector<Note> notes (firstOfKey.back());
    {
        auto next = firstOfKey;
        for (const auto& clip : snapshot.clips)
        {
            const auto clipStart = juce::int64 { clip->data.startQ } * Arrangement::ticksPerQuarter;
            for (const auto& note : clip->data.notes)
            {
                if (! playable (clipStart, note))
                    continue;

                const auto start = clipStart + note.startTick;
                notes[next[keyOf (clip->data, note)]++] = { start, juce::jmin (endTick, start + note.lengthTicks), (juce::uint8) juce::jlimit (1, 127, note.velocity) };
            }
        }
    }

    // Each key's notes in time; where two overlap the earlier ends where the
    // later starts. The note-offs and note-ons go into two lists, each in
    // the order of channels and keys.
    std::vector<Event> offs, ons;
    offs.reserve (notes.size());
    ons.reserve (notes.size());
    for (size_t i = 0; i + 1 < firstOfKey.size(); ++i)
    {
        const auto first = notes.begin() + (std::ptrdiff_t) firstOfKey[i];
        const auto last = notes.begin() + (std::ptrdiff_t) firstOfKey[i + 1];
        if (first == last)
            continue;

        // Of notes starting at one tick the one listed first ends at once.
        std::stable_sort (first, last, [] (const Note& a, const Note& b) { return a.start < b.start; });

        const auto channel = (juce::uint8) (i / 128 + 1);
        const auto key = (juce::uint8) (i % 128);
        plan.spans[i].reserve ((size_t) std::distance (first, last));
        for (auto n = first; n != last; ++n)
        {
            auto end = n->end;
            if (n + 1 != last)
                end = juce::jmin (end, (n + 1)->start);
            if (end <= n->start)
                continue;

            plan.spans[i].push_back ({ n->start, end });
            ons.push_back ({ n->start, channel, key, n->velocity });
            offs.push_back ({ end, channel, key, 0 });
        }
    }

    notes = {};

    // In time, and at one tick note-offs before note-ons, each by channel and
    // key (no two events are alike in all four): a stable sort by tick of the
    // note-offs and then the note-ons, by the tick's low bits and then its
    // high bits. (Put straight into their places by tick, the events would
    // each land far from the last, which costs a cache miss per event once
    // the plan is larger than the cache.)
    std::vector<Event> byLowDigit;
    sortByDigit ({ &offs, &ons }, 0, byLowDigit);
    offs = {};
    ons = {};
    sortByDigit ({ &byLowDigit }, digitBits, plan.events);

    return plan;
}
