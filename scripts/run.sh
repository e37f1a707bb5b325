#!/usr/bin/env bash
# Builds the downloader (Release) and starts it; with --demo, starts the demo,
# which talks to a platform simulator inside the same process.
set -euo pipefail
cd "$(dirname "$0")/.."

program=quorvane-downloader
folder=app
if [ "${1:-}" = "--demo" ]; then
  program=quorvane-demo
  folder=demo
  shift
fi

scripts/install_deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target "$program"
exec "build/release/$folder/$program" "$@"
