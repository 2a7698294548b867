#pragma once

#include "model/Arrangement.h"

#include <vector>

//==============================================================================
/** 16 tracks x 33 clips of a bar back to back, each with notesPerClip notes
    spread evenly over the bar and across four octaves.
*/
inline std::vector<ClipData> fullLanes (int notesPerClip)
{
    std::vector<ClipData> clips;
    for (int track = 1; track <= 16; ++track)
        for (int start = 0; start < 132; start += 4)
        {
            ClipData clip { track, start, 4, {} };
            clip.notes.reserve ((size_t) notesPerClip);
            for (int n = 0; n < notesPerClip; ++n)
                clip.notes.push_back ({ 40 + (n * 7) % 48, n * 3800 / notesPerClip, 120, 100 });
            clips.push_back (std::move (clip));
        }
    return clips;
}

/** 16 tracks x 33 clips x 200 notes: the largest arrangement a user can make
    with full lanes, clips of a bar back to back, their notes across four
    octaves.
*/
inline std::vector<ClipData> largestArrangement() { return fullLanes (200); }

/** The notes a clip of fullLanes holds for an arrangement of about 100,000,
    250,000, 500,000 and a million notes; the last is the million-note
    arrangement (16 x 33 x 1,900 = 1,003,200 notes).
*/
constexpr int notesPerClipOfSizes[] { 200, 475, 950, 1900 };
constexpr int millionNotesPerClip = 1900;
