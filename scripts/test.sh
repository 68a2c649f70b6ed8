#!/usr/bin/env bash
# Command 2: install what is missing, build the tests under ASan and UBSan, run the whole suite.
# The fuzz targets and the benchmarks are built too, so they cannot rot; they are run by hand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=$(nproc)
# One compiler cache for every tree and every checkout of the project (paths relative to the root).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGAME_TESTS=ON -DGAME_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"

bench="$root/build/bench"
cmake -S "$root" -B "$bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_BENCH=ON >/dev/null
cmake --build "$bench" --target bench_all -j "$jobs"

fuzz="$root/build/fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGAME_FUZZ=ON >/dev/null
cmake --build "$fuzz" --target fuzz_all -j "$jobs"
# A short run of each target: a parser that crashes on its first inputs fails the suite here.
for f in "$fuzz"/fuzz/*/fuzz_*; do
  [ -x "$f" ] || continue
  "$f" -runs=3000 -max_len=4096 >/dev/null 2>"$fuzz/$(basename "$f").log" || { cat "$fuzz/$(basename "$f").log"; exit 1; }
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
exec ctest --output-on-failure -j "$jobs" --timeout 600
