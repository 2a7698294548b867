/*
 * Turns MIDI files into clips and clips into MIDI files for the arrangement model, and shows every
 * question and outcome through the Dialogs object. Files are read with MidiFileReader and go into
 * the model through model.perform, each as one edit, but only after the note count and overlaps
 * have been checked. Files are written with bytes that MidiFileWriter builds from a snapshot.
 * Every dialog-driven command goes through launchChooser, and every save then passes through
 * saveToFile and writeAndReport. The bytes are produced late, by a FileBytes function that holds
 * the snapshot taken when the file was chosen, so edits made afterwards never change what is
 * written.
 */
#include "editor/MidiFileCommands.h"

#include "midifile/MidiFileReader.h"
#include "midifile/MidiFileWriter.h"
#include "model/ClipRules.h"

MidiFileCommands::MidiFileCommands (ArrangementModel& m, Dialogs& d)
    : model (m), dialogs (d)
{
}

// Only the ending is checked, and case is ignored, so "song.MIDI" passes; whether the content
// really is MIDI is left to the reader.
bool MidiFileCommands::isMidiFilePath (const juce::String& path)
{
    return path.endsWithIgnoreCase (".mid") || path.endsWithIgnoreCase (".midi");
}

// whatHas is the start of the message, such as "song.mid has" or "The arrangement would have";
// Arrangement::tooManyNotesMessage completes it with "loaded".
void MidiFileCommands::tooManyNotes (const juce::String& whatHas)
{
    dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Too Many Notes", Arrangement::tooManyNotesMessage (whatHas, "loaded"));
}

//==============================================================================
std::optional<ClipId> MidiFileCommands::dropFiles (const juce::StringArray& paths, int track, int startQ)
{
    // Paths are tried in order. The first file that reads ends the loop, whether it is placed or
    // refused, so later files in the same drop are never considered.
    for (const auto& path : paths)
    {
        // Relative paths, other endings and missing files are skipped without a message.
        if (! isMidiFilePath (path) || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            continue;

        ImportedClip read;
        const auto outcome = MidiFileReader::readFile (juce::File (path), read);

        // A file with more notes than the arrangement can take in is said so,
        // and the drop ends there.
        if (outcome == MidiFileReader::Outcome::tooManyNotes)
        {
            tooManyNotes (juce::File (path).getFileName() + " has");
            return std::nullopt;
        }

        // Any other failed read moves on to the next path; the refusal at the end shows only when
        // no path reads.
        if (outcome != MidiFileReader::Outcome::read)
            continue;

        // Adds the arrangement's current notes to the file's notes: with maxNotes - 10 notes
        // already present and a file of 11, the sum passes maxNotes and nothing is placed.
        if (model.getSnapshot()->countNotes() + read.notes.size() > (size_t) Arrangement::maxNotes)
        {
            tooManyNotes ("The arrangement would have");
            return std::nullopt;
        }

        // Cut to the timeline; notes reaching past the clip's end stay in it, unchanged.
        auto length = juce::jmax (1, read.lengthQ);
        // The sum is taken in 64 bits so a large startQ cannot overflow. Example: with a timeline
        // of 1000 quarters, startQ 990 and a 20-quarter file, length becomes 10; a file of length
        // 0 still gets 1.
        if (juce::int64 { startQ } + length > Arrangement::timelineQuarters)
            length = Arrangement::timelineQuarters - startQ;

        std::vector<ClipId> ids;
        // read.notes is moved into the edit, so read must not be used afterwards; placeClips
        // returns the ids of the clips it placed.
        model.perform ("Drop MIDI File", [&] (ArrangementModel::Edit& edit) {
            ids = edit.placeClips ({ { track, startQ, length, std::move (read.notes) } });
        });

        // An empty id list is taken to mean the new clip overlapped one already there.
        if (ids.empty())
        {
            dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Overlap Detected",
                                 "Cannot place MIDI clip here - overlaps with existing clip.");
            return std::nullopt;
        }

        return ids.front();
    }

    // Reached only when no path read as MIDI; the wording changes with whether one path or several
    // were dropped.
    dialogs.refused (paths.size() == 1 ? "Nothing dropped: the file could not be read as MIDI." : "Nothing dropped: none of the files could be read as MIDI.");
    return std::nullopt;
}

