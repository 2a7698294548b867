#!/usr/bin/env bash
# Builds Carvolin against upstream JUCE 8 and runs its unit and hosting tests
# there (with JUCE's assertions on, as in "make check"), beside the JUCE 7
# that Debian installs. JUCE 8 comes from its release archive beside the
# clone; without it, this part is skipped, and says so.
#
#   scripts/test-juce8.sh [ARCHIVE] [BUILD_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
archive=${1:-$root/../shared/juce/JUCE-8.0.12.tar.gz}
build=${2:-build-juce8}
cd "$root"

if [ ! -f "$archive" ]; then
    echo "test-juce8: SKIPPED: no JUCE 8 archive at $archive; the JUCE 8 build and its tests did not run"
    exit 0
fi

# JUCE's sources, unpacked once into the build folder.
source_dir=$build/juce-source
if [ ! -f "$source_dir/.unpacked" ]; then
    rm -rf "$source_dir"
    mkdir -p "$source_dir"
    tar xzf "$archive" -C "$source_dir"
    touch "$source_dir/.unpacked"
fi
juce=$(dirname "$(find "$source_dir" -maxdepth 2 -name CMakeLists.txt | head -n 1)")
[ -f "$juce/modules/juce_core/juce_core.h" ] || { echo "test-juce8: $archive holds no JUCE checkout" >&2; exit 1; }

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCARVOLIN_JUCE_PATH="$(cd "$juce" && pwd)" -DCARVOLIN_BUILD_BENCHMARKS=OFF
grep -q "CARVOLIN_JUCE_VERSION:INTERNAL=8" "$build/CMakeCache.txt" || { echo "test-juce8: the build did not take JUCE 8" >&2; exit 1; }
cmake --build "$build" --target CarvolinTests CarvolinHostTests Carvolin_LV2

echo "test-juce8: the tests against JUCE $(grep CARVOLIN_JUCE_VERSION:INTERNAL "$build/CMakeCache.txt" | cut -d= -f2)"
scripts/run-tests.sh "$build" -L "unit|threads|corpus|host|lv2"
scripts/run-tests.sh "$build" -R "^DAW\.Jalv"
