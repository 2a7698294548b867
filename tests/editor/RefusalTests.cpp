/*
 * Checks that an edit the editor refuses, whether in the lanes, the piano roll, a file drop or
 * standalone playback, puts a reason in a Notice and leaves clips, notes, undo history and
 * selection as they were. Each case builds its own Refusals fixture of four clips, prepares a
 * selection, asks once, then compares the notices' text from said and the arrangement string from
 * stateOf with what they were before. Other tests check that a notice stays clear of visible
 * controls and fades after Notice::shownMs plus Notice::fadeMs. They also check that the controls'
 * own limits stay silent, and that every piano roll header button stays reachable at every width,
 * through "More" when the header is narrow.
 */
#include "support/EditorTestAccess.h"
#include "support/MidiBytes.h"
#include "support/PianoRollTestAccess.h"

#include "ui/Notice.h"

#include <gtest/gtest.h>

// What is asked and not done is said in a line that fades, and changes
// nothing: no clip, no note, no undo step.

using Access = CarvolinEditorTestAccess;
using namespace TestHelpers;

namespace
{
    /** What the editor's notices say now (the arrangement's, or an open piano roll's). */
    juce::String said (CarvolinEditor& e)
    {
        juce::String text;
        // Joins the text of every Notice under the editor that is showing or still holds text, so
        // an open piano roll's notice counts too; an empty result means nothing is being said.
        for (auto* notice : FindComponents::all<Notice> (e))
            if (notice->isShowing() || notice->getText().isNotEmpty())
                text += notice->getText();
        return text;
    }

    /** Where an editor's arrangement stands: its clips and undo history. */
    juce::String stateOf (CarvolinEditor& e)
    {
        juce::String text;
        for (const auto& clip : Access::modelClips (e))
        {
            // Each clip becomes track/start/length followed by its notes as pitch@tick, so the
            // first clip's one note gives "60@0 ". Equal strings mean the same clips with the same
            // notes.
            text << clip.track << "/" << clip.startQ << "/" << clip.lengthQ << ":";
            for (const auto& note : clip.notes)
                text << note.pitch << "@" << note.startTick << " ";
            text << "; ";
        }
        // The undo count is appended so that an edit that leaves every clip alike but still pushes
        // an undo step makes the strings differ.
        return text + juce::String ((int) e.getModel().getHistory().getNumUndoSteps());
    }

    /** Lane 0 at quarters 0, 8 and 100; lane 1 from 100 to the end. */
    struct Refusals : EditorFixture
    {
        Refusals()
        {
            Access::addClip (*editor, 1, 0, 4, { { 60, 0, 960, 100 } });
            Access::addClip (*editor, 1, 8, 4);
            Access::addClip (*editor, 1, 100, 4);
            // A 32-quarter clip from quarter 100 reaches the end the struct comment names, so
            // anything put after quarter 100 on lane 1 overlaps it or runs past the end.
            Access::addClip (*editor, 2, 100, 32);
            // Sized before any click, so quarterX and laneY points fall inside laid-out lanes.
            editor->setSize (1100, 400);
        }

        void selectAll() { editor->keyPressed (ctrl ('a')); }
        void selectFirstTwo()
        {
            // Quarter 1 lies inside the clip at 0..4 and quarter 9 inside the one at 8..12: the
            // click and shift-click select both lane-0 clips before quarter 100.
            Pointer { lanes (*editor) }.click (quarterX (1), laneY (0));
            Pointer { lanes (*editor) }.shiftClick (quarterX (9), laneY (0));
        }
        // clickAt (101, 1) is how the cases select the lane-1 clip that starts at quarter 100.
        void clickAt (int q, int lane) { Pointer { lanes (*editor) }.click (quarterX (q), laneY (lane)); }
    };
} // namespace

