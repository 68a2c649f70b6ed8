#!/usr/bin/env bash
# Command 2: install what is missing, build the tests under ASan and UBSan, run the whole suite.
# The fuzz targets and the benchmarks are built too, so they cannot rot; they are run by hand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=$(nproc)
# One compiler cache for every tree and every checkout of the project (paths relative to the root).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
# Each phase's end is logged with the minutes since the start, so a slow CI run shows where.
export GAME_RUN_START=$(date +%s)
phase() { local s=$(( $(date +%s) - GAME_RUN_START )); printf 'test.sh: %s at %d:%02d\n' "$1" $((s / 60)) $((s % 60)) >&2; }
export -f phase

build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGAME_TESTS=ON -DGAME_SANITIZE=ON >/dev/null
bench="$root/build/bench"
cmake -S "$root" -B "$bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_BENCH=ON >/dev/null
fuzz="$root/build/fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGAME_FUZZ=ON >/dev/null

# The benchmark and fuzz trees build beside the test tree, one after the other with half the jobs:
# they keep the cores busy where the test tree alone leaves some idle (its longest sources, its
# last links, the suite) instead of starting only when it ends, and together the two builds never
# run more than one and a half times as many jobs as there are cores. Their output goes to a log,
# shown when they fail.
side_log="$root/build/side-trees.log"
side_jobs=$(( (jobs + 1) / 2 ))
setsid -w bash -c '
  set -e
  cmake --build "$1" --target bench_all -j "$3"
  phase "benchmark tree built"
  cmake --build "$2" --target fuzz_all -j "$3"
  phase "fuzz tree built"
' side "$bench" "$fuzz" "$side_jobs" >"$side_log" 2>&1 &
side=$!
# A failed step ends the run; the side builds (their own process group) end with it.
trap 'kill -- -"$side" 2>/dev/null || true' EXIT

cmake --build "$build" -j "$jobs"
phase "test tree built"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
phase "suite passed"

wait "$side" || { cat "$side_log"; exit 1; }
grep '^test.sh: ' "$side_log" >&2 || true
# A short run of each target from its committed seeds (fuzz/corpus/NAME, content and fixtures):
# a parser that crashes or meets undefined behaviour on them or their first mutations fails the
# suite here. New inputs go to a scratch folder, never into the seeds.
for f in "$fuzz"/fuzz/*/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  work="$fuzz/corpus/$name"
  rm -rf "$work" && mkdir -p "$work"
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  "$f" -runs=3000 -max_len=4096 "$work" "${seeds[@]}" >/dev/null 2>"$fuzz/$name.log" || { cat "$fuzz/$name.log"; exit 1; }
done
phase "fuzz smokes passed"
