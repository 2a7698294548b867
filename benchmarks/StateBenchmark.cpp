#include "model/SafeXml.h"
#include "model/StateDocument.h"
#include "support/LargestArrangement.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    std::vector<const ClipData*> pointersTo (const std::vector<ClipData>& clips)
    {
        std::vector<const ClipData*> pointers;
        for (const auto& clip : clips)
            pointers.push_back (&clip);
        return pointers;
    }

    void writeStateDocument (benchmark::State& state)
    {
        const auto clips = largestArrangement();
        const auto pointers = pointersTo (clips);
        for (auto _ : state)
        {
            benchmark::DoNotOptimize (StateDocument::writeClips ("/home/user/music", pointers));
        }
        state.counters["notes"] = 16 * 33 * 200;
    }
    BENCHMARK (writeStateDocument)->Unit (benchmark::kMillisecond);

    // A hand-edited state may hold any number of clips: the cost stays linear.
    void writeStateDocumentManyClips (benchmark::State& state)
    {
        const std::vector<ClipData> clips (static_cast<size_t> (state.range (0)), ClipData { 1, 0, 4, { { 60, 0, 960, 100 } } });
        const auto pointers = pointersTo (clips);
        for (auto _ : state)
            benchmark::DoNotOptimize (StateDocument::writeClips ({}, pointers));
        state.SetComplexityN (state.range (0));
    }
    BENCHMARK (writeStateDocumentManyClips)->RangeMultiplier (4)->Range (1 << 12, 1 << 16)->Complexity()->Unit (benchmark::kMillisecond);

    void restoreStateDocument (benchmark::State& state)
    {
        const auto clips = largestArrangement();
        const auto root = StateDocument::writeClips ("/home/user/music", pointersTo (clips));

        for (auto _ : state)
            benchmark::DoNotOptimize (StateDocument::readClips (root.get()));
    }
    BENCHMARK (restoreStateDocument)->Unit (benchmark::kMillisecond);
} // namespace

//==============================================================================
// The state document at full lanes of 200, 475, 950 and 1,900 notes a clip
// (about 100,000, 250,000, 500,000 and a million notes): written and read as
// text straight from and into the arrangement, and as before, through a tree.
namespace
{
    void sizes (benchmark::internal::Benchmark* b)
    {
        for (const auto notesPerClip : notesPerClipOfSizes)
            b->Arg (notesPerClip);
        b->ArgName ("notesPerClip")->Unit (benchmark::kMillisecond);
    }

    ArrangementSnapshot arrangementOf (int notesPerClip)
    {
        ArrangementSnapshot arrangement;
        arrangement.numTracks = 16;
        for (auto& clip : fullLanes (notesPerClip))
            arrangement.clips.push_back (std::make_shared<const Clip> (Clip { 0, std::move (clip) }));
        return arrangement;
    }

    std::string textOf (const ArrangementSnapshot& arrangement)
    {
        juce::MemoryBlock out;
        StateDocument::writeText (arrangement, "/home/user/music", out);
        return { static_cast<const char*> (out.getData()), out.getSize() };
    }

    void count (benchmark::State& state, const ArrangementSnapshot& arrangement)
    {
        state.counters["notes"] = (double) arrangement.countNotes();
    }

    // Into memory made once, as the processor writes its blob: a fresh block
    // of more than 32 MB (glibc maps each anew) would add its page faults.
    void writeStateTextMillion (benchmark::State& state)
    {
        const auto arrangement = arrangementOf ((int) state.range (0));
        std::vector<char> out (StateDocument::longestText (arrangement, "/home/user/music"), 0);
        size_t written = 0;
        for (auto _ : state)
        {
            written = StateDocument::writeText (arrangement, "/home/user/music", out.data(), out.size());
            benchmark::DoNotOptimize (out.data());
        }
        count (state, arrangement);
        state.counters["bytes"] = (double) written;
    }
    BENCHMARK (writeStateTextMillion)->Apply (sizes);

    // As the text was written before: the tree built, then written.
    void writeStateTreeMillion (benchmark::State& state)
    {
        const auto arrangement = arrangementOf ((int) state.range (0));
        for (auto _ : state)
        {
            juce::MemoryOutputStream out;
            StateDocument::write (arrangement, "/home/user/music")->writeTo (out, juce::XmlElement::TextFormat().singleLine());
            benchmark::DoNotOptimize (out.getData());
        }
        count (state, arrangement);
    }
    BENCHMARK (writeStateTreeMillion)->Apply (sizes);

    void readStateTextMillion (benchmark::State& state)
    {
        const auto arrangement = arrangementOf ((int) state.range (0));
        const auto text = textOf (arrangement);
        for (auto _ : state)
            benchmark::DoNotOptimize (StateDocument::readText (text));
        count (state, arrangement);
    }
    BENCHMARK (readStateTextMillion)->Apply (sizes);

    // As the text was read before: parsed into a tree, then read.
    void readStateTreeMillion (benchmark::State& state)
    {
        const auto arrangement = arrangementOf ((int) state.range (0));
        const auto text = textOf (arrangement);
        for (auto _ : state)
            benchmark::DoNotOptimize (StateDocument::read (SafeXml::parse (text).get()));
        count (state, arrangement);
    }
    BENCHMARK (readStateTreeMillion)->Apply (sizes);
} // namespace