TEST (Refusals, EachSaysWhyAndChangesNothing)
{
    struct Case
    {
        const char* what;
        // prepare sets up the selection or clipboard and is not checked itself; ask is the one
        // action that must be refused.
        std::function<void (Refusals&)> prepare, ask;
        const char* message;
    };

    // Each helper returns a factory, so a case's ask is written as key (code) or press (letter)
    // inline.
    const auto key = [] (int code) { return [code] (Refusals& f) { f.editor->keyPressed (TestHelpers::key (code)); }; };
    const auto press = [] (char letter) { return [letter] (Refusals& f) { f.editor->keyPressed (ctrl (letter)); }; };

    // Each case is built from the fixture's layout so the single ask collides, runs past the end,
    // goes before quarter 0 or leaves the lanes. For example, moving the clip at quarter 100 on
    // lane 1 up lands on lane 0's clip at 100.
    const Case cases[] {
        { "paste two clips near the end", [] (Refusals& f) { f.selectFirstTwo(); f.editor->keyPressed (ctrl ('c')); f.clickAt (124, 2); }, press ('v'),
          "Nothing pasted: the clips would run past the last bar." },
        { "paste where a clip reaches to the end", [] (Refusals& f) { f.clickAt (1, 0); f.editor->keyPressed (ctrl ('c')); f.clickAt (98, 1); }, press ('v'),
          "Nothing pasted: the clip would overlap a clip on track 2." },
        { "duplicate with no room after", [] (Refusals& f) { f.clickAt (101, 1); }, press ('d'),
          "Nothing duplicated: the clip would run past the last bar." },
        { "arrow onto a clip", [] (Refusals& f) { f.clickAt (101, 1); }, key (juce::KeyPress::upKey),
          "Not moved: the clip would overlap a clip on track 1." },
        { "arrow past the end", [] (Refusals& f) { f.clickAt (101, 1); }, key (juce::KeyPress::rightKey),
          "Not moved: the clip would run past the last bar." },
        { "arrow before the start", [] (Refusals& f) { f.selectFirstTwo(); }, key (juce::KeyPress::leftKey),
          "Not moved: the clips would start before the first bar." },
        { "arrow off the lanes", [] (Refusals& f) { f.selectFirstTwo(); }, key (juce::KeyPress::upKey),
          "Not moved: the clips would not fit in the lanes." },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture per case keeps one case's clipboard, selection and notices from reaching
        // the next.
        Refusals f;
        c.prepare (f);
        // The state is taken after prepare, since clicking and copying may change what prepare
        // leaves; only ask must change nothing.
        const auto before = stateOf (*f.editor);
        const auto selected = lanes (*f.editor).getSelection().size();
        // An empty notice beforehand makes sure the message checked next comes from ask alone.
        ASSERT_EQ (said (*f.editor), "") << c.what;

        c.ask (f);
        EXPECT_EQ (said (*f.editor), c.message) << c.what;
        EXPECT_EQ (stateOf (*f.editor), before) << c.what << ": nothing done, no undo step";
        EXPECT_EQ (lanes (*f.editor).getSelection().size(), selected) << c.what;
    }
}

TEST (Refusals, DropsThatAddNothingSayWhy)
{
    Refusals f;
    auto& e = *f.editor;
    // Both files carry the .mid extension but hold plain text, so the extension alone must not
    // make them readable.
    juce::TemporaryFile notMidi (".mid"), alsoNot (".mid");
    notMidi.getFile().replaceWithText ("not midi");
    alsoNot.getFile().replaceWithText ("nor this");

    // The drag runs enter, move and drop in the order a real drag delivers them.
    const auto drop = [&e] (const juce::StringArray& files, int x, int y) {
        lanes (e).fileDragEnter (files, x, y);
        lanes (e).fileDragMove (files, x, y);
        lanes (e).filesDropped (files, x, y);
    };

    const auto before = stateOf (e);
    drop ({ notMidi.getFile().getFullPathName() }, quarterX (40), laneY (2));
    EXPECT_EQ (said (e), "Nothing dropped: the file could not be read as MIDI.");
    // With two unreadable files the message switches to its plural form.
    drop ({ notMidi.getFile().getFullPathName(), alsoNot.getFile().getFullPathName() }, quarterX (40), laneY (2));
    EXPECT_EQ (said (e), "Nothing dropped: none of the files could be read as MIDI.");

    using namespace MidiBytes;
    // A readable one-note file, dropped at pixel (100, 50), which the expected message shows lies
    // off the lanes, so the refusal comes from where it is dropped, not from what it holds.
    const auto bytes = file (0, 480, { track ({ { 0, 0x90, 60, 100 }, { 480, 0x80, 60, 0 } }) });
    const auto midi = writeTemp (bytes, "refused.mid");
    drop ({ midi.getFullPathName() }, 100, 50);
    EXPECT_EQ (said (e), "Nothing dropped: drop MIDI files onto the lanes.");
    // One comparison after all three drops covers every one of them.
    EXPECT_EQ (stateOf (e), before);
    midi.deleteFile();
}

