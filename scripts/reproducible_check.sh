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
# part of the check (it says so).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
task="reproducible packages"
work=$(realpath -m "${1:-build/reproducible}")
echo "=== Reproducible packages: the zip, the installer and the deb made twice from one commit ==="
started=$(now)

commit=$(git rev-parse HEAD)
# build_packages DIR: the three packages made in the checkout DIR, into DIR/dist.
build_packages() {
  local begun
  begun=$(now)
  "$1/scripts/windows_package.sh" >"$work/$(basename "$1").log" 2>&1 ||
    { tail -30 "$work/$(basename "$1").log" >&2; fail "the Windows packages did not build in $1"; }
  (cd "$1" && scripts/deb_package.sh) >>"$work/$(basename "$1").log" 2>&1 ||
    { tail -30 "$work/$(basename "$1").log" >&2; fail "the Debian package did not build in $1"; }
  say "made in $1 in $(elapsed "$begun")"
}
fresh_clone() {
  rm -rf "$1"
  git clone -q --no-checkout "$repo" "$1"
  git -C "$1" checkout -q --detach "$commit"
}

mkdir -p "$work"
if [[ -z $(git status --porcelain) ]]; then
  first=$repo
else
  say "The checkout has changes not committed: comparing two fresh clones of $(git log -1 --format=%h) instead; the changes are no part of this check."
  first=$work/one
  fresh_clone "$first"
fi
second=$work/two
fresh_clone "$second"
build_packages "$first"
build_packages "$second"

paste <(sed 's/^/  /' "$first/dist/SHA256SUMS") <(cut -c1-16 "$second/dist/SHA256SUMS" | sed 's/$/.../')
[[ $(wc -l <"$first/dist/SHA256SUMS") -eq 3 ]] || fail "expected three packages in $first/dist/SHA256SUMS"
if ! cmp -s "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS"; then
  diff "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" >&2 || true
  fail "the packages of $commit differ between $first and $second"
fi
echo "Reproducible: the three packages of $(git log -1 --format=%h) are the same byte for byte in both builds ($(elapsed "$started"))."
