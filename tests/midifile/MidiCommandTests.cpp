/*
 * Tests the editor's MIDI commands: Save MIDI, Load MIDI, import to tracks, clip and track export,
 * and the instruments-as-programs switch. CommandFixture replaces the editor's message,
 * file-chooser and confirm callbacks with lambdas that record each call in a vector. A test can
 * then check what would have been shown, and play the user's part by calling a stored completion
 * or answer itself. Input files are built from raw bytes with MidiBytes in each fixture's
 * temporary folder. Results are read back with juce::MidiFile or the project's reader. Several
 * cases check that a completion run after the editor is gone changes nothing.
 */
#include "support/EditorTestAccess.h"
#include "support/MidiBytes.h"

#include "midifile/MidiFileReader.h"
#include "midifile/MidiFileWriter.h"
#include "model/StateDocument.h"

#include <gtest/gtest.h>

#include <optional>

using Access = CarvolinEditorTestAccess;
using namespace TestHelpers;

namespace
{
    // One recorded showMessage call, compared field by field against the expected icon, title and
    // text.
    struct Message
    {
        juce::MessageBoxIconType icon;
        juce::String title, text;
    };

    /** An editor whose dialogs are recorded instead of shown. */
    struct CommandFixture : EditorFixture
    {
        // The temporary file's path is turned into a directory so tests can create children in it.
        // The three dialog hooks are then swapped for recorders, so no window ever opens.
        CommandFixture()
        {
            folder.getFile().createDirectory();
            // Tests count these entries to prove a path stayed silent, so every message must pass
            // through here.
            editor->getDialogs().showMessage = [this] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) {
                messages.push_back ({ icon, title, text });
            };
            // The chooser is kept alive through its shared_ptr alongside the completion, so a test
            // can later call completion(*chooser) as the dialog would.
            editor->getDialogs().launchChooser = [this] (std::shared_ptr<juce::FileChooser> chooser, int flags, std::function<void (const juce::FileChooser&)> completion) {
                launched.push_back ({ std::move (chooser), flags, std::move (completion) });
            };
            // Nothing proceeds until a test calls the stored answer with true or false.
            editor->getDialogs().confirm = [this] (const juce::String& title, const juce::String& text, const juce::String& goAhead, std::function<void (bool)> answer) {
                questions.push_back ({ title, text, goAhead, std::move (answer) });
            };
        }

        // One confirm request: the texts shown and the callback that carries the user's choice.
        struct Question
        {
            juce::String title, text, goAhead;
            std::function<void (bool)> answer;
        };

        // One chooser launch; flags are juce::FileBrowserComponent bits and are tested one bit at
        // a time.
        struct Launch
        {
            std::shared_ptr<juce::FileChooser> chooser;
            int flags;
            std::function<void (const juce::FileChooser&)> completion;
        };

        // Each fixture has its own folder, so file counts in one case are not affected by another.
        juce::TemporaryFile folder;
        std::vector<Message> messages;
        std::vector<Launch> launched;
        std::vector<Question> questions;
    };

    // Writes the raw bytes under name, replacing any file already there, and returns that file for
    // the command under test.
    juce::File writeFile (const juce::File& folder, const juce::String& name, const MidiBytes::Bytes& bytes)
    {
        const auto f = folder.getChildFile (name);
        f.replaceWithData (bytes.data(), bytes.size());
        return f;
    }
} // namespace