TEST (Refusals, ThePianoRollSaysWhyInItsHeader)
{
    Refusals f;
    auto& e = *f.editor;
    const auto clip = e.getModel().getSnapshot()->clips[0]->id;
    // Set as one performed edit: 108 is the highest key, and 2880 + 960 = 3840 ends exactly at the
    // 4-quarter clip's end at 960 ticks a quarter.
    e.getModel().perform ("Notes", [clip] (ArrangementModel::Edit& edit) { edit.setNotes (clip, { { 108, 0, 960, 100 }, { 50, 2880, 960, 90 } }); });
    e.openPianoRoll (clip);
    auto& roll = *e.getPianoRoll();

    // Both notes selected: one on the highest key, one at the clip's start
    // and one ending at its end.
    const struct
    {
        const char* what;
        juce::KeyPress key;
        const char* message;
    } cases[] {
        { "up from the highest key", TestHelpers::key (juce::KeyPress::upKey), "Not moved: the notes would go above the highest key." },
        { "left of the clip's start", TestHelpers::key (juce::KeyPress::leftKey), "Not moved: the notes would start before the clip." },
        { "duplicated past the end", ctrl ('d'), "Nothing duplicated: the notes would start past the clip's end." },
    };

    // Ctrl+A must select both notes, so every case below acts on the pair.
    EXPECT_TRUE (roll.keyPressed (ctrl ('a')));
    ASSERT_EQ (roll.getSelection().size(), 2u);
    for (const auto& c : cases)
    {
        // Taken anew each round; since nothing should change, this also shows the previous case
        // changed nothing.
        const auto before = stateOf (e);
        EXPECT_TRUE (roll.keyPressed (c.key)) << c.what;
        // Exact equality means only the latest notice's text is present, not earlier ones joined
        // to it.
        EXPECT_EQ (said (e), c.message) << c.what;
        EXPECT_EQ (stateOf (e), before) << c.what;
    }

    // The notice stands in the header, clear of its controls.
    const auto* notice = FindComponents::all<Notice> (roll).front();
    EXPECT_TRUE (notice->isVisible());
    for (auto* button : FindComponents::all<juce::Button> (roll))
    {
        if (button->isVisible())
        {
            EXPECT_FALSE (button->getBounds().intersects (notice->getBounds())) << button->getButtonText();
        }
    }
}

TEST (Refusals, TheNoticeFadesAndTheSilentLimitsStaySilent)
{
    Refusals f;
    auto& e = *f.editor;

    // The Parts' own limits say nothing: "+ Track" at 16, "-" at 33 bars,
    // "Delete" with nothing selected.
    for (int i = 0; i < 16; ++i)
        click (Access::addTrackButton (e));
    // Forty zoom-out clicks and sixteen added tracks go past the limits the comment above names.
    for (int i = 0; i < 40; ++i)
        click (Access::zoomOutButton (e));
    Access::select (e, 0);
    click (Access::deleteButton (e));
    // None of these limits may leave any text in a notice.
    EXPECT_EQ (said (e), "");

    // A notice goes after a few seconds, and stands in free space: over no control.
    f.clickAt (101, 1);
    // Moving right from quarter 100 on lane 1 runs past the end, which raises a notice to test
    // placement against.
    e.keyPressed (key (juce::KeyPress::rightKey));
    auto* notice = FindComponents::all<Notice> (e).front();
    EXPECT_TRUE (notice->isVisible());
    // A control with any hidden ancestor below the editor counts as not overlapping; otherwise its
    // bounds are taken into editor coordinates before being compared with the notice.
    const auto overlapsTheNotice = [&e, notice] (juce::Component* c) {
        for (auto* p = c; p != &e; p = p->getParentComponent())
            if (! p->isVisible())
                return false;
        return e.getLocalArea (c, c->getLocalBounds()).intersects (notice->getBounds());
    };
    for (auto* c : FindComponents::all<juce::Button> (e))
        EXPECT_FALSE (overlapsTheNotice (c)) << c->getName();
    for (auto* c : FindComponents::all<juce::ComboBox> (e))
        EXPECT_FALSE (overlapsTheNotice (c));
    for (auto* c : FindComponents::all<juce::Slider> (e))
        EXPECT_FALSE (overlapsTheNotice (c));
    for (auto* c : FindComponents::all<juce::Label> (e))
        EXPECT_FALSE (overlapsTheNotice (c)) << c->getText();

    // Waits the whole show-and-fade time plus 300 ms of slack.
    pumpMessages ((int) (Notice::shownMs + Notice::fadeMs) + 300);
    EXPECT_FALSE (notice->isVisible());
}

//==============================================================================
namespace
{
    /** The standalone app's document on a machine where no audio device
        runs (or no MIDI output is chosen).
    */
    struct StandaloneWithout final : Document
    {
        // Forwards everything to the processor it refers to, which must outlive this document.
        explicit StandaloneWithout (CarvolinProcessor& p) : processor (p) {}

