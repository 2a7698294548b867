#!/usr/bin/env python3
"""Prints the medians of a benchmark run beside their budgets and baselines.

    benchmark-report.py RESULTS.json SYNTHETIC.mid REPETITIONS

RESULTS.json is Google Benchmark's JSON output of a run with repetitions;
SYNTHETIC.mid the reader's synthetic file, on which midicsv is timed here
(its processor time, user and system, median of REPETITIONS runs).
"""
import json
import platform
import resource
import shutil
import statistics
import subprocess
import sys

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def medians(path):
    """Median seconds per benchmark: the manual time where a benchmark times
    itself (frames), the processor time otherwise; and the median of each
    counter a benchmark reports, by benchmark and counter."""
    with open(path) as f:
        data = json.load(f)
    result, counters = {}, {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].replace("/iterations:100", "").replace("/iterations:120", "").replace("/manual_time", "")
        key = "real_time" if "manual_time" in b["run_name"] else "cpu_time"
        result[name] = b[key] * UNIT[b["time_unit"]]
        counters[name] = {k: v for k, v in b.items() if k in ("bytesPerStep", "blobBytes", "notes", "allocations", "eventsPerBlock")}
    return data["context"], result, counters


# The sizes of the "Million" benchmarks: full lanes (16 tracks x 33 clips) of
# so many notes a clip, and the notes in all.
SIZES = [("200", 105600), ("475", 250800), ("950", 501600), ("1900", 1003200)]

# What each figure was before the million-note work, at 105,600 notes
# (BENCHMARKS.md, 2026-12-10).
BEFORE = {
    "getStateInformationMillion": "92.44 ms",
    "writeStateTextMillion": "68.51 ms (tree)",
    "readStateTextMillion": "23.28 ms (tree)",
    "paintFullEditorMillion": "12.83 ms (16.1 x empty)",
    "openEditorMillion": "0.70 ms",
    "moveClipTransactionMillion": "91.8 us",
}


def million_table(m, counters):
    """Each figure of the million-note arrangement at the four sizes, beside
    its budget and what it was before, and how it grows from the first size
    to the last (9.5 times the notes)."""
    def at(name, size):
        return m.get(f"{name}/notesPerClip:{size}")

    def growth(name):
        first, last = at(name, SIZES[0][0]), at(name, SIZES[-1][0])
        if not first or not last:
            return "-"
        return f"{last / first:.1f} x"

    print()
    print("| Figure | " + " | ".join(f"{notes:,} notes" for _, notes in SIZES) + " | Growth (9.5 x the notes) | Budget | Before, at 105,600 |")
    print("|---|" + "---|" * len(SIZES) + "---|---|---|")

    def line(label, name, budget, cell=None):
        cell = cell or (lambda size: show(at(name, size)))
        print(f"| {label} | " + " | ".join(cell(size) for size, _ in SIZES) + f" | {growth(name)} | {budget} | {BEFORE.get(name, '-')} |")

    def faster(text, tree):
        def cell(size):
            a, b = at(text, size), at(tree, size)
            return f"{show(a)} ({b / a:.0f} x faster)" if a and b else show(a)
        return cell

    line("`getStateInformationMillion` (after a change)", "getStateInformationMillion", "10 ms at 105,600; 100 ms at 1 M")
    line("`writeStateTextMillion` (vs the tree)", "writeStateTextMillion", "10 x faster than the tree", faster("writeStateTextMillion", "writeStateTreeMillion"))
    line("`writeStateTreeMillion` (as before)", "writeStateTreeMillion", "reference")
    line("`readStateTextMillion` (vs the tree)", "readStateTextMillion", "10 x faster than the tree", faster("readStateTextMillion", "readStateTreeMillion"))
    line("`readStateTreeMillion` (as before)", "readStateTreeMillion", "reference")
    empty = m.get("paintEmptyEditor")

    def times_empty(size):
        a = at("paintFullEditorMillion", size)
        return f"{show(a)} ({a / empty:.1f} x empty)" if a and empty else show(a)

    line("`paintFullEditorMillion`", "paintFullEditorMillion", f"3 x `paintEmptyEditor` ({show(empty)}) and 16 ms", times_empty)
    line("`paintFullEditorRepaintedMillion` (every lane repainted)", "paintFullEditorRepaintedMillion", "-")
    line("`openEditorMillion`", "openEditorMillion", "50 ms")
    line("`moveClipTransactionMillion` (editor open)", "moveClipTransactionMillion", "1 ms")

    def undo_bytes(size):
        c = counters.get(f"moveClipTransactionMillion/notesPerClip:{size}", {})
        return f"{c['bytesPerStep'] / 1024:.1f} KB" if "bytesPerStep" in c else "-"

    line("undo memory per step (of the move)", "-", "64 KB", undo_bytes)
    line("`buildPlanMillion` (off the audio thread)", "buildPlanMillion", "200 ms")

    clear = m.get("plainBufferClear")
    for name, notes, before in (("processBlockPlaying", "105,600", "10.0 us (2.0 x)"), ("processBlockPlayingMillion", "1,003,200", "-")):
        if name in m and clear:
            print(f"| `{name}` at {notes} notes ({counters.get(name, {}).get('eventsPerBlock', 0):.0f} events a block, "
                  f"{counters.get(name, {}).get('allocations', 0):.0f} allocations) | {show(m[name])} = {m[name] / clear:.2f} x `plainBufferClear` "
                  f"({show(clear)}) | | | | | 3 x `plainBufferClear` | {before} |")
    roll = m.get("pianoRoll100000NotesInViewMillion/hzoom:5/vzoom:5")
    if roll:
        print(f"| `pianoRoll100000NotesInViewMillion` (a 100,000-note clip, every note in view) | {show(roll)} | | | | | 16 ms | - |")


