#!/usr/bin/env bash
# Runs .ci/run in a minimal Debian 12 made from nothing, as a new user's machine
# would be: nothing installed but what the project's own scripts install, no
# locale variables set. Needs root and debootstrap; see docs/minimal-debian-check.md.
#
#   scripts/minimal_debian_check.sh [--archive] ROOT-DIR [REVISION] [MIRROR]
#
# ROOT-DIR is made with debootstrap when it holds no system yet (an existing
# one is reused: remove it to start from nothing). REVISION (default HEAD) of
# this repository is cloned to /work/quorvane inside; with --archive it is
# unpacked there from a source archive (git archive) instead, a tree without
# history, as a user who downloads the source gets it. MIRROR defaults to the
# first Debian mirror this machine's apt uses. The run's output goes to
# ROOT-DIR.log beside the folder as well as to the terminal.
set -euo pipefail
export LC_ALL=C.UTF-8

archive=false
if [[ ${1:-} == --archive ]]; then
  archive=true
  shift
fi
[[ $# -ge 1 ]] || { sed -n '6p' "$0"; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "run as root (debootstrap, chroot and mount need it)" >&2; exit 2; }
root=$(realpath -m "$1")
revision=${2:-HEAD}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
log=$root.log

# shellcheck source=scripts/minimal_debian_lib.sh
source "$repo/scripts/minimal_debian_lib.sh"
mirror=${3:-$(host_debian_mirror)}
[[ -n $mirror ]] || { echo "no Debian mirror found in /etc/apt; give one" >&2; exit 2; }

started=$(date +%s)
if [[ ! -x $root/usr/bin/apt-get ]]; then
  echo "debootstrap --variant=minbase bookworm $root $mirror"
  debootstrap --variant=minbase bookworm "$root" "$mirror"
fi

trap unmount_recorded EXIT
mount_private_system "$root"

rm -rf "$root/work/quorvane"
if $archive; then
  mkdir -p "$root/work/quorvane"
  git -C "$repo" archive --format=tar "$revision" | tar -C "$root/work/quorvane" -x -f -
  echo "Testing a source archive of $(git -C "$repo" log -1 --format='%h %s' "$revision") (no history)"
else
  git clone -q --no-checkout "$repo" "$root/work/quorvane"
  git -C "$root/work/quorvane" checkout -q --detach "$(git -C "$repo" rev-parse "$revision")"
  echo "Testing $(git -C "$root/work/quorvane" log -1 --format='%h %s')"
fi

ci_started=$(date +%s)
status=0
env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  chroot "$root" /bin/bash -c 'cd /work/quorvane && bash .ci/run' 2>&1 | tee "$log" || status=$?
finished=$(date +%s)
echo ".ci/run exited with $status after $((finished - ci_started)) s ($((finished - started)) s in all)" | tee -a "$log"
exit "$status"
