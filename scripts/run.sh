#!/usr/bin/env bash
# Builds the downloader (Release) and starts it; with --demo, starts the demo,
# which talks to a platform simulator inside the same process. The program
# runs in the folder this was started from: with the third field empty, the
# tracks land there.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

program=quorvane-downloader
folder=app
if [ "${1:-}" = "--demo" ]; then
  program=quorvane-demo
  folder=demo
  shift
fi

"$repo/scripts/install_deps.sh"
cmake -S "$repo" -B "$repo/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$repo/build/release" --target "$program"
exec "$repo/build/release/$folder/$program" "$@"
