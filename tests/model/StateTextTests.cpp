// The state document's text, written straight from an arrangement and read
// straight into one, against the XmlElement tree it is the text of.

#include "model/SafeXml.h"
#include "model/StateBlob.h"
#include "model/StateDocument.h"
#include "support/LargestArrangement.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
    // Wraps each ClipData in a const shared Clip whose first value is 0, the form in which
    // ArrangementSnapshot holds its clips.
    ArrangementSnapshot arrangementOf (std::vector<ClipData> clips)
    {
        ArrangementSnapshot arrangement;
        for (auto& clip : clips)
            arrangement.clips.push_back (std::make_shared<const Clip> (Clip { 0, std::move (clip) }));
        return arrangement;
    }

    std::string textOf (const juce::XmlElement& tree)
    {
        // Single-line XmlElement text is the reference that the direct writer must match byte for
        // byte.
        return tree.toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    }

    std::string fastTextOf (const ArrangementSnapshot& arrangement, const juce::String& folder)
    {
        juce::MemoryBlock out;
        // Builds the text straight from the arrangement, with no XmlElement tree in between.
        StateDocument::writeText (arrangement, folder, out);
        return out.toString().toStdString();
    }

    /** What a text restores, read straight and through its tree. */
    void expectReadAlike (const std::string& text, const std::string& what)
    {
        // readText parses the text itself; SafeXml's tree and StateDocument's tree readers supply
        // the expected answers.
        const auto fast = StateDocument::readText (text);
        const auto tree = SafeXml::parse (text);
        // isDocument must be true exactly when SafeXml accepts the text, and isState exactly when
        // the tree's root counts as a state document.
        EXPECT_EQ (fast.isDocument, tree != nullptr) << what;
        EXPECT_EQ (fast.isState, StateDocument::isStateDocument (tree.get())) << what;
        EXPECT_TRUE (fast.arrangement.sameArrangementAs (StateDocument::read (tree.get()))) << what;
        EXPECT_EQ (fast.arrangement.clips.size(), StateDocument::readClips (tree.get()).size()) << what;
        // The folder path is compared only when there is a parsed state root to take it from.
        if (tree != nullptr && fast.isState)
        {
            EXPECT_EQ (fast.midiFolderPath, tree->getStringAttribute (StateDocument::midiFolderAttribute)) << what;
        }
    }
} // namespace

// Each arrangement is written as a tree, as direct text, as a binary blob and as a clips-only
// document. Each direct form must equal the one made through the tree, and the tree's text must
// read back the same both ways.
TEST (StateText, WritesTheBytesXmlElementWrites)
{
    const auto withTracks = [] {
        auto a = arrangementOf ({ { 3, 8, 4, { { 60, 0, 960, 100 } } } });
        a.numTracks = 6;
        a.instruments[1] = 7;
        a.instruments[5] = 24;
        a.midiOut = true;
        a.recordTrack = 2;
        a.tempo = 90;
        a.loopStartQ = 8;
        a.loopEndQ = 16;
        a.programs = true;
        return a;
    };
    // Clip and note fields at int's minimum and maximum, with a negative note length and a zero
    // clip length. The direct writer must print such values exactly as XmlElement does.
    const auto extremes = [] {
        constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
        ClipData clip { lo, hi, 0, { { lo, hi, -1, 0 }, { 0, -960, lo, hi } } };
        clip.scale = 1;
        clip.scaleRoot = 11;
        ClipData noNotes { 16, 128, 4, {} };
        noNotes.scale = 8;
        return arrangementOf ({ clip, noNotes, { 1, 0, 4, {} } });
    };

    struct Case
    {
        const char* what;
        ArrangementSnapshot arrangement;
        juce::String folder;
    };
    // The last folder mixes XML's special characters, quotes, a backslash, tab, newline, carriage
    // return, control bytes and non-ASCII UTF-8. All of them must come out as XmlElement writes
    // them.
    const Case cases[] {
        { "a new arrangement", {}, {} },
        { "a folder alone", {}, "/home/user/music" },
        { "tracks, instruments, MIDI Out, an armed track, a tempo and a loop", withTracks(), "/m" },
        { "extreme values, scales, clips without notes", extremes(), {} },
        { "the largest arrangement", arrangementOf (largestArrangement()), "/home/user/music" },
        { "a folder of every kind of character",
          {},
          juce::String (juce::CharPointer_UTF8 ("/a&b \"c\" <d> 'e' \\f\t\n\r\x01\x7f \xc3\xa9 \xe2\x82\xac \xef\xbb\xbf \xf0\x9f\x8e\xb9 ;:.,-()_+=?!$#@[]|*%~{}")) },
    };

    for (const auto& c : cases)
    {
        const auto tree = StateDocument::write (c.arrangement, c.folder);
        EXPECT_EQ (fastTextOf (c.arrangement, c.folder), textOf (*tree)) << c.what;

        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*tree, blob);
        // StateBlob::encode must give the same bytes as wrapping the tree with copyXmlToBinary,
        // the JUCE plugin-state format.
        EXPECT_TRUE (StateBlob::encode (c.arrangement, c.folder) == blob) << c.what;

        // A reader that knows only clips writes the document of clips alone.
        juce::MemoryBlock clipsOnly;
        // Both clips-only writers take just the folder and the clips, so their documents hold
        // nothing about tracks, instruments, tempo or loop.
        StateDocument::writeClipsText (c.folder, c.arrangement.clipData(), clipsOnly);
        EXPECT_EQ (clipsOnly.toString().toStdString(), textOf (*StateDocument::writeClips (c.folder, c.arrangement.clipData()))) << c.what;

        // Reading the tree's text runs the direct reader over every written form, including the
        // extreme values.
        expectReadAlike (textOf (*tree), c.what);
    }
}

