#!/usr/bin/env bash
# Fails, naming the files, when clang-format would lay out a C++ source
# differently from .clang-format; scripts/format.sh fixes them. Changes no file.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/format_lib.sh
source scripts/format_lib.sh

tool=$(clang_format) || { echo "FAILED: format check (no clang-format 14)" >&2; exit 1; }
sources=$(mktemp)
log=$(mktemp)
trap 'rm -f "$sources" "$log"' EXIT
cxx_sources >"$sources"

# One process for the whole tree (a few seconds), so its warnings come out
# whole: --dry-run warns at each place that would change and still exits 0;
# any other exit is the tool's own failure (an unreadable file, a bad
# .clang-format).
if ! xargs -0 -r "$tool" --dry-run --style=file -- <"$sources" 2>"$log"; then
  cat "$log" >&2
  echo "FAILED: format check (clang-format itself failed, see above)" >&2
  exit 1
fi
mapfile -t unformatted < <(
  sed -n 's/^\([^ ].*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' "$log" | sort -u |
    grep -Fx -f <(tr '\0' '\n' <"$sources") || true)
if [ ${#unformatted[@]} -gt 0 ]; then
  fix="scripts/format.sh ${unformatted[*]}"
  [ ${#unformatted[@]} -gt 5 ] && fix="scripts/format.sh"
  {
    echo "Not laid out as .clang-format says (${#unformatted[@]} C++ files):"
    printf '  %s\n' "${unformatted[@]}"
    echo "FAILED: format check. Fix with: $fix"
  } >&2
  exit 1
fi
echo "Format check: $(tr -cd '\0' <"$sources" | wc -c) C++ files laid out as .clang-format says."
