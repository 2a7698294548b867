/*
 * Checks the bytes of the MIDI files the writer produces: a format-1 header with one track, a
 * track chunk that opens with a tempo event, then note events using running status and an
 * end-of-track event. Written sends each case through writeMidiFile into a fresh temporary folder
 * and keeps the clips alive for the pointers it passes. trackData and spaced let the expected
 * events be written as grouped hex. The cases cover event order at shared ticks, clamping of
 * values outside MIDI's ranges, the file-name extension rule, whole-or-nothing replacement of a
 * file, and program changes.
 */
#include "midifile/MidiFileWriter.h"
#include "support/MidiBytes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace MidiBytes;

namespace
{
    // MThd chunk of length 6: format 1, one track, division 0x03C0 = 960 ticks per quarter note.
    const juce::String header1Track = "4D 54 68 64 00 00 00 06 00 01 00 01 03 C0";
    // Delta 0, then a set-tempo meta event with 3 data bytes: 0x07A120 = 500000 microseconds per
    // quarter, which is 120 BPM.
    const juce::String tempo = "00 FF 51 03 07 A1 20";

    /** Writes clips to a fresh temporary target and returns the bytes written. */
    struct Written
    {
        // Takes the clips by value, so the pointers handed to writeMidiFile point at this object's
        // own copies. Because clips is declared first, it is complete before the body takes their
        // addresses.
        explicit Written (std::vector<ClipData> clipsIn, const juce::String& name = "out.mid")
            : clips (std::move (clipsIn))
        {
            std::vector<const ClipData*> pointers;
            for (auto& c : clips)
                pointers.push_back (&c);

            // TemporaryFile only names a fresh path; it is turned into a directory here so the
            // target has a folder to be written into.
            target = folder.getFile().getChildFile (name);
            folder.getFile().createDirectory();
            ok = writeMidiFile (target, pointers);
        }

        juce::String trackData() const
        {
            // Reads through withMidiExtension because the writer may change the name's extension
            // (see ExtensionRule). It skips the 14-byte header chunk and the 8-byte MTrk id and
            // length, leaving only the events.
            const auto bytes = read (MidiFileWriter::withMidiExtension (target));
            return hex (Bytes (bytes.begin() + 22, bytes.end()));
        }

        std::vector<ClipData> clips;
        juce::TemporaryFile folder;
        juce::File target;
        bool ok = false;
    };

    // Strips spaces and '|' so expected bytes can be grouped one event per '|' and still compare
    // equal to hex output, which has neither.
    juce::String spaced (const juce::String& s) { return s.removeCharacters (" |"); }
} // namespace

TEST (MidiFileWriter, ThreeNoteExampleByteForByte)
{
    // Track 2 becomes channel 1 (0x91). Its clip starts at quarter 4, tick 3840, which is 2880
    // ticks after the note-offs at 960: 2880 = 22·128 + 64, so the delta is 96 40.
    Written w ({ { 1, 0, 4, { { 60, 0, 960, 100 }, { 64, 0, 960, 90 } } },
                 { 2, 4, 4, { { 48, 0, 480, 127 } } } });
    ASSERT_TRUE (w.ok);

    const auto bytes = read (w.target);
    EXPECT_EQ (bytes.size(), 58u);
    // The track length is 0x24 = 36 = 7 tempo bytes + 29 event bytes, so the file is 14 + 8 + 36 =
    // 58 bytes. The end-of-track comes one tick after the last note-off at 4320.
    EXPECT_EQ (hex (bytes), spaced (header1Track + "4D 54 72 6B 00 00 00 24" + tempo + "00 90 3C 64 | 00 40 5A | 87 40 80 3C 00 | 00 40 00 | 96 40 91 30 7F | 83 60 81 30 00 | 01 FF 2F 00"));
}

