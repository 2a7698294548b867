#include "playback/PlaybackPlan.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

namespace
{
    /** The plan's events as the rules give them, plainly: each key's notes in
        time (the first of two at one tick ending at once), each cut where the
        next starts, then all sorted by tick, note-offs first, channel, key.
    */
    std::vector<PlaybackPlan::Event> plainly (const ArrangementSnapshot& snapshot)
    {
        std::map<std::pair<int, int>, std::vector<std::tuple<juce::int64, juce::int64, int>>> byKey;
        for (const auto& clip : snapshot.clips)
            for (const auto& note : clip->data.notes)
            {
                const auto start = juce::int64 { clip->data.startQ } * 960 + note.startTick;
                if (note.lengthTicks > 0 && start >= 0 && start < PlaybackPlan::endTick)
                    byKey[{ juce::jlimit (1, 16, clip->data.track), juce::jlimit (0, 127, note.pitch) }].push_back (
                        { start, juce::jmin (PlaybackPlan::endTick, start + note.lengthTicks), juce::jlimit (1, 127, note.velocity) });
            }

        std::vector<PlaybackPlan::Event> events;
        for (auto& [key, notes] : byKey)
        {
            std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return std::get<0> (a) < std::get<0> (b); });
            for (size_t n = 0; n < notes.size(); ++n)
            {
                const auto [start, end, velocity] = notes[n];
                const auto cut = n + 1 < notes.size() ? juce::jmin (end, std::get<0> (notes[n + 1])) : end;
                if (cut <= start)
                    continue;
                events.push_back ({ start, (juce::uint8) key.first, (juce::uint8) key.second, (juce::uint8) velocity });
                events.push_back ({ cut, (juce::uint8) key.first, (juce::uint8) key.second, 0 });
            }
        }

        std::sort (events.begin(), events.end(), [] (const auto& a, const auto& b) {
            return std::make_tuple (a.tick, a.isNoteOn(), a.channel, a.key) < std::make_tuple (b.tick, b.isNoteOn(), b.channel, b.key);
        });
        return events;
    }
} // namespace

// Overlapping notes, notes at one tick, of no length, before the timeline
// and past its end, on tracks and keys out of range: the plan plays what the
// rules say, in order.
TEST (PlaybackPlan, PlaysEachKeysNotesInTimeAndInOrder)
{
    std::mt19937 random (5);
    for (int round = 0; round < 100; ++round)
    {
        ArrangementSnapshot snapshot;
        for (int c = 0, clips = 1 + (int) (random() % 12); c < clips; ++c)
        {
            ClipData clip { (int) (random() % 19) - 1, (int) (random() % 140) - 4, 4, {} };
            for (int n = 0, notes = (int) (random() % 200); n < notes; ++n)
                clip.notes.push_back ({ 58 + (int) (random() % 6) + (random() % 50 == 0 ? 200 : 0), (int) (random() % 8000) - 100,
                                        (int) (random() % 2000) - 50, (int) (random() % 140) - 5 });
            snapshot.clips.push_back (std::make_shared<const Clip> (Clip { 0, std::move (clip) }));
        }

        const auto plan = PlaybackPlan::of (snapshot);
        const auto expected = plainly (snapshot);
        ASSERT_EQ (plan.events.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto& a = plan.events[i];
            const auto& b = expected[i];
            ASSERT_TRUE (a.tick == b.tick && a.channel == b.channel && a.key == b.key && a.velocity == b.velocity) << "round " << round << ", event " << i;
            if (a.isNoteOn())
            {
                ASSERT_TRUE (plan.soundsAt (a.channel, a.key, a.tick));
            }
        }
    }
}