juce::String MidiFileCommands::exportClipToTempFile (const ClipData& clip, int program)
{
    // The name joins the track, the start quarter and the current time in milliseconds, so
    // repeated drags of the same clip usually get different files; a leftover file with the same
    // name is deleted first.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("VST_Clip_" + juce::String (clip.track) + "_" + juce::String (clip.startQ) + "_"
                                         + juce::String (juce::Time::currentTimeMillis()) + ".mid");
    if (file.existsAsFile())
        file.deleteFile();

    const auto bytes = MidiFileWriter::clipFileBytes (clip, program);
    // Empty bytes from the writer mean there is nothing to write, and the empty string tells the
    // caller that no file exists.
    if (bytes.isEmpty())
        return {};

    {
        // The stream lives in its own scope so it is closed before the file's existence and size
        // are checked below.
        juce::FileOutputStream out (file, 16384);
        if (! out.openedOk())
            return {};

        out.write (bytes.getData(), bytes.getSize());
    }

    // Success is judged by the file on disk: it must exist and must not be empty.
    return file.existsAsFile() && file.getSize() > 0 ? file.getFullPathName() : juce::String();
}

juce::String MidiFileCommands::exportClipToTempFile (const ArrangementSnapshot& arrangement, ClipId id)
{
    const auto* clip = arrangement.findClip (id);
    // Uses the program of the clip's track; an id that finds no clip gives an empty path.
    return clip != nullptr ? exportClipToTempFile (clip->data, arrangement.programOf (clip->data.track)) : juce::String();
}

//==============================================================================
void MidiFileCommands::saveMidi()
{
    // With no clips the command stops here, before any dialog opens.
    if (model.getSnapshot()->clips.empty())
    {
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "No Clips",
                             "There are no clips to export. Create some clips with notes first!");
        return;
    }

    // The dialog asks before replacing an existing file; once the user agreed, the file is written.
    launchChooser ("Save MIDI File",
                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                   [] (MidiFileCommands& commands, const juce::File& chosen) { commands.saveMidiToFile (chosen); });
}

void MidiFileCommands::loadMidi()
{
    launchChooser ("Load MIDI File", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                   [] (MidiFileCommands& commands, const juce::File& chosen) { commands.loadMidiFromFile (chosen); });
}

void MidiFileCommands::importToTracks()
{
    launchChooser ("Import MIDI to Tracks", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                   [] (MidiFileCommands& commands, const juce::File& chosen) { commands.importToTracksFromFile (chosen); });
}