TEST (MidiFileWriter, SingleNoteFile)
{
    Written w ({ { 1, 0, 4, { { 60, 0, 960, 100 } } } });
    ASSERT_TRUE (w.ok);
    const auto bytes = read (w.target);
    // 14 header bytes + 8 chunk-header bytes + 0x14 = 20 track bytes.
    EXPECT_EQ (bytes.size(), 42u);
    EXPECT_EQ (hex (Bytes (bytes.begin() + 14, bytes.begin() + 22)), juce::String ("4D54726B00000014"));
    EXPECT_EQ (w.trackData(), spaced (tempo + "00 90 3C 64 87 40 80 3C 00 01 FF 2F 00"));
}

TEST (MidiFileWriter, EventOrderAndNoteMatching)
{
    struct Case
    {
        const char* name;
        std::vector<ClipData> clips;
        juce::String track;
    };

    // In the expected bytes, deltas are MIDI variable-length quantities: 87 40 = 7·128 + 64 = 960
    // ticks, 83 60 = 480, and B4 40 = 6720, which is the clip at quarter 8 (tick 7680) minus 960.
    // Tracks clamp to channels 0–15, keys to 0–127 and velocities to 1–127, so track 20 with key
    // 188 and velocity 200 becomes 9F 7F 7F.
    const Case cases[] = {
        { "zero length: on before off",
          { { 1, 0, 4, { { 60, 0, 0, 100 } } } },
          tempo + "00 90 3C 64 | 00 80 3C 00 | 01 FF 2F 00" },
        { "back to back, first inserted first",
          { { 1, 0, 4, { { 60, 0, 960, 100 }, { 60, 960, 960, 100 } } } },
          tempo + "00 90 3C 64 | 87 40 80 3C 00 | 00 90 3C 64 | 87 40 80 3C 00 | 01 FF 2F 00" },
        // At a shared tick the note that ends goes off before the note that
        // starts goes on, whichever was inserted first.
        { "back to back, later note inserted first",
          { { 1, 0, 4, { { 60, 960, 960, 100 }, { 60, 0, 960, 100 } } } },
          tempo + "00 90 3C 64 | 87 40 80 3C 00 | 00 90 3C 64 | 87 40 80 3C 00 | 01 FF 2F 00" },
        { "back to back in two clips, later clip first",
          { { 1, 1, 4, { { 60, 0, 960, 100 } } }, { 1, 0, 4, { { 60, 0, 960, 100 } } } },
          tempo + "00 90 3C 64 | 87 40 80 3C 00 | 00 90 3C 64 | 87 40 80 3C 00 | 01 FF 2F 00" },
        { "a zero-length note where another ends, inserted first",
          { { 1, 0, 4, { { 60, 960, 0, 90 }, { 60, 0, 960, 100 } } } },
          tempo + "00 90 3C 64 | 87 40 80 3C 00 | 00 90 3C 5A | 00 80 3C 00 | 01 FF 2F 00" },
        { "other keys at the shared tick keep their order",
          { { 1, 0, 4, { { 60, 960, 960, 100 }, { 64, 960, 960, 100 }, { 60, 0, 960, 100 }, { 62, 0, 960, 100 } } } },
          tempo + "00 90 3C 64 | 00 3E 64 | 87 40 80 3C 00 | 00 90 40 64 | 00 3C 64 | 00 80 3E 00 | 87 40 3C 00 | 00 40 00 | 01 FF 2F 00" },
        { "overlapping notes of one key get a note-off at the later note-on",
          { { 1, 0, 4, { { 60, 0, 960, 100 }, { 60, 480, 960, 100 } } } },
          tempo + "00 90 3C 64 | 83 60 80 3C 00 | 00 90 3C 64 | 83 60 80 3C 00 | 83 60 3C 00 | 01 FF 2F 00" },
        { "the same key on two tracks does not interact",
          { { 1, 0, 4, { { 60, 0, 960, 100 } } }, { 2, 0, 4, { { 60, 480, 960, 100 } } } },
          tempo + "00 90 3C 64 | 83 60 91 3C 64 | 83 60 80 3C 00 | 83 60 81 3C 00 | 01 FF 2F 00" },
        // Values from a hand-edited state are brought into MIDI's ranges: a
        // velocity of 0 would make the note-on a note-off.
        { "velocity, key and channel limited to their ranges",
          { { 20, 0, 4, { { 60 + 128, 0, 10, 200 } } }, { -3, 0, 4, { { -5, 0, 10, 0x17f } } } },
          tempo + "00 9F 7F 7F | 00 90 00 7F | 0A 8F 7F 00 | 00 80 00 00 | 01 FF 2F 00" },
        { "velocities below 1 sound at 1, from 256 on at 127",
          { { 1, 0, 4, { { 60, 0, 10, 0 }, { 61, 0, 10, -7 }, { 62, 0, 10, 256 }, { 63, 0, 10, 1 }, { 64, 0, 10, 127 } } } },
          tempo + "00 90 3C 01 | 00 3D 01 | 00 3E 7F | 00 3F 01 | 00 40 7F | 0A 80 3C 00 | 00 3D 00 | 00 3E 00 | 00 3F 00 | 00 40 00 | 01 FF 2F 00" },
        { "clips in reverse time order",
          { { 1, 8, 4, { { 60, 0, 960, 100 } } }, { 1, 0, 4, { { 62, 0, 960, 100 } } } },
          tempo + "00 90 3E 64 | 87 40 80 3E 00 | B4 40 90 3C 64 | 87 40 80 3C 00 | 01 FF 2F 00" },
        // Positions from a hand-edited state: a file's times start at 0 and its
        // deltas hold 28 bits.
        { "a note from before tick 0 starts at 0",
          { { 1, 0, 4, { { 60, -960, 1920, 100 } } } },
          tempo + "00 90 3C 64 | 87 40 80 3C 00 | 01 FF 2F 00" },
        { "ticks far below 0",
          { { 1, 0, 4, { { 60, std::numeric_limits<int>::min(), 10, 100 } } } },
          tempo + "00 90 3C 64 | 00 80 3C 00 | 01 FF 2F 00" },
        { "a note beyond the last tick a file holds ends there",
          { { 1, 0, 4, { { 60, 0x0fffffff - 10, 100, 100 } } } },
          tempo + "FF FF FF 75 90 3C 64 | 0A 80 3C 00 | 00 FF 2F 00" },
    };

    // In the last case FF FF FF 75 is 0x0FFFFFFF − 10. The note-off is cut 10 ticks later at
    // 0x0FFFFFFF, and the end-of-track then has delta 00 instead of 01.
    for (const auto& c : cases)
    {
        Written w (c.clips);
        ASSERT_TRUE (w.ok) << c.name;
        EXPECT_EQ (w.trackData(), spaced (c.track)) << c.name;
    }
}