def midicsv_seconds(path, repetitions):
    if shutil.which("midicsv") is None:
        return None
    times = []
    for _ in range(repetitions + 1):  # the first run warms the file cache and is dropped
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(["midicsv", path, "/dev/null"], check=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime))
    return statistics.median(times[1:])


def show(seconds):
    if seconds is None:
        return "-"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.2f} ms"
    return f"{seconds * 1e6:.1f} us"


def main():
    results, synthetic, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3])
    context, m, counters = medians(results)
    m["midicsv (CPU time)"] = midicsv_seconds(synthetic, repetitions)

    print()
    print(f"Machine: {context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz, {platform.system()} {platform.release()}; "
          f"medians of {repetitions} repetitions, warmed up, in random order.")
    print()
    print("| Benchmark | Median | Budget or baseline |")
    print("|---|---|---|")

    def row(name, note=""):
        if name in m:
            print(f"| `{name}` | {show(m[name])} | {note} |")

    def ratio(a, b):
        return f"{m[b] / m[a]:.2f}" if m.get(a) and m.get(b) else "-"

    row("processBlock", f"`plainBufferClear` {show(m.get('plainBufferClear'))}")
    row("processBlockPlaying", f"`plainBufferClear` {show(m.get('plainBufferClear'))}")
    row("paintEmptyEditor", "baseline of `paintFullEditor`")
    row("paintFullEditor", f"{ratio('paintEmptyEditor', 'paintFullEditor')} x `paintEmptyEditor`")
    row("openEditorOnLargestArrangement", "budget 50 ms")
    row("pianoRollNoNotes/hzoom:10/vzoom:10", "baseline of `pianoRoll10000Notes`")
    worst = max((v, k) for k, v in m.items() if k.startswith("pianoRoll10000Notes/") and v is not None) if any(
        k.startswith("pianoRoll10000Notes/") for k in m) else None
    for name in sorted(k for k in m if k.startswith("pianoRoll10000Notes/")):
        row(name, "budget 16 ms" + (" (the slowest zoom)" if worst and worst[1] == name else ""))
    row("noteDragFrame", "budget 4 ms a frame")
    row("clipDragFrame", "budget 4 ms a frame")
    row("rubberBandFrame", "budget 8 ms a frame")
    row("corpusLargestJuceReadFrom", "baseline of `corpusLargestReadMidiFile`")
    row("corpusLargestReadMidiFile", f"{ratio('corpusLargestReadMidiFile', 'corpusLargestJuceReadFrom')} x faster than `juce::MidiFile::readFrom`")
    for n in ("1048576", "4194304"):
        row(f"syntheticJuceReadFrom/{n}", f"baseline of `syntheticReadMidiFile/{n}`")
        row(f"syntheticReadMidiFile/{n}", f"{ratio(f'syntheticReadMidiFile/{n}', f'syntheticJuceReadFrom/{n}')} x faster than `juce::MidiFile::readFrom`"
            + (f"; {ratio(f'syntheticReadMidiFile/{n}', 'midicsv (CPU time)')} x faster than midicsv (goal: 2)" if n == "1048576" else ""))
    row("midicsv (CPU time)", "midicsv on the same 1,048,576-event file")
    shown = {"processBlock", "processBlockPlaying", "plainBufferClear", "paintEmptyEditor", "paintFullEditor",
             "openEditorOnLargestArrangement", "noteDragFrame", "clipDragFrame", "rubberBandFrame",
             "corpusLargestJuceReadFrom", "corpusLargestReadMidiFile", "midicsv (CPU time)", "pianoRollNoNotes/hzoom:10/vzoom:10"}
    for name in sorted(m):
        if name not in shown and not name.startswith(("pianoRoll10000Notes/", "synthetic")) and "Million" not in name:
            row(name)

    million_table(m, counters)


if __name__ == "__main__":
    main()
