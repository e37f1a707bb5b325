#!/usr/bin/env bash
# Checks that the packages can be rebuilt bit for bit from their commit: the
# zip, the installer and the Debian package made in this checkout and again
# in a fresh clone of its commit, in another folder (the Qt and libcurl cache
# shared), must have the same SHA-256 sums.
#
#   scripts/reproducible_check.sh [WORK-DIR]      (default build/reproducible)
#
# With changes not committed, the checkout's packages are not its commit's:
# then two fresh clones of the commit are compared, and the changes are no
# part of the check (it says so). A tree without history (an unpacked source
# archive) has no commit: then its packages are compared with those of a copy
# of the tree as it is, in another folder, the files' times kept; the time in
# both is that of its CMakeLists.txt (scripts/lib.sh, source_date_epoch).
#
# The checkout's Windows packages are built in QUORVANE_WINDOWS_BUILD_DIR when
# it is set (a folder an earlier build of the checkout left, as
# scripts/test.sh's Windows tests do), its deb in build/deb as always; the
# clone or copy builds everything anew in folders of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
task="reproducible packages"
work=$(realpath -m "${1:-build/reproducible}")
echo "=== Reproducible packages: the zip, the installer and the deb made twice from one commit ==="
started=$(now)

# build_packages DIR: the three packages made in the checkout DIR, into DIR/dist.
build_packages() {
  local begun log
  begun=$(now)
  log=$work/$(basename "$1").log
  local fresh=(env -u QUORVANE_DIST_DIR)
  [[ $1 == "$repo" ]] || fresh+=(-u QUORVANE_WINDOWS_BUILD_DIR)
  "${fresh[@]}" "$1/scripts/windows_package.sh" >"$log" 2>&1 ||
    { tail -30 "$log" >&2; fail "the Windows packages did not build in $1"; }
  (cd "$1" && "${fresh[@]}" scripts/deb_package.sh) >>"$log" 2>&1 ||
    { tail -30 "$log" >&2; fail "the Debian package did not build in $1"; }
  say "made in $1 in $(elapsed "$begun")"
}
fresh_clone() {
  rm -rf "$1"
  git clone -q --no-checkout "$repo" "$1"
  git -C "$1" checkout -q --detach "$commit"
}
# fresh_copy DIR: the tree as it is, but for what builds make (and this
# check's own folder), with every file's time kept.
fresh_copy() {
  rm -rf "$1"
  mkdir -p "$1"
  local leave_out=(--exclude=./build --exclude=./dist)
  [[ $work == "$repo"/* ]] && leave_out+=("--exclude=./${work#"$repo"/}")
  tar -C "$repo" -c -f - "${leave_out[@]}" . | tar -C "$1" -x -p -f -
}

mkdir -p "$work"
second=$work/two
if has_history "$repo"; then
  commit=$(git rev-parse HEAD)
  made_from="the commit $(git log -1 --format=%h)"
  if [[ -z $(git status --porcelain) ]]; then
    first=$repo
  else
    say "The checkout has changes not committed: comparing two fresh clones of $(git log -1 --format=%h) instead; the changes are no part of this check."
    first=$work/one
    fresh_clone "$first"
  fi
  fresh_clone "$second"
else
  commit=""
  made_from="this tree"
  say "No history here (not a git checkout, e.g. a source archive): comparing the packages of the tree as it is with those of a copy in $second, each with the time of its CMakeLists.txt ($(TZ=UTC date -d "@$(source_date_epoch "$repo")" '+%Y-%m-%d %H:%M:%S UTC'))."
  first=$repo
  fresh_copy "$second"
fi
build_packages "$first"
build_packages "$second"

paste <(sed 's/^/  /' "$first/dist/SHA256SUMS") <(cut -c1-16 "$second/dist/SHA256SUMS" | sed 's/$/.../')
[[ $(wc -l <"$first/dist/SHA256SUMS") -eq 3 ]] || fail "expected three packages in $first/dist/SHA256SUMS"
if ! cmp -s "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS"; then
  diff "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" >&2 || true
  fail "the packages of ${commit:-$made_from} differ between $first and $second"
fi
echo "Reproducible: the three packages of $made_from are the same byte for byte in both builds ($(elapsed "$started"))."
