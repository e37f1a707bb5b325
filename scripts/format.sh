#!/usr/bin/env bash
# Lays out every C++ source in the style of .clang-format, in place:
#   scripts/format.sh            the whole tree
#   scripts/format.sh FILE...    only these files
# scripts/check_format.sh (part of scripts/test.sh) fails on a file this
# would change.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/format_lib.sh
source scripts/format_lib.sh

tool=$(clang_format)
if [ $# -gt 0 ]; then
  "$tool" -i --style=file -- "$@"
else
  cxx_sources | xargs -0 -r -n 16 -P "$(nproc)" "$tool" -i --style=file --
fi