// A chosen name keeps its extension only when it is .mid or .midi in any letter case; any other
// extension is replaced by .mid and a missing one is added. Exactly one file may remain in the
// folder afterwards.
TEST (MidiFileWriter, ExtensionRule)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    const Case cases[] = { { "song", "song.mid" }, { "song.txt", "song.mid" }, { "take.1", "take.mid" }, { "song.MIDI", "song.MIDI" }, { "song.midi", "song.midi" }, { "a.Mid", "a.Mid" } };

    for (const auto& c : cases)
    {
        Written w ({ { 1, 0, 4, { { 60, 0, 960, 100 } } } }, c.chosen);
        ASSERT_TRUE (w.ok) << c.chosen;
        const auto folder = w.folder.getFile();
        EXPECT_TRUE (folder.getChildFile (c.written).existsAsFile()) << c.chosen;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << c.chosen;
    }
}

// Neither an empty clip list nor clips without notes give a file. writeMidiFile returns false, an
// existing target keeps its content, and no other file appears.
TEST (MidiFileWriter, NothingToWriteTouchesNoFile)
{
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto target = folder.getFile().getChildFile ("song.mid");
    target.replaceWithText ("precious");

    EXPECT_FALSE (writeMidiFile (target, {}));
    ClipData empty { 1, 0, 4, {} };
    EXPECT_FALSE (writeMidiFile (target, { &empty, &empty }));
    EXPECT_EQ (target.loadFileAsString(), "precious");
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1);
}