void MidiFileCommands::launchChooser (const juce::String& title, int flags, std::function<void (MidiFileCommands&, const juce::File&)> completion)
{
    // The chooser starts in the user's documents folder with a *.mid filter. It is shared so it
    // stays alive after this call returns and while the dialog is open.
    auto chooser = std::make_shared<juce::FileChooser> (title, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.mid");

    // The host may close the editor while the dialog is open: then the completion does nothing.
    dialogs.launchChooser (chooser, flags, [safeThis = juce::WeakReference<MidiFileCommands> (this), completion = std::move (completion)] (const juce::FileChooser& fc) {
        // fc.getResult() is an empty File when the dialog was cancelled; saveToFile and the load
        // functions reject that.
        if (auto* commands = safeThis.get())
            completion (*commands, fc.getResult());
    });
}

void MidiFileCommands::saveMidiToFile (const juce::File& chosen)
{
    // The snapshot is captured now, so the bytes match the arrangement at the moment of choosing,
    // even if they are written later after a confirmation.
    saveToFile (chosen, [snapshot = model.getSnapshot()] {
        const auto programs = snapshot->trackPrograms();
        return MidiFileWriter::arrangementFileBytes (snapshot->clipData(), snapshot->tempo, &programs);
    });
}

void MidiFileCommands::saveToFile (const juce::File& chosen, FileBytes bytes)
{
    // A cancelled dialog gives no file; a folder or a missing folder is no target.
    if (chosen == juce::File() || chosen.isDirectory() || ! chosen.getParentDirectory().isDirectory())
        return;

    // Any other extension, or none, becomes ".mid": "song" and "song.txt" both turn into
    // "song.mid". The comparison is case-sensitive, so "song.MID" is renamed as well.
    const auto target = chosen.getFileExtension() == ".mid" ? chosen : chosen.withFileExtension (".mid");

    // The dialog asked about the name the user typed; song.mid beside a typed
    // "song" is another file, and it is not replaced without asking.
    if (target != chosen && target.exists())
    {
        // The bytes function moves into the callback. The file is written only when the user picks
        // Replace and this object still exists.
        dialogs.confirm ("Replace File?", "A file named \"" + target.getFileName() + "\" already exists in this folder. Replace it?", "Replace",
                         [safeThis = juce::WeakReference<MidiFileCommands> (this), target, bytes = std::move (bytes)] (bool replace) {
                             if (auto* commands = safeThis.get(); commands != nullptr && replace)
                                 commands->writeAndReport (target, bytes);
                         });
        return;
    }

    writeAndReport (target, bytes);
}

void MidiFileCommands::writeAndReport (const juce::File& target, const FileBytes& bytes)
{
    // The bytes are built only here. An empty block, or replaceFileWith returning false, is
    // reported as a failed save.
    const auto written = bytes();
    if (! written.isEmpty() && MidiFileWriter::replaceFileWith (target, written))
        dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, "MIDI Saved", "Successfully saved to:\n" + target.getFullPathName());
    else
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Save Failed", "Failed to save MIDI file.");
}

void MidiFileCommands::exportClip (ClipId id)
{
    // A clip that no longer exists opens no dialog.
    if (model.getSnapshot()->findClip (id) == nullptr)
        return;

    launchChooser ("Export Clip as MIDI",
                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                   [id] (MidiFileCommands& commands, const juce::File& chosen) { commands.exportClipToFile (id, chosen); });
}

void MidiFileCommands::exportTrack (int track)
{
    launchChooser ("Export Track as MIDI",
                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                   [track] (MidiFileCommands& commands, const juce::File& chosen) { commands.exportTrackToFile (track, chosen); });
}

void MidiFileCommands::exportClipToFile (ClipId id, const juce::File& chosen)
{
    // The clip as it is when the user chose the file.
    const auto snapshot = model.getSnapshot();
    // If the clip was removed before the dialog finished, nothing is written and nothing is
    // reported. The lambda holds the snapshot along with the clip pointer taken from it.
    if (const auto* clip = snapshot->findClip (id))
        saveToFile (chosen, [snapshot, clip] { return MidiFileWriter::clipFileBytes (clip->data, snapshot->programOf (clip->data.track)); });
}

void MidiFileCommands::exportTrackToFile (int track, const juce::File& chosen)
{
    saveToFile (chosen, [snapshot = model.getSnapshot(), track] {
        std::vector<const ClipData*> clips;
        // Only clips whose track matches are written, in clipData order, together with the whole
        // arrangement's tempo and track programs.
        for (const auto* clip : snapshot->clipData())
            if (clip->track == track)
                clips.push_back (clip);
        const auto programs = snapshot->trackPrograms();
        return MidiFileWriter::arrangementFileBytes (clips, snapshot->tempo, &programs);
    });
}

