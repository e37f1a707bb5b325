#!/usr/bin/env bash
# Runs .ci/run in a minimal Debian 12 made from nothing, as a new user's machine
# would be: nothing installed but what the project's own scripts install, no
# locale variables set. Needs root and debootstrap; see docs/minimal-debian-check.md.
#
#   scripts/minimal_debian_check.sh ROOT-DIR [REVISION] [MIRROR]
#
# ROOT-DIR is made with debootstrap when it holds no system yet (an existing
# one is reused: remove it to start from nothing). REVISION (default HEAD) of
# this repository is cloned to /work/quorvane inside. MIRROR defaults to the
# first Debian mirror this machine's apt uses. The run's output goes to
# ROOT-DIR.log beside the folder as well as to the terminal.
set -euo pipefail
export LC_ALL=C.UTF-8

[[ $# -ge 1 ]] || { sed -n '6p' "$0"; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "run as root (debootstrap, chroot and mount need it)" >&2; exit 2; }
root=$(realpath -m "$1")
revision=${2:-HEAD}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
log=$root.log

host_mirror() {
  local line
  line=$(grep -hsE '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
           /etc/apt/sources.list.d/*.list | grep -m1 '/debian/\?\( \|$\)') || true
  case $line in
    URIs:*) echo "${line#URIs: }" | awk '{print $1}' ;;
    deb\ *) echo "$line" | awk '{for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit }}' ;;
  esac
}
mirror=${3:-$(host_mirror)}
[[ -n $mirror ]] || { echo "no Debian mirror found in /etc/apt; give one" >&2; exit 2; }

started=$(date +%s)
if [[ ! -x $root/usr/bin/apt-get ]]; then
  echo "debootstrap --variant=minbase bookworm $root $mirror"
  debootstrap --variant=minbase bookworm "$root" "$mirror"
fi

# A private /dev: a few device nodes on a tmpfs and a devpts instance of its
# own, never the host's /dev.
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" || umount -l "${mounted[i]}" || true; done
}
trap cleanup EXIT
mount_in() { # TYPE OPTIONS TARGET
  mkdir -p "$3"
  mount -t "$1" -o "$2" "$1" "$3"
  mounted+=("$3")
}
mount_in proc nosuid,nodev,noexec "$root/proc"
mount_in tmpfs mode=0755,nosuid "$root/dev"
mknod -m 666 "$root/dev/null" c 1 3
mknod -m 666 "$root/dev/zero" c 1 5
mknod -m 666 "$root/dev/full" c 1 7
mknod -m 666 "$root/dev/random" c 1 8
mknod -m 666 "$root/dev/urandom" c 1 9
mknod -m 666 "$root/dev/tty" c 5 0
mknod -m 666 "$root/dev/ptmx" c 5 2
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mount_in devpts newinstance,ptmxmode=0666,mode=0620 "$root/dev/pts"
mount_in tmpfs mode=1777,nosuid,nodev "$root/dev/shm"
cp /etc/resolv.conf "$root/etc/resolv.conf"

rm -rf "$root/work/quorvane"
git clone -q --no-checkout "$repo" "$root/work/quorvane"
git -C "$root/work/quorvane" checkout -q --detach "$(git -C "$repo" rev-parse "$revision")"
echo "Testing $(git -C "$root/work/quorvane" log -1 --format='%h %s')"

ci_started=$(date +%s)
status=0
env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  chroot "$root" /bin/bash -c 'cd /work/quorvane && bash .ci/run' 2>&1 | tee "$log" || status=$?
finished=$(date +%s)
echo ".ci/run exited with $status after $((finished - ci_started)) s ($((finished - started)) s in all)" | tee -a "$log"
exit "$status"
