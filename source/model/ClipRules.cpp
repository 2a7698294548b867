/*
 * Decides where groups of clips may go on the lanes and the timeline. moved shifts clips by lanes
 * and quarters, then checks them with keepsTheRules. placed works out a lane offset with
 * placeOffset, then scans forward one quarter at a time, calling moved at each. whyNotMoved and
 * whyNotPlaced retrace the same checks to report the first rule broken. Lanes are 0-based and map
 * onto 1-based tracks, with tracks past numTracks shown in the last lane; results are new ClipData
 * vectors.
 */
#include "model/ClipRules.h"

#include <algorithm>
#include <limits>

namespace ClipPlacement
{
    namespace
    {
        int laneOf (int track, int numTracks) noexcept
        {
            // Example with 4 tracks: track 2 is lane 1, track 6 is lane 3, and track 0 is lane 0.
            return track < 1 ? 0 : juce::jmin (track, numTracks) - 1;
        }

        struct PlaceOffset
        {
            int lanes;      ///< how many lanes the clips move down (or up)
            int firstStart; ///< the earliest clip's start, which goes where the clips are placed
        };

        /** Where clips placed at a lane go: their top lane to that lane, or as
            far down as all their lanes fit; none when they span more lanes
            than there are.
        */
        std::optional<PlaceOffset> placeOffset (const std::vector<ClipData>& clips, int lane, int numTracks)
        {
            // Both start at extremes so the first clip sets them; callers pass a nonempty list.
            auto topLane = std::numeric_limits<int>::max(), bottomLane = 0;
            auto firstStart = std::numeric_limits<int>::max();
            for (const auto& clip : clips)
            {
                topLane = juce::jmin (topLane, laneOf (clip.track, numTracks));
                bottomLane = juce::jmax (bottomLane, laneOf (clip.track, numTracks));
                firstStart = juce::jmin (firstStart, clip.startQ);
            }

            // The group's top lane goes to lane unless its height would push it past the last
            // lane. Example: 4 tracks, clips on lanes 1 and 2, lane 3 asked gives min(3, 4 - 1 -
            // 1) - 1 = 1, so they land on lanes 2 and 3.
            const auto laneOffset = juce::jmin (lane, numTracks - 1 - (bottomLane - topLane)) - topLane;
            // A negative new top lane means the group spans more lanes than there are tracks.
            if (laneOffset + topLane < 0)
                return std::nullopt;

            return PlaceOffset { laneOffset, firstStart };
        }
    } // namespace

    bool keepsTheRules (const std::vector<ClipData>& clips, int numTracks, const std::vector<const ClipData*>& others)
    {
        // Real track numbers are checked, not lanes, so a clip on a track past numTracks fails
        // here.
        for (const auto& clip : clips)
            if (clip.track < 1 || clip.track > numTracks || ! fitsTimeline (clip.startQ, clip.lengthQ)
                || ClipRules::wouldOverlap (others, clip.track, clip.startQ, clip.lengthQ, nullptr))
                return false;

        // Clips shown in one lane (tracks beyond the last) land on one track.
        for (size_t i = 0; i < clips.size(); ++i)
            for (size_t j = i + 1; j < clips.size(); ++j)
                if (clips[i].track == clips[j].track && ClipRules::spansOverlap (clips[i].startQ, clips[i].lengthQ, clips[j].startQ, clips[j].lengthQ))
                    return false;

        return true;
    }

    std::vector<const ClipData*> othersThan (const ArrangementSnapshot& snapshot, const std::vector<ClipId>& ids)
    {
        std::vector<const ClipData*> others;
        others.reserve (snapshot.clips.size());
        for (const auto& clip : snapshot.clips)
            if (std::find (ids.begin(), ids.end(), clip->id) == ids.end())
                others.push_back (&clip->data);
        return others;
    }

    bool fitsTimeline (juce::int64 startQ, juce::int64 lengthQ) noexcept
    {
        // The bound becomes the clip's own length when that is longer than the timeline, so such a
        // clip fits only at 0.
        return startQ >= 0 && startQ + lengthQ <= juce::jmax<juce::int64> (Arrangement::timelineQuarters, lengthQ);
    }