void MidiFileCommands::loadMidiFromFile (const juce::File& chosen)
{
    // A cancelled dialog gives an empty File, which is rejected here without a message.
    if (chosen == juce::File() || ! chosen.existsAsFile())
        return;

    ImportedClip clip;
    const auto outcome = MidiFileReader::readFile (chosen, clip);

    if (outcome == MidiFileReader::Outcome::tooManyNotes)
    {
        tooManyNotes (chosen.getFileName() + " has");
        return;
    }

    if (outcome != MidiFileReader::Outcome::read)
    {
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Load Failed", "Failed to load MIDI file: " + chosen.getFileName());
        return;
    }

    // The loaded clip replaces all others; tracks, instruments, zoom and scroll stay.
    model.perform ("Load MIDI", [&clip] (ArrangementModel::Edit& edit) { edit.replaceClips ({ std::move (clip) }); });
    // This success message follows the edit without checking its result.
    dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, "MIDI Loaded", "Successfully loaded: " + chosen.getFileName());
}

bool MidiFileCommands::importToTracksFromFile (const juce::File& chosen)
{
    if (chosen == juce::File() || ! chosen.existsAsFile())
        return false;

    std::vector<ClipData> clips;
    int pastTimeline = 0;
    // Fills clips, each with its own track, and sets pastTimeline to a channel number when that
    // channel's notes start after the timeline ends; 0 means no channel does.
    const auto outcome = MidiFileReader::readFileByChannel (chosen, clips, pastTimeline);

    if (outcome == MidiFileReader::Outcome::tooManyNotes)
    {
        tooManyNotes (chosen.getFileName() + " has");
        return false;
    }

    if (outcome != MidiFileReader::Outcome::read)
    {
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Import Failed", "Failed to import MIDI file: " + chosen.getFileName());
        return false;
    }

    // The whole file is refused rather than leaving out the one channel.
    if (pastTimeline != 0)
    {
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Import Failed",
                             "The notes of channel " + juce::String (pastTimeline) + " start after the end of the timeline; nothing was imported.");
        return false;
    }

    // Every check runs against this one snapshot before any edit is made, so the import is all or
    // nothing.
    const auto snapshot = model.getSnapshot();
    size_t notes = snapshot->countNotes();
    for (const auto& clip : clips)
        notes += clip.notes.size();
    if (notes > (size_t) Arrangement::maxNotes)
    {
        tooManyNotes ("The arrangement would have");
        return false;
    }

    // A channel's clip on a clip already there refuses the whole file.
    const auto others = ClipPlacement::othersThan (*snapshot, {});
    for (const auto& clip : clips)
    {
        if (ClipRules::wouldOverlap (others, clip.track, clip.startQ, clip.lengthQ, nullptr))
        {
            dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Overlap Detected",
                                 "Cannot import " + chosen.getFileName() + ": its notes for track " + juce::String (clip.track)
                                     + " overlap a clip already there. Nothing was imported.");
            return false;
        }
    }

    // The track count rises to the highest track any clip uses and never falls: with 4 tracks and
    // clips on tracks 2 and 10, it becomes 10.
    auto highest = snapshot->numTracks;
    for (const auto& clip : clips)
        highest = juce::jmax (highest, clip.track);

    std::vector<ClipId> ids;
    // Tracks are added before the clips are placed so the clips on new tracks have lanes to land
    // in; both steps happen in one edit.
    model.perform ("Import MIDI to Tracks", [&] (ArrangementModel::Edit& edit) {
        edit.setNumTracks (highest);
        ids = edit.placeClips (clips);
    });

    // An empty result from placeClips is still reported as a failed import.
    if (ids.empty())
    {
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Import Failed", "Failed to import MIDI file: " + chosen.getFileName());
        return false;
    }

    dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, "MIDI Imported", "Successfully imported to tracks: " + chosen.getFileName());
    return true;
}

void MidiFileCommands::dropFilesToTracks (const juce::StringArray& paths)
{
    // Only the first path that passes these checks is imported, even if reading it then fails; its
    // bool result is discarded.
    for (const auto& path : paths)
        if (isMidiFilePath (path) && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            return (void) importToTracksFromFile (juce::File (path));
}
