#include "BenchmarkFixtures.h"
#include "editor/CarvolinEditor.h"
#include "plugin/CarvolinProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    std::unique_ptr<CarvolinEditor> makeEditor (CarvolinProcessor& processor)
    {
        return std::unique_ptr<CarvolinEditor> (static_cast<CarvolinEditor*> (processor.createEditor()));
    }

    /** 16 tracks with clips filling every lane, 200 notes each. */
    void fillProcessor (CarvolinProcessor& processor)
    {
        auto& model = processor.getModel();
        model.restore (BenchmarkFixtures::bigArrangement (model));
    }

    /** Paints the whole editor, each time with the lanes asked to repaint
        everything first or not (then they copy what they kept).
    */
    void paintEditor (benchmark::State& state, CarvolinEditor& editor, bool lanesRepainted = false)
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            if (lanesRepainted)
                editor.getArrangement().repaint();

            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelData());
        }
    }

    // The baseline: a new, empty editor.
    void paintEmptyEditor (benchmark::State& state)
    {
        CarvolinProcessor processor;
        auto editor = makeEditor (processor);
        paintEditor (state, *editor);
    }
    BENCHMARK (paintEmptyEditor)->Unit (benchmark::kMicrosecond);

    void paintFullEditor (benchmark::State& state)
    {
        CarvolinProcessor processor;
        fillProcessor (processor);
        auto editor = makeEditor (processor);
        editor->setSize (1100, 600);
        paintEditor (state, *editor);
    }
    BENCHMARK (paintFullEditor)->Unit (benchmark::kMicrosecond);

    // Opening the editor on the largest arrangement: its views built from the model.
    void openEditorOnLargestArrangement (benchmark::State& state)
    {
        CarvolinProcessor processor;
        fillProcessor (processor);
        for (auto _ : state)
        {
            auto editor = makeEditor (processor);
            benchmark::DoNotOptimize (editor.get());

            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }
    BENCHMARK (openEditorOnLargestArrangement)->Unit (benchmark::kMillisecond);
} // namespace

//==============================================================================
// At full lanes of 200, 475, 950 and 1,900 notes a clip (about 100,000 to a
// million notes).
namespace
{
    void sizes (benchmark::internal::Benchmark* b)
    {
        for (const auto notesPerClip : notesPerClipOfSizes)
            b->Arg (notesPerClip);
        b->ArgName ("notesPerClip");
    }

    void paintFullEditorMillion (benchmark::State& state)
    {
        CarvolinProcessor processor;
        auto& model = processor.getModel();
        model.restore (BenchmarkFixtures::fullLanesArrangement (model, (int) state.range (0)));
        auto editor = makeEditor (processor);
        editor->setSize (1100, 600);
        paintEditor (state, *editor);
    }
    BENCHMARK (paintFullEditorMillion)->Apply (sizes)->Arg (0)->Unit (benchmark::kMicrosecond);

    // The same, with everything the lanes show painted again each time (as
    // after a scroll, a zoom or a resize): the clips' miniatures are kept.
    void paintFullEditorRepaintedMillion (benchmark::State& state)
    {
        CarvolinProcessor processor;
        auto& model = processor.getModel();
        model.restore (BenchmarkFixtures::fullLanesArrangement (model, (int) state.range (0)));
        auto editor = makeEditor (processor);
        editor->setSize (1100, 600);
        paintEditor (state, *editor, true);
    }
    BENCHMARK (paintFullEditorRepaintedMillion)->Apply (sizes)->Arg (0)->Unit (benchmark::kMicrosecond);

    void openEditorMillion (benchmark::State& state)
    {
        CarvolinProcessor processor;
        auto& model = processor.getModel();
        model.restore (BenchmarkFixtures::fullLanesArrangement (model, (int) state.range (0)));
        for (auto _ : state)
        {
            auto editor = makeEditor (processor);
            benchmark::DoNotOptimize (editor.get());

            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }
    BENCHMARK (openEditorMillion)->Apply (sizes)->Unit (benchmark::kMillisecond);
} // namespace