    std::optional<std::vector<ClipData>> moved (const std::vector<ClipData>& clips, int laneOffset, int quarterOffset, int numTracks,
                                                const std::vector<const ClipData*>& others)
    {
        auto result = clips;
        for (auto& clip : result)
        {
            // Sums are 64-bit so large offsets cannot overflow before the range check.
            const auto lane = juce::int64 { laneOf (clip.track, numTracks) } + laneOffset;
            const auto start = juce::int64 { clip.startQ } + quarterOffset;
            // This bounds only the start; each clip's end is checked afterwards by keepsTheRules.
            if (lane < 0 || lane >= numTracks || start < 0 || start > Arrangement::timelineQuarters)
                return std::nullopt;

            clip.track = static_cast<int> (lane) + 1;
            clip.startQ = static_cast<int> (start);
        }

        if (! keepsTheRules (result, numTracks, others))
            return std::nullopt;

        return result;
    }

    std::optional<std::vector<ClipData>> placed (const std::vector<ClipData>& clips, int lane, int startQ, int numTracks,
                                                 const std::vector<const ClipData*>& others)
    {
        if (clips.empty())
            return std::nullopt;

        const auto offset = placeOffset (clips, lane, numTracks);
        if (! offset.has_value())
            return std::nullopt;

        // The first quarter from startQ where moved succeeds wins; each try reruns the full rule
        // check.
        for (auto q = juce::jmax (0, startQ); q < Arrangement::timelineQuarters; ++q)
            if (auto result = moved (clips, offset->lanes, q - offset->firstStart, numTracks, others))
                return result;

        return std::nullopt;
    }

    Refusal whyNotMoved (const std::vector<ClipData>& clips, int laneOffset, int quarterOffset, int numTracks, const std::vector<const ClipData*>& others)
    {
        using Rule = Refusal::Rule;
        std::vector<ClipData> result;
        for (auto clip : clips)
        {
            const auto lane = juce::int64 { laneOf (clip.track, numTracks) } + laneOffset;
            const auto start = juce::int64 { clip.startQ } + quarterOffset;
            // Rules are tried in the order lanes, first bar, last bar, clip by clip, and the first
            // failure is returned.
            if (lane < 0 || lane >= numTracks)
                return { Rule::lanes };
            if (start < 0)
                return { Rule::firstBar };
            if (! fitsTimeline (start, clip.lengthQ))
                return { Rule::lastBar };

            clip.track = static_cast<int> (lane) + 1;
            clip.startQ = static_cast<int> (start);
            result.push_back (clip);
        }

        // Overlaps are checked only after every clip has passed the bounds, as in moved.
        for (size_t i = 0; i < result.size(); ++i)
        {
            const auto& clip = result[i];
            if (ClipRules::wouldOverlap (others, clip.track, clip.startQ, clip.lengthQ, nullptr))
                return { Rule::anotherClip, clip.track };

            for (size_t j = i + 1; j < result.size(); ++j)
                if (clip.track == result[j].track && ClipRules::spansOverlap (clip.startQ, clip.lengthQ, result[j].startQ, result[j].lengthQ))
                    return { Rule::anotherClip, clip.track };
        }

        return {};
    }

    Refusal whyNotPlaced (const std::vector<ClipData>& clips, int lane, int startQ, int numTracks, const std::vector<const ClipData*>& others)
    {
        if (clips.empty())
            return {};

        const auto offset = placeOffset (clips, lane, numTracks);
        if (! offset.has_value())
            return { Refusal::Rule::lanes };

        // Only the asked-for start is examined, not the later quarters placed goes on to try.
        const auto why = whyNotMoved (clips, offset->lanes, juce::jmax (0, startQ) - offset->firstStart, numTracks, others);
        // This never returns none: when the clips fit at the asked place, lastBar is still
        // reported.
        return why.rule != Refusal::Rule::none ? why : Refusal { Refusal::Rule::lastBar };
    }
} // namespace ClipPlacement