// Whatever leniency the tree readers show toward tag case, unknown names, odd numbers, duplicate
// attributes, out-of-range values and malformed text, readText must show too.
TEST (StateText, ReadsWhatTheTreeReads)
{
    const std::pair<const char*, std::string> cases[] {
        { "ours", R"(<?xml version="1.0" encoding="UTF-8"?> <CarvolinState midiFolderPath="/a&amp;b" tracks="6" midiOut="1" recordTrack="2" tempo="90" loopStartQ="8" loopEndQ="16" programs="1"><Track number="2" instrument="7"/><Clip track="1" startQ="0" lengthQ="4" scale="minor" scaleRoot="3"><Note pitch="60" startTick="0" lengthTicks="960" velocity="100"/></Clip></CarvolinState>)" },
        { "tags in any letter case, unknown elements and attributes",
          R"(<CarvolinState future="x"><CLIP track="2" colour="red"><note pitch="61"/><Other><Note pitch="99"/></Other><NoTe velocity="7" extra="1"/></CLIP><clip/><Unknown track="9"/></CarvolinState>)" },
        { "values with blanks, signs, references, junk and beyond 32 bits",
          R"(<CarvolinState tracks=" 7"><Clip track="+2" startQ="&#56;" lengthQ="4x"><Note pitch="  -5" startTick="99999999999" lengthTicks="-99999999999" velocity=""/><Note pitch="&#x36;&#48;" velocity="&#32;&#32;3"/></Clip></CarvolinState>)" },
        { "a blank that is not ASCII before a number", "<CarvolinState><Clip track=\"\xe3\x80\x80"
                                                       "3\" startQ=\"\xc2\xa0"
                                                       "4\"/></CarvolinState>" },
        { "track counts and instruments, good and bad",
          R"(<CarvolinState tracks="2"><Track number="3" instrument="5"/><Track number="2" instrument="25"/><Track number="2" instrument="4"/><Track number="1" instrument="0"/><Clip track="3"/><Clip track="40"/></CarvolinState>)" },
        { "a tempo, a loop and an armed track out of range", R"(<CarvolinState tempo="301" loopStartQ="2" loopEndQ="8" recordTrack="5"/>)" },
        { "a scale unknown, a root out of range", R"(<CarvolinState><Clip scale="Minor"/><Clip scale="blues" scaleRoot="12"/></CarvolinState>)" },
        { "an attribute named twice", R"(<CarvolinState tracks="3" tracks="9"><Clip track="2" track="1"/></CarvolinState>)" },
        { "comments, CDATA, text and a DOCTYPE",
          "<!DOCTYPE CarvolinState [<!ELEMENT Clip ANY>]><!-- a preset -->\n<CarvolinState>\n  <Clip track=\"2\"><![CDATA[ x ]]> text <Note pitch=\"62\"/></Clip>\n</CarvolinState>\n" },
        { "non-ASCII tag names", "<CarvolinState><Cl\xc4\xb1p track=\"2\"/><\xc3\x87lip/></CarvolinState>" },
        { "another root", R"(<Other tracks="9"><Clip track="2"/></Other>)" },
        { "the root in another letter case", R"(<carvolinstate tracks="9"/>)" },
        { "not XML", "<CarvolinState><Clip></CarvolinState" },
        { "a reference XML cannot hold", R"(<CarvolinState midiFolderPath="&#0;"/>)" },
        { "nothing", "" },
    };

    for (const auto& [what, text] : cases)
        expectReadAlike (text, what);
}

TEST (StateText, ReadsAsFarAsTheTreeGoes)
{
    // Past the most clips, past the most notes, and past the most elements
    // a tree is built of: the same clips, and the same track count from the
    // clips left out.
    const auto clips = [] (int count, int notesEach, int track) {
        // Builds count clip elements on one track with startQ 0, 1, 2 and so on, each holding
        // notesEach notes of pitch 60.
        std::string text;
        for (int i = 0; i < count; ++i)
        {
            text += "<Clip track=\"" + std::to_string (track) + "\" startQ=\"" + std::to_string (i) + "\">";
            for (int n = 0; n < notesEach; ++n)
                text += "<Note pitch=\"60\"/>";
            text += "</Clip>";
        }
        return text;
    };

    // In the first case, maxClips clips fill the arrangement and the three on track 9 lie past it.
    // In the second, maxNotes − 1 notes plus track 2's note reach maxNotes, so track 3's note is
    // one past. In the third, the root, one clip and maxTreeElements − 3 notes make
    // maxTreeElements − 1 elements. The Track element brings that to maxTreeElements, and the clip
    // on track 14 is one past.
    const std::pair<const char*, std::string> cases[] {
        { "more clips than an arrangement holds", "<CarvolinState>" + clips (Arrangement::maxClips, 0, 1) + clips (3, 1, 9) + "</CarvolinState>" },
        { "more notes than an arrangement holds",
          "<CarvolinState>" + clips (1, Arrangement::maxNotes - 1, 1) + clips (1, 1, 2) + clips (1, 1, 3) + clips (1, 0, 12) + "</CarvolinState>" },
        { "more elements than a tree is built of",
          "<CarvolinState>" + clips (1, (int) SafeXml::maxTreeElements - 3, 1) + "<Track number=\"1\" instrument=\"5\"/>" + clips (1, 0, 14) + "</CarvolinState>" },
    };

    // readText must stop exactly where the tree readers stop, neither earlier nor later.
    for (const auto& [what, text] : cases)
        expectReadAlike (text, what);
}