// The 42-byte result must replace the far longer old file entirely, with no old content left after
// it.
TEST (MidiFileWriter, ReplacesAnExistingFileWholeOrNotAtAll)
{
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto target = folder.getFile().getChildFile ("song.mid");
    target.replaceWithText (juce::String::repeatedString ("old content ", 1000));

    ClipData clip { 1, 0, 4, { { 60, 0, 960, 100 } } };
    ASSERT_TRUE (writeMidiFile (target, { &clip }));
    EXPECT_EQ (target.getSize(), 42);

    // A folder that cannot be written: false, and the target stays as it was.
    const auto locked = folder.getFile().getChildFile ("locked");
    locked.createDirectory();
    const auto lockedTarget = locked.getChildFile ("keep.mid");
    lockedTarget.replaceWithText ("keep me");
    locked.setReadOnly (true);
    // Creating a probe file tells whether the read-only flag is enforced. When it is not, the
    // locked-folder checks are skipped rather than failed.
    const auto permissionsApply = ! locked.getChildFile ("probe").create().wasOk(); // root ignores them
    if (permissionsApply)
    {
        EXPECT_FALSE (writeMidiFile (lockedTarget, { &clip }));
        EXPECT_EQ (lockedTarget.loadFileAsString(), "keep me");
    }
    // These run whether or not the checks did, so the folder is writable again afterwards.
    locked.getChildFile ("probe").deleteFile();
    locked.setReadOnly (false);

    // A target whose parent folders do not exist also fails.
    EXPECT_FALSE (writeMidiFile (folder.getFile().getChildFile ("no/such/folder/x.mid"), { &clip }));
}

// Program changes come at tick 0, ahead of every note, on each track's channel: 40 gives C0 28,
// and 116 on track 3 gives C2 74. Track 2's 46 is dropped because its clip has no notes. Track 3's
// note starts at tick 960 after track 1's note-off at the same tick.
TEST (MidiFileWriter, ProgramsLeadTheTracksThatHaveNotes)
{
    // Track 1 plays from tick 0, track 2's clip is empty, track 3 starts a
    // quarter later; programs 40, 46 and 116.
    const ClipData first { 1, 0, 4, { { 60, 0, 960, 100 } } };
    const ClipData empty { 2, 0, 4, {} };
    const ClipData third { 3, 1, 4, { { 64, 0, 960, 90 } } };
    const std::vector<const ClipData*> clips { &first, &empty, &third };

    // Index i holds the program for track i + 1; -1 means none.
    Instruments::TrackPrograms programs {};
    programs.fill (-1);
    programs[0] = 40;
    programs[1] = 46;
    programs[2] = 116;

    const auto bytes = MidiFileWriter::arrangementFileBytes (clips, 120, &programs);
    const Bytes written ((const juce::uint8*) bytes.getData(), (const juce::uint8*) bytes.getData() + bytes.getSize());
    EXPECT_EQ (hex (written), spaced (header1Track + "4D 54 72 6B 00 00 00 23" + tempo + "00 C0 28 | 00 C2 74 | 00 90 3C 64 | 87 40 80 3C 00 | 00 92 40 5A | 87 40 82 40 00 | 01 FF 2F 00"));

    // A dragged-out clip: its program on channel 1.
    const auto clipBytes = MidiFileWriter::clipFileBytes (third, 116);
    // A single clip goes on channel 0 with no tempo event, and its startQ of 1 does not shift it,
    // so its note starts at tick 0. The track is 0x10 = 16 bytes.
    const Bytes clipWritten ((const juce::uint8*) clipBytes.getData(), (const juce::uint8*) clipBytes.getData() + clipBytes.getSize());
    EXPECT_EQ (hex (clipWritten), spaced (header1Track + "4D 54 72 6B 00 00 00 10" + "00 C0 74 | 00 90 40 5A | 87 40 80 40 00 | 01 FF 2F 00"));

    // No programs: the bytes of a file without any.
    programs.fill (-1);
    // All programs at -1 must give exactly the bytes of the call without programs, and so must -1
    // for a clip.
    EXPECT_EQ (MidiFileWriter::arrangementFileBytes (clips, 120, &programs), MidiFileWriter::arrangementFileBytes (clips, 120));
    EXPECT_EQ (MidiFileWriter::clipFileBytes (third, -1), MidiFileWriter::clipFileBytes (third));
}
