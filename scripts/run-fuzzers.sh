#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a while.
#
#   scripts/run-fuzzers.sh [SECONDS_PER_TARGET] [BUILD_FOLDER]
#
# Seeds: the MIDI files in tests/fuzz/seeds/midi and ../shared/midi-corpus (when
# present), and the state blobs, documents (also as text to read, ending in an odd byte) and playback
# scripts in tests/fuzz/seeds. Every input kept in
# tests/fuzz/regressions/<target>/ is run first: each one crashed once.
# New crashes are written to BUILD_FOLDER/findings/<target>/.
set -euo pipefail
seconds=${1:-60}
build=${2:-build-sanitizers}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# One screen for all the targets, which run side by side.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    exec scripts/run-with-display.sh "$root/scripts/run-fuzzers.sh" "$seconds" "$build"
fi

# A build folder made by "make test-sanitizers" is used as it is.
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARVOLIN_FUZZ=ON \
        -DCARVOLIN_BUILD_TESTS=OFF -DCARVOLIN_BUILD_BENCHMARKS=OFF -DCARVOLIN_BUILD_HOST_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target CarvolinFuzzMidiReader CarvolinFuzzMidiReaderDifferential CarvolinFuzzStateBlob CarvolinFuzzStateDocument CarvolinFuzzStateText CarvolinFuzzPlayback

corpus_dir=$root/../shared/midi-corpus

# One target: its kept inputs, then fuzzing. Writes what it found to
# $build/<target>.result: "regression" when a kept input fails again,
# "finding" when fuzzing found a new failing input.
fuzz_target() {
    local target=$1
    local work=$build/corpus/$target
    local findings=$build/findings/$target
    mkdir -p "$work" "$findings"
    : >"$build/$target.result"
    case $target in
        MidiReader | MidiReaderDifferential)
            cp -n tests/fuzz/seeds/midi/* "$work/"
            [ -d "$corpus_dir" ] && find "$corpus_dir" -type f -exec cp -n {} "$work/" \; ;;
        StateBlob) cp -n tests/fuzz/seeds/state/* "$work/" ;;
        StateDocument) cp -n tests/fuzz/seeds/document/* "$work/" ;;
        StateText) cp -n tests/fuzz/seeds/text/* "$work/" ;;
        Playback) cp -n tests/fuzz/seeds/playback/* "$work/" ;;
    esac

    local run=("$build/tests/fuzz/CarvolinFuzz$target")
    local regressions=tests/fuzz/regressions/$target
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        echo "== $target: regression inputs"
        scripts/run-with-display.sh "${run[@]}" "$regressions"/* || { echo "run-fuzzers: a kept input of $target fails again" >&2; echo regression >>"$build/$target.result"; }
    fi

    echo "== $target: fuzzing for $seconds s"
    scripts/run-with-display.sh "${run[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$findings/" -print_final_stats=1 "$work" 2>"$build/$target.log" || echo finding >>"$build/$target.result"
    tail -n 12 "$build/$target.log" | grep -E "stat::number_of_executed_units|stat::peak_rss|Done|ERROR|SUMMARY" || true
}

# The targets run side by side, one a core; each one's output is shown whole when it ends.
targets=(${FUZZ_TARGETS:-MidiReader MidiReaderDifferential StateBlob StateDocument StateText Playback})
cores=$(nproc)
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || true; done
    fuzz_target "$target" >"$build/$target.out" 2>&1 &
done
wait

status=0
found=0
for target in "${targets[@]}"; do
    cat "$build/$target.out"
    grep -q regression "$build/$target.result" && status=1
    grep -q finding "$build/$target.result" && found=1
done

# A new finding is reported, not failed on: it goes into tests/fuzz/regressions
# with its mend, and from then on fails the run if it comes back.
if [ $found -ne 0 ]; then
    echo "run-fuzzers: WARNING: new failing inputs in $build/findings (see $build/*.log)" >&2
    ls -R "$build/findings" >&2
fi
exit $status