//==============================================================================
TEST (SaveMidiCommand, TheDialogSavesAndAsksBeforeReplacing)
{
    // Clicking Save MIDI with a clip present must launch exactly one chooser.
    CommandFixture f;
    Access::addClip (*f.editor, 2, 0, 4, { { 60, 0, 960, 100 } });
    click (Access::saveMidiButton (*f.editor));

    ASSERT_EQ (f.launched.size(), 1u);
    const auto flags = f.launched[0].flags;
    EXPECT_NE (flags & juce::FileBrowserComponent::saveMode, 0);
    EXPECT_NE (flags & juce::FileBrowserComponent::canSelectFiles, 0);
    EXPECT_NE (flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
    // The chooser's completion has not been called yet, so no save and no message may have
    // happened.
    EXPECT_TRUE (f.messages.empty()) << "nothing happens before the dialog completes";

    // Load MIDI launches a second chooser, this time in open mode.
    click (Access::loadMidiButton (*f.editor));
    ASSERT_EQ (f.launched.size(), 2u);
    EXPECT_NE (f.launched[1].flags & juce::FileBrowserComponent::openMode, 0);
}

TEST (SaveMidiCommand, SaysWhatItDidAndWritesAMidFile)
{
    // In a message, {path} stands for the full path of the file written.
    const ClipData withNotes { 2, 0, 4, { { 60, 0, 960, 100 } } };
    const ClipData withoutNotes { 1, 0, 4, {} };
    // The {path} placeholder is filled in further down with the full path of the expected file.
    const Message saved { juce::MessageBoxIconType::InfoIcon, "MIDI Saved", "Successfully saved to:\n{path}" };

    struct Case
    {
        const char* name;
        std::optional<ClipData> clip;
        const char* chosen;   ///< what the dialog gave; null: "Save MIDI" clicked
        const char* existing; ///< a file there before, or null
        const char* written;  ///< the file written, or null for none
        Message message;
    };

    // The extension is normalised to lowercase .mid: "song", "song.MID" and "song.midi" all become
    // song.mid. An exact existing name is replaced without asking, because the dialog's overwrite
    // warning already covered it. Clips without notes fail and write nothing.
    const Case cases[] = {
        { "no clips: no dialog", std::nullopt, nullptr, nullptr, nullptr, { juce::MessageBoxIconType::WarningIcon, "No Clips", "There are no clips to export. Create some clips with notes first!" } },
        { "a name without extension", withNotes, "song", nullptr, "song.mid", saved },
        { "another case", withNotes, "song.MID", nullptr, "song.mid", saved },
        { "another extension", withNotes, "song.midi", nullptr, "song.mid", saved },
        { "the extension", withNotes, "take.mid", nullptr, "take.mid", saved },
        { "a file the dialog asked about is replaced", withNotes, "song.mid", "song.mid", "song.mid", saved },
        { "clips without notes", withoutNotes, "song", nullptr, nullptr, { juce::MessageBoxIconType::WarningIcon, "Save Failed", "Failed to save MIDI file." } },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture per case keeps the recorded vectors and the folder empty at the start.
        CommandFixture f;
        const auto folder = f.folder.getFile();
        if (c.clip.has_value())
            Access::addClip (*f.editor, c.clip->track, c.clip->startQ, c.clip->lengthQ, c.clip->notes);
        if (c.existing != nullptr)
            folder.getChildFile (c.existing).replaceWithText ("old");

        // A null choice clicks the button, which with no clips warns instead of launching a
        // chooser. Other cases call saveMidiToFile directly, as the chooser's completion would.
        if (c.chosen == nullptr)
            click (Access::saveMidiButton (*f.editor));
        else
            f.editor->getFiles().saveMidiToFile (folder.getChildFile (c.chosen));

        // None of these cases may open a chooser or ask a question.
        EXPECT_TRUE (f.launched.empty() && f.questions.empty()) << c.name;
        const auto written = c.written != nullptr ? folder.getChildFile (c.written) : juce::File();
        // Exactly one child when a file is expected: an existing song.mid is replaced in place,
        // not joined by a second file. None when the save failed.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), c.written != nullptr ? 1 : 0) << c.name;
        if (c.written != nullptr)
        {
            // A MIDI file begins with the "MThd" header chunk id, so this checks the contents are
            // MIDI and not the "old" text.
            EXPECT_TRUE (written.loadFileAsString().startsWith ("MThd")) << c.name;
        }

        ASSERT_EQ (f.messages.size(), 1u) << c.name;
        EXPECT_EQ (f.messages[0].icon, c.message.icon) << c.name;
        EXPECT_EQ (f.messages[0].title, c.message.title) << c.name;
        // For the warning cases the text has no placeholder, so the default File's empty path is
        // never substituted.
        EXPECT_EQ (f.messages[0].text, c.message.text.replace ("{path}", written.getFullPathName())) << c.name;
    }
}

TEST (SaveMidiCommand, ANameThatBecomesAnExistingFileAsksFirst)
{
    // The dialog confirmed "song"; the file written is song.mid, which exists.
    for (const bool replace : { false, true })
    {
        CommandFixture f;
        Access::addClip (*f.editor, 1, 0, 4, { { 60, 0, 960, 100 } });
        const auto existing = f.folder.getFile().getChildFile ("song.mid");
        existing.replaceWithText ("old");

        // The dialog confirmed "song", but adding .mid hits an existing file the dialog never
        // warned about, so the command must ask first.
        f.editor->getFiles().saveMidiToFile (f.folder.getFile().getChildFile ("song"));
        ASSERT_EQ (f.questions.size(), 1u);
        EXPECT_EQ (f.questions[0].title, "Replace File?");
        EXPECT_EQ (f.questions[0].text, "A file named \"song.mid\" already exists in this folder. Replace it?");
        EXPECT_EQ (f.questions[0].goAhead, "Replace");
        // The write waits for the answer; until then the old contents stay.
        EXPECT_EQ (existing.loadFileAsString(), "old") << "nothing is written before the answer";
        EXPECT_TRUE (f.messages.empty());

        // Plays the user's reply: false cancels and true writes.
        f.questions[0].answer (replace);
        if (replace)
        {
            // The new file has the size the writer produces for this one-note clip, not the 3
            // bytes of "old".
            EXPECT_EQ (existing.getSize(), 42);
            ASSERT_EQ (f.messages.size(), 1u);
            EXPECT_EQ (f.messages[0].text, "Successfully saved to:\n" + existing.getFullPathName());
        }
        else
        {
            EXPECT_EQ (existing.loadFileAsString(), "old");
            EXPECT_TRUE (f.messages.empty()) << "cancelling shows nothing more";
        }
    }

    // An answer after the editor closed does nothing.
    std::function<void (bool)> late;
    // This folder outlives the fixture below, so the file can still be checked after the editor is
    // destroyed.
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    folder.getFile().getChildFile ("song.mid").replaceWithText ("old");
    {
        CommandFixture f;
        Access::addClip (*f.editor, 1, 0, 4, { { 60, 0, 960, 100 } });
        f.editor->getFiles().saveMidiToFile (folder.getFile().getChildFile ("song"));
        ASSERT_EQ (f.questions.size(), 1u);
        // A copy of the answer is kept past the end of the scope that destroys the fixture and its
        // editor.
        late = f.questions[0].answer;
    }
    // Answering yes after the editor is gone must leave the file untouched.
    late (true);
    EXPECT_EQ (folder.getFile().getChildFile ("song.mid").loadFileAsString(), "old");
}

TEST (SaveMidiCommand, CancelledOrImpossibleChoicesEndSilently)
{
    CommandFixture f;
    Access::addClip (*f.editor, 1, 0, 4, { { 60, 0, 960, 100 } });
    // An empty File stands for a cancelled dialog. The folder itself and a path inside a
    // nonexistent subfolder cannot be written. All three must end without a message.
    f.editor->getFiles().saveMidiToFile (juce::File());
    f.editor->getFiles().saveMidiToFile (f.folder.getFile());
    f.editor->getFiles().saveMidiToFile (f.folder.getFile().getChildFile ("missing/song.mid"));
    EXPECT_TRUE (f.messages.empty());
}

//==============================================================================
TEST (LoadMidiCommand, ReplacesEveryClipWithOneUnselectedClip)
{
    CommandFixture f;
    auto& e = *f.editor;
    Access::addClip (e, 1, 0, 4);
    const auto other = Access::addClip (e, 3, 8, 4);
    // One of the two existing clips is selected, to prove the load clears the selection.
    Access::select (e, other);

    using namespace MidiBytes;
    // A format-1 file at 480 ticks a quarter. Track one has a channel-1 note from tick 0 to 480.
    // Track two has a channel-4 note (status 0x93) from tick 960 to 1920.
    const auto midi = writeFile (f.folder.getFile(), "two channels.mid",
                                 file (1, 480, { track ({ { 0, 0x90, 60, 100 }, { 480, 0x80, 60, 0 } }), track ({ { 960, 0x93, 40, 90 }, { 960, 0x83, 40, 0 } }) }));
    e.getFiles().loadMidiFromFile (midi);

    const auto clips = Access::clips (e);
    ASSERT_EQ (clips.size(), 1u);
    // Both file tracks merge into one clip on track 1. Ticks are rescaled from 480 to 960 per
    // quarter: 480 becomes 960, and 960 becomes 1920 with length 1920. The four-quarter length
    // covers the end at tick 3840.
    EXPECT_EQ (Access::modelClips (e)[0], (ClipData { 1, 0, 4, { { 60, 0, 960, 100 }, { 40, 1920, 1920, 90 } } }));
    // The selection is reported as 0 after the load.
    EXPECT_EQ (Access::selected (e), 0u);
    EXPECT_EQ (clips[0]->getParentComponent(), &Access::clipContainer (e));
    // The new clip is a child of the clip container, placed where the lanes lay out track 1 at
    // quarters 0 to 4.
    EXPECT_EQ (clips[0]->getBounds(), juce::Rectangle<int> (0, 6, 27, 38));

    ASSERT_EQ (f.messages.size(), 1u);
    EXPECT_EQ (f.messages[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (f.messages[0].title, "MIDI Loaded");
    EXPECT_EQ (f.messages[0].text, "Successfully loaded: two channels.mid");

    // The saved state holds the one clip.
    EXPECT_EQ (StateDocument::readClips (f.processor.getSavedState().get()).size(), 1u);

    // It opens in the piano roll on a double-click.
    Pointer { lanes (e) }.doubleClick (212, 155);
    // A double-click inside the loaded clip opens the piano roll on that clip's id.
    ASSERT_NE (e.getPianoRoll(), nullptr);
    EXPECT_EQ (Access::pianoRollClip (e), clips[0]->getClip()->id);
}

TEST (LoadMidiCommand, AFailedLoadChangesNothing)
{
    CommandFixture f;
    auto& e = *f.editor;
    const auto kept = Access::addClip (e, 2, 0, 4);
    Access::select (e, kept);
    // Writes the current state first, so the comparison below sees whether the failed load touched
    // it.
    e.writeStateToProcessor();
    const auto stateBefore = f.processor.getSavedState();

    using namespace MidiBytes;
    // The file holds only a controller event (status 0xb0) and no notes, so the load fails.
    const auto noNotes = writeFile (f.folder.getFile(), "quiet.mid", file (0, 480, { track ({ { 0, 0xb0, 7, 100 } }) }));
    e.getFiles().loadMidiFromFile (noNotes);

    EXPECT_EQ (Access::clips (e).size(), 1u);
    EXPECT_EQ (Access::selected (e), kept);
    // The saved state is unchanged, as are the clip count and the selection.
    EXPECT_EQ (f.processor.getSavedState(), stateBefore);
    ASSERT_EQ (f.messages.size(), 1u);
    EXPECT_EQ (f.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (f.messages[0].title, "Load Failed");
    EXPECT_EQ (f.messages[0].text, "Failed to load MIDI file: quiet.mid");

    // A cancelled dialog or a folder: nothing, silently.
    e.getFiles().loadMidiFromFile (juce::File());
    e.getFiles().loadMidiFromFile (f.folder.getFile());
    EXPECT_EQ (f.messages.size(), 1u);
}

TEST (LoadMidiCommand, ALongFileRunsPastTheTimeline)
{
    CommandFixture f;
    using namespace MidiBytes;
    // The note ends 200 quarters in (480 × 200 ticks at 480 a quarter), so the clip is 200
    // quarters long and is not cut to the timeline.
    const auto midi = writeFile (f.folder.getFile(), "long.mid", file (0, 480, { track ({ { 0, 0x90, 60, 100 }, { 480 * 200, 0x80, 60, 0 } }) }));
    f.editor->getFiles().loadMidiFromFile (midi);
    ASSERT_EQ (Access::clips (*f.editor).size(), 1u);
    EXPECT_EQ (Access::modelClips (*f.editor)[0].lengthQ, 200);
}

TEST (LoadMidiCommand, AnOpenPianoRollOfAReplacedClipCloses)
{
    CommandFixture f;
    auto& e = *f.editor;
    const auto clip = Access::addClip (e, 1, 0, 4);
    // The piano roll shows the clip the load is about to replace.
    e.openPianoRoll (clip);

    using namespace MidiBytes;
    e.getFiles().loadMidiFromFile (writeFile (f.folder.getFile(), "a.mid", file (0, 480, { track ({ { 0, 0x90, 60, 100 }, { 480, 0x80, 60, 0 } }) })));
    // The roll is hidden and holds clip id 0 once its clip is gone.
    EXPECT_FALSE (e.getPianoRoll()->isVisible());
    EXPECT_EQ (Access::pianoRollClip (e), 0u);
    e.getPianoRoll()->close(); // safe: there is no clip to write into
}

TEST (MidiCommands, ACompletionAfterTheEditorClosedDoesNothing)
{
    auto f = std::make_unique<CommandFixture>();
    Access::addClip (*f->editor, 1, 0, 4, { { 60, 0, 960, 100 } });
    click (Access::saveMidiButton (*f->editor));
    click (Access::loadMidiButton (*f->editor));
    ASSERT_EQ (f->launched.size(), 2u);

    // Copies of the launches keep each chooser and completion alive after the editor is reset.
    auto launched = f->launched;
    // Only the editor is reset below; the fixture and its message vector remain valid.
    auto& messages = f->messages;
    f->editor.reset(); // the host closed the window while the dialogs were open

    // Running both completions, the save and then the load, must write nothing and show nothing.
    for (auto& l : launched)
        l.completion (*l.chooser);
    EXPECT_TRUE (messages.empty());
}

//==============================================================================
namespace
{
    /** Every note of every track, from the timeline's start: (track, tick, pitch, length, velocity). */
    using TimelineNote = std::tuple<int, juce::int64, int, int, int>;

    // Flattens a snapshot to absolute notes, with tick = startQ × 960 + note start. A note at 0 in
    // a clip at quarter 8 lands at 7680. The result is sorted, so which clip held a note and in
    // what order does not matter.
    std::vector<TimelineNote> timelineNotes (const ArrangementSnapshot& snapshot)
    {
        std::vector<TimelineNote> notes;
        for (const auto& clip : snapshot.clips)
            for (const auto& n : clip->data.notes)
                notes.emplace_back (clip->data.track, juce::int64 { clip->data.startQ } * 960 + n.startTick, n.pitch, n.lengthTicks, n.velocity);
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    // Like writeFile, but takes a juce::MemoryBlock, the type the writer returns.
    juce::File writeBytes (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto f = folder.getChildFile (name);
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    }
} // namespace

TEST (ImportToTracks, WhatSaveMidiWroteComesBackTrackByTrack)
{
    struct Case
    {
        const char* name;
        std::vector<ClipData> clips;
        int tracks; ///< the arrangement's tracks after the import
    };

    // The first case places notes that end exactly at their clips' ends, for example 6720 + 960 =
    // 7680 = 8 quarters. The second uses track 16, a clip at quarter 128, one-tick notes, and the
    // velocity extremes 1 and 127.
    const Case cases[] {
        { "several tracks, notes touching their clips' ends",
          { { 1, 0, 8, { { 60, 0, 960, 100 }, { 64, 6720, 960, 90 } } },
            { 2, 8, 8, { { 48, 0, 7680, 80 } } },
            { 3, 4, 8, { { 72, 960, 480, 70 }, { 72, 1440, 480, 71 }, { 74, 7200, 480, 72 } } },
            { 1, 16, 4, { { 61, 0, 3840, 60 } } } },
          4 },
        { "the 16th track, velocities 1 and 127, the timeline's last bar",
          { { 16, 128, 4, { { 21, 0, 1, 1 }, { 108, 3839, 1, 127 } } }, { 5, 0, 4, { { 60, 3000, 840, 127 } } } },
          16 },
    };

    for (const auto& c : cases)
    {
        CommandFixture f;
        // arrangementFileBytes takes pointers to ClipData, so the cases' clips are passed by
        // address.
        std::vector<const ClipData*> clips;
        for (const auto& clip : c.clips)
            clips.push_back (&clip);
        const auto file = writeBytes (f.folder.getFile(), "saved.mid", MidiFileWriter::arrangementFileBytes (clips));

        // The expected snapshot is built from the same clips, with id 0, only so timelineNotes can
        // compare it.
        ArrangementSnapshot saved;
        for (const auto& clip : c.clips)
            saved.clips.push_back (std::make_shared<const Clip> (Clip { 0, clip }));

        EXPECT_TRUE (f.editor->getFiles().importToTracksFromFile (file)) << c.name;
        const auto imported = f.editor->getModel().getSnapshot();
        // Only where notes fall on the timeline must match; the imported clips may be grouped
        // differently from the saved ones.
        EXPECT_EQ (timelineNotes (*imported), timelineNotes (saved)) << c.name;
        // The arrangement grows to the highest track the file uses: 4 in the first case, 16 in the
        // second.
        EXPECT_EQ (imported->numTracks, c.tracks) << c.name;

        // Every imported clip must start and end on a bar, taken as 4 quarters.
        for (const auto& clip : imported->clips)
        {
            EXPECT_EQ (clip->data.startQ % 4, 0) << c.name << ": whole bars";
            EXPECT_EQ (clip->data.lengthQ % 4, 0) << c.name << ": whole bars";
        }
        ASSERT_EQ (f.messages.size(), 1u) << c.name;
        EXPECT_EQ (f.messages[0].title, "MIDI Imported") << c.name;
    }
}

TEST (ImportToTracks, ChannelsFillTheirTracksAndAnOverlapRefusesTheWholeFile)
{
    using namespace MidiBytes;
    // A format-1 file: channels 1 and 2 in one track, channel 10 in another, at 480 ticks a quarter.
    const auto bytes = file (1, 480,
                             { track ({ { 0, 0x90, 60, 100 }, { 480, 0x80, 60, 0 }, { 0, 0x91, 62, 90 }, { 960, 0x81, 62, 0 } }),
                               track ({ { 1920, 0x99, 36, 127 }, { 240, 0x89, 36, 0 } }) });

    {
        CommandFixture f;
        ASSERT_TRUE (f.editor->getFiles().importToTracksFromFile (writeFile (f.folder.getFile(), "drums.mid", bytes)));
        const auto snapshot = f.editor->getModel().getSnapshot();
        // Channel 10 raises the track count to 10.
        EXPECT_EQ (snapshot->numTracks, 10);
        EXPECT_EQ (timelineNotes (*snapshot), (std::vector<TimelineNote> { { 1, 0, 60, 960, 100 }, { 2, 960, 62, 1920, 90 }, { 10, 3840, 36, 480, 127 } }));

        f.editor->getModel().undo(); // one step takes the whole import back
        EXPECT_TRUE (f.editor->getModel().getSnapshot()->clips.empty());
        // The undo also restores the track count to 4.
        EXPECT_EQ (f.editor->getModel().getSnapshot()->numTracks, 4);
    }

    {
        CommandFixture f;
        // This clip covers ticks 0 to 3840 on track 2 and overlaps channel 2's note at 960. The
        // whole file is refused, channels 1 and 10 included.
        Access::addClip (*f.editor, 2, 0, 4, { { 50, 0, 960, 100 } });
        const auto before = f.editor->getModel().getSnapshot();
        EXPECT_FALSE (f.editor->getFiles().importToTracksFromFile (writeFile (f.folder.getFile(), "drums.mid", bytes)));
        EXPECT_EQ (f.editor->getModel().getSnapshot(), before) << "nothing changed";
        ASSERT_EQ (f.messages.size(), 1u);
        EXPECT_EQ (f.messages[0].title, "Overlap Detected");
        EXPECT_EQ (f.messages[0].text, "Cannot import drums.mid: its notes for track 2 overlap a clip already there. Nothing was imported.");
    }
}

TEST (ExportCommands, AClipAsItIsDraggedOutATrackAsSaveMidiWritesIt)
{
    CommandFixture f;
    const auto a = Access::addClip (*f.editor, 1, 0, 4, { { 60, 0, 960, 100 }, { 62, 960, 480, 90 } });
    Access::addClip (*f.editor, 2, 4, 4, { { 40, 0, 960, 80 } });
    Access::addClip (*f.editor, 1, 8, 4, { { 67, 480, 960, 70 } });
    const auto folder = f.folder.getFile();
    auto& files = f.editor->getFiles();

    // A name without extension gets .mid, as with Save MIDI.
    files.exportClipToFile (a, folder.getChildFile ("clip"));
    juce::MemoryBlock written, dragged;
    folder.getChildFile ("clip.mid").loadFileAsData (written);
    // The drag-out export returns a temp file path; its bytes must match the saved file exactly.
    juce::File (MidiFileCommands::exportClipToTempFile (f.editor->getModel().getSnapshot()->findClip (a)->data)).loadFileAsData (dragged);
    EXPECT_EQ (written, dragged) << "the file of a dragged-out clip";

    files.exportTrackToFile (1, folder.getChildFile ("track.mid"));
    std::vector<ImportedClip> read;
    // A track export reads back as one clip. The note from the clip at quarter 8 sits at 8 × 960 +
    // 480.
    ASSERT_TRUE (readMidiFile (folder.getChildFile ("track.mid"), read));
    ASSERT_EQ (read.size(), 1u);
    EXPECT_EQ (read[0].notes, (std::vector<ClipNote> { { 60, 0, 960, 100 }, { 62, 960, 480, 90 }, { 67, 8 * 960 + 480, 960, 70 } }));

    // The channel of the track, and the arrangement's tempo.
    juce::MidiFile midi;
    juce::FileInputStream in (folder.getChildFile ("track.mid"));
    ASSERT_TRUE (midi.readFrom (in));
    juce::MidiMessageSequence tempos;
    midi.findAllTempoEvents (tempos);
    // 0.5 seconds a quarter is 120 BPM, the tempo when none was set.
    EXPECT_EQ (tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.5);
    for (const auto* event : *midi.getTrack (0))
    {
        if (event->message.isNoteOnOrOff())
        {
            // Track 1's notes are written on MIDI channel 1.
            EXPECT_EQ (event->message.getChannel(), 1);
        }
    }

    // Both exports report "MIDI Saved", one message each.
    EXPECT_EQ (f.messages.size(), 2u);
    for (const auto& m : f.messages)
        EXPECT_EQ (m.title, "MIDI Saved");

    // A tempo the user set goes into Save MIDI's files and track files; the default writes 120 as before.
    f.editor->getModel().perform ("Tempo", [] (ArrangementModel::Edit& e) { e.setTempo (90); });
    f.editor->getFiles().saveMidiToFile (folder.getChildFile ("song.mid"));
    juce::MidiFile song;
    juce::FileInputStream songIn (folder.getChildFile ("song.mid"));
    ASSERT_TRUE (song.readFrom (songIn));
    juce::MidiMessageSequence songTempos;
    song.findAllTempoEvents (songTempos);
    // Converts seconds per quarter back to BPM. The tolerance allows for the file storing the
    // tempo in whole microseconds per quarter.
    EXPECT_NEAR (60.0 / songTempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 90.0, 1.0e-3);
}

TEST (InstrumentsAsPrograms, TheSwitchIsOneUndoableStepThatTheFilesAndTheStateFollow)
{
    CommandFixture f;
    auto& model = f.editor->getModel();
    Access::addClip (*f.editor, 1, 0, 4, { { 60, 0, 960, 100 } });
    const auto violin = Access::addClip (*f.editor, 2, 4, 4, { { 40, 0, 960, 80 } });
    Access::addClip (*f.editor, 3, 8, 4);                                                           // no notes: no program
    model.perform ("Instrument", [] (ArrangementModel::Edit& edit) { edit.setInstrument (1, 2); }); // track 2: "Violino"

    const auto folder = f.folder.getFile();
    // Saves the whole arrangement under name and exports the violin clip the drag-out way,
    // returning both files' bytes for comparison.
    const auto filesNow = [&] (const juce::String& name) {
        f.editor->getFiles().saveMidiToFile (folder.getChildFile (name + ".mid"));
        juce::MemoryBlock saved, dragged;
        folder.getChildFile (name + ".mid").loadFileAsData (saved);
        juce::File (MidiFileCommands::exportClipToTempFile (*model.getSnapshot(), violin)).loadFileAsData (dragged);
        return std::pair { saved, dragged };
    };
    // Lists program changes and note-ons of the file's first track in event order, as (tick,
    // channel, program). A note-on is marked with program -1, to show whether each program change
    // comes before the notes.
    const auto programChanges = [] (const juce::MemoryBlock& bytes) {
        juce::MemoryInputStream in (bytes, false);
        juce::MidiFile file;
        EXPECT_TRUE (file.readFrom (in));
        std::vector<std::tuple<double, int, int>> found; // tick, channel, program; and where the first note is
        const auto& events = *file.getTrack (0);
        for (int i = 0; i < events.getNumEvents(); ++i)
        {
            const auto& m = events.getEventPointer (i)->message;
            if (m.isProgramChange())
                found.emplace_back (m.getTimeStamp(), m.getChannel(), m.getProgramChangeNumber());
            if (m.isNoteOn())
                found.emplace_back (m.getTimeStamp(), m.getChannel(), -1);
        }
        return found;
    };
    using Found = std::vector<std::tuple<double, int, int>>;

    // Off: today's files, and nothing in the document.
    const auto [savedOff, draggedOff] = filesNow ("off");
    const auto snapshot = model.getSnapshot();
    EXPECT_EQ (savedOff, MidiFileWriter::arrangementFileBytes (snapshot->clipData(), snapshot->tempo));
    EXPECT_EQ (draggedOff, MidiFileWriter::clipFileBytes (snapshot->findClip (violin)->data));
    EXPECT_FALSE (f.processor.getSavedState()->hasAttribute ("programs"));

    // Switched on from the lanes' right-click menu.
    juce::PopupMenu shown;
    std::function<void (int)> choose;
    f.editor->getDialogs().showMenu = [&] (juce::PopupMenu menu, std::function<void (int)> chosen) {
        shown = std::move (menu);
        choose = std::move (chosen);
    };
    auto& view = Access::lanes (*f.editor);
    // Right-click and release on lane 3 at quarter 100 opens the lanes' context menu.
    view.mouseDown (mouseAt (view, quarterX (100), laneY (3), juce::ModifierKeys::rightButtonModifier));
    view.mouseUp (mouseAt (view, quarterX (100), laneY (3)));
    // Searches the last captured menu by its text. It is called again after each reopening to read
    // the current tick state.
    const auto switchItem = [&shown] {
        for (juce::PopupMenu::MenuItemIterator it (shown); it.next();)
            if (it.getItem().text == juce::String::fromUTF8 ("Instruments \u2192 Programs"))
                return std::optional<juce::PopupMenu::Item> (it.getItem());
        return std::optional<juce::PopupMenu::Item>();
    };
    ASSERT_TRUE (switchItem().has_value());
    EXPECT_FALSE (switchItem()->isTicked);
    // Invokes the menu callback as if the user picked the item.
    choose (switchItem()->itemID);

    const auto [savedOn, draggedOn] = filesNow ("on");
    // Track 1 gets program 0 on channel 1 and track 2 gets program 40 on channel 2, both before
    // any note. The violin note starts at 4 × 960 = 3840. Track 3's empty clip gets no program.
    EXPECT_EQ (programChanges (savedOn), (Found { { 0.0, 1, 0 }, { 0.0, 2, 40 }, { 0.0, 1, -1 }, { 3840.0, 2, -1 } }));
    // The dragged violin clip plays on channel 1 and carries its track's program 40.
    EXPECT_EQ (programChanges (draggedOn), (Found { { 0.0, 1, 40 }, { 0.0, 1, -1 } }));
    EXPECT_EQ (f.processor.getSavedState()->getStringAttribute ("programs"), "1");

    // Reopening the menu shows the switch ticked.
    view.mouseDown (mouseAt (view, quarterX (100), laneY (3), juce::ModifierKeys::rightButtonModifier));
    view.mouseUp (mouseAt (view, quarterX (100), laneY (3)));
    EXPECT_TRUE (switchItem()->isTicked);

    // One undo step takes it back: the files are today's again.
    model.undo();
    EXPECT_FALSE (model.getSnapshot()->programs);
    EXPECT_FALSE (f.processor.getSavedState()->hasAttribute ("programs"));
    EXPECT_EQ (filesNow ("undone"), (std::pair { savedOff, draggedOff }));
}
