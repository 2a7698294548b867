// libFuzzer target: the state document's text, written straight from an
// arrangement and read straight into one, against the tree it was first
// built as (StateDocument::write and read through JUCE's XmlElement, kept as
// the reference): the same bytes out, the same arrangement in. Arrangements
// of hostile values, names and folder paths of every kind of character; and
// any text at all for the reader.

#include "model/SafeXml.h"
#include "model/StateBlob.h"
#include "model/StateDocument.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace
{
    /** Values that test the writer's numbers: the ordinary, the edges, and anything. */
    int anyInt (FuzzedDataProvider& in)
    {
        static constexpr int edges[] { 0, 1, -1, 4, 60, 127, 128, 960, 3840, 2147483647, -2147483647 - 1 };
        switch (in.ConsumeIntegralInRange (0, 2))
        {
            case 0: return in.ConsumeIntegralInRange (0, 127);
            case 1: return edges[in.ConsumeIntegralInRange<size_t> (0, std::size (edges) - 1)];
            default: return in.ConsumeIntegral<int>();
        }
    }

    /** A character of one of the kinds a path may hold: those written as
        they are, those written as named references, controls, the rest of
        Latin-1 and the plane, beyond it, and what XML cannot hold.
    */
    juce::juce_wchar anyCharacter (FuzzedDataProvider& in)
    {
        switch (in.ConsumeIntegralInRange (0, 7))
        {
            case 0: return (juce::juce_wchar) in.ConsumeIntegralInRange (32, 126);
            case 1: return (juce::juce_wchar) "&\"<>'\\"[in.ConsumeIntegralInRange (0, 5)];
            case 2: return (juce::juce_wchar) in.ConsumeIntegralInRange (1, 31);
            case 3: return (juce::juce_wchar) in.ConsumeIntegralInRange (127, 0x7ff);
            case 4: return (juce::juce_wchar) in.ConsumeIntegralInRange (0x800, 0xffff);
            case 5: return (juce::juce_wchar) in.ConsumeIntegralInRange (0x10000, 0x10ffff);
            case 6: return (juce::juce_wchar) (in.ConsumeBool() ? 0xfffe : 0xfeff);
            default: return (juce::juce_wchar) in.ConsumeIntegralInRange (0xd800, 0xdfff);
        }
    }

    juce::String anyText (FuzzedDataProvider& in)
    {
        juce::String text;
        for (auto n = in.ConsumeIntegralInRange (0, 40); --n >= 0 && in.remaining_bytes() > 0;)
            text += juce::String::charToString (anyCharacter (in));
        return text;
    }

    ArrangementSnapshot anyArrangement (FuzzedDataProvider& in)
    {
        ArrangementSnapshot arrangement;
        arrangement.numTracks = in.ConsumeIntegralInRange (1, 16);
        for (auto& instrument : arrangement.instruments)
            instrument = in.ConsumeBool() ? 1 : anyInt (in);
        arrangement.midiOut = in.ConsumeBool();
        arrangement.recordTrack = in.ConsumeBool() ? 0 : anyInt (in);
        arrangement.tempo = in.ConsumeBool() ? 120 : anyInt (in);
        arrangement.loopStartQ = in.ConsumeBool() ? 0 : anyInt (in);
        arrangement.loopEndQ = in.ConsumeBool() ? 0 : anyInt (in);
        arrangement.programs = in.ConsumeBool();

        for (auto clips = in.ConsumeIntegralInRange (0, 20); --clips >= 0 && in.remaining_bytes() > 0;)
        {
            ClipData clip { anyInt (in), anyInt (in), anyInt (in), {} };
            clip.scale = in.ConsumeBool() ? -1 : in.ConsumeIntegralInRange (-2, 10);
            clip.scaleRoot = in.ConsumeBool() ? 0 : anyInt (in);
            for (auto notes = in.ConsumeIntegralInRange (0, 30); --notes >= 0 && in.remaining_bytes() > 0;)
                clip.notes.push_back ({ anyInt (in), anyInt (in), anyInt (in), anyInt (in) });
            arrangement.clips.push_back (std::make_shared<const Clip> (Clip { 0, std::move (clip) }));
        }

        return arrangement;
    }

    /** The text read straight gives what its tree gives. */
    void readsAsTheTree (std::string_view text)
    {
        const auto fast = StateDocument::readText (text);
        const auto tree = SafeXml::parse (text);

        if (fast.isDocument != (tree != nullptr) || fast.isState != StateDocument::isStateDocument (tree.get()))
            __builtin_trap();

        if (! fast.arrangement.sameArrangementAs (StateDocument::read (tree.get())))
            __builtin_trap();

        if (fast.isState && fast.midiFolderPath != tree->getStringAttribute (StateDocument::midiFolderAttribute))
            __builtin_trap();
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in (data, size);

    // Any text, as a host may hand it over.
    if (in.ConsumeBool())
    {
        readsAsTheTree (in.ConsumeRemainingBytesAsString());
        return 0;
    }

    // An arrangement: written, the same bytes as JUCE writes its tree, in the
    // blob too; read back, the same arrangement as that tree gives.
    const auto folder = anyText (in);
    const auto arrangement = anyArrangement (in);

    juce::MemoryBlock fast;
    StateDocument::writeText (arrangement, folder, fast);

    const auto tree = StateDocument::write (arrangement, folder);
    juce::MemoryOutputStream reference;
    tree->writeTo (reference, juce::XmlElement::TextFormat().singleLine());

    if (fast.getSize() != reference.getDataSize() || std::memcmp (fast.getData(), reference.getData(), fast.getSize()) != 0)
        __builtin_trap();

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*tree, blob);
    if (! (StateBlob::encode (arrangement, folder) == blob))
        __builtin_trap();

    readsAsTheTree ({ static_cast<const char*> (fast.getData()), fast.getSize() });
    return 0;
}
