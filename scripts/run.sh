#!/usr/bin/env bash
# Command 1: install what is missing, build Release, play the demo mission headless.
# Extra arguments go to the game (for example: --json --quiet).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target game textzip -j "$(nproc)"
exec "$build/cmd/game/game" "$@"