        ArrangementModel& getModel() noexcept override { return processor.getModel(); }
        EditingSession& getSession() noexcept override { return processor.getSession(); }
        PlaybackControls& getPlayback() noexcept override { return processor.getPlayback(); }
        Recorder& getRecorder() noexcept override { return processor.getRecorder(); }
        juce::String getMidiFolderPath() const override { return processor.getMidiFolderPath(); }
        void setMidiFolderPath (const juce::String& path) override { processor.setMidiFolderPath (path); }
        bool hasOwnTransport() const noexcept override { return true; }
        // Returns whatever the test put in noDevice and noOutput, so one object can stand for both
        // machines.
        juce::String whyNothingWouldPlay() const override { return noDevice; }
        juce::String whyNothingWouldHearIt() const override { return noOutput; }

        CarvolinProcessor& processor;
        juce::String noDevice, noOutput;
    };
} // namespace

TEST (Refusals, PlayWithoutAnAudioDeviceSaysSoAndStaysPlay)
{
    CarvolinProcessor processor;
    StandaloneWithout document (processor);
    document.noDevice = "Nothing plays: no audio device is open. Choose one under Options.";
    CarvolinEditor editor (processor, document);
    auto& play = Access::playButton (editor);

    // Refused: playback stays off and the button keeps saying "Play".
    click (play);
    EXPECT_EQ (said (editor), document.noDevice);
    EXPECT_FALSE (processor.getPlayback().isStandalonePlaying());
    EXPECT_EQ (play.getButtonText(), "Play");

    // With a device but no MIDI output it plays (the line shows where), and says who hears nothing.
    document.noDevice = {};
    document.noOutput = "No MIDI output is chosen under Options: what plays reaches no instrument.";
    // With noDevice cleared, the click plays, the notice gives noOutput, and the next click stops.
    click (play);
    EXPECT_EQ (said (editor), document.noOutput);
    EXPECT_TRUE (processor.getPlayback().isStandalonePlaying());
    EXPECT_EQ (play.getButtonText(), "Stop");
    click (play);
    EXPECT_EQ (play.getButtonText(), "Play");
}

TEST (PianoRollHeader, EveryButtonIsReachableAtEveryWidth)
{
    // 1094 and 1095 sit on either side of the width at which "More" must disappear, checked at the
    // end of each round.
    for (const auto width : { 800, 900, 1000, 1094, 1095, 1100, 2000 })
    {
        // A fresh roll per width, so a velocity toggled in one round cannot carry into the next.
        ModelRoll open { { 1, 0, 16, { { 60, 0, 480, 100 } } } };
        auto& roll = open.roll;
        roll.setBounds (0, 0, width, 600);

        // The Parts' controls keep their places; nothing visible overlaps.
        EXPECT_EQ (PianoRollTestAccess::closeButton (roll).getBounds(), juce::Rectangle<int> (width - 50, 10, 40, 35));
        // Only visible children in the top 50 pixels, the header band, are compared pairwise for
        // overlap.
        std::vector<juce::Component*> shown;
        for (auto* c : roll.getChildren())
            if (c->isVisible() && c->getY() < 50)
                shown.push_back (c);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE (shown[i]->getBounds().intersects (shown[j]->getBounds())) << width << ": " << shown[i]->getBounds().toString() << " " << shown[j]->getBounds().toString();

        // What has no room is in "More", and does there what its button does.
        juce::PopupMenu menu;
        std::function<void (int)> choose;
        // Capturing the menu and its callback instead of showing a popup lets the test read the
        // items and choose one.
        open.dialogs.showMenu = [&] (juce::PopupMenu m, std::function<void (int)> chosen) {
            menu = std::move (m);
            choose = std::move (chosen);
        };

        juce::StringArray reachable;
        for (const auto* name : { "Undo", "Redo", "Velocity", "Step", "Scale" })
            if (FindComponents::button (roll, name).isVisible())
                reachable.add (name);

        auto& more = FindComponents::button (roll, "More");
        if (more.isVisible())
        {
            click (more);
            for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
                reachable.add (items.getItem().text.upToFirstOccurrenceOf (juce::String::fromUTF8 ("\u2026"), false, false));

            int velocityItem = 0;
            for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
                if (items.getItem().text == "Velocity")
                    velocityItem = items.getItem().itemID;
            // Choosing "Velocity" from the menu must toggle the velocity button, the same as
            // clicking it.
            if (velocityItem != 0)
            {
                choose (velocityItem);
                EXPECT_TRUE (PianoRollTestAccess::velocityButton (roll).getToggleState()) << width;
            }
        }

        reachable.sort (false);
        // Every name must appear exactly once, so a control that is both visible and listed in
        // "More" fails as well as a missing one.
        EXPECT_EQ (reachable.joinIntoString (","), "Redo,Scale,Step,Undo,Velocity") << width;
        EXPECT_EQ (more.isVisible(), width < 1095) << width;
    }
}
