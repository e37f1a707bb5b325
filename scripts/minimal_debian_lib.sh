# shellcheck shell=bash
# Functions for the scripts that make a minimal Debian 12 and run things in it
# (scripts/minimal_debian_check.sh, scripts/deb_package_check.sh). Sourced,
# not run; the caller needs root and calls unmount_recorded on exit.

# Every mount made here, in order, so that they come off innermost first.
recorded_mounts=()

# The first Debian mirror this machine's apt uses.
host_debian_mirror() {
  local line
  line=$(grep -hsE '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
           /etc/apt/sources.list.d/*.list | grep -m1 '/debian/\?\( \|$\)') || true
  case $line in
    URIs:*) echo "${line#URIs: }" | awk '{print $1}' ;;
    deb\ *) echo "$line" | awk '{for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit }}' ;;
  esac
}

# mount_fs TYPE OPTIONS TARGET
mount_fs() {
  mkdir -p "$3"
  mount -t "$1" -o "$2" "$1" "$3"
  recorded_mounts+=("$3")
}

# bind_path SOURCE TARGET: one file or folder of ours made visible inside;
# never the host's /dev or anything holding it.
bind_path() {
  mount --bind "$1" "$2"
  recorded_mounts+=("$2")
}

# mount_private_system ROOT: /proc and a private /dev: a few device nodes on a
# tmpfs and a devpts instance of its own, never the host's /dev; and the
# host's name servers, for apt.
mount_private_system() {
  local root=$1
  mount_fs proc nosuid,nodev,noexec "$root/proc"
  mount_fs tmpfs mode=0755,nosuid "$root/dev"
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
  mount_fs devpts newinstance,ptmxmode=0666,mode=0620 "$root/dev/pts"
  mount_fs tmpfs mode=1777,nosuid,nodev "$root/dev/shm"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

unmount_recorded() {
  local i
  for ((i = ${#recorded_mounts[@]} - 1; i >= 0; i--)); do
    umount "${recorded_mounts[i]}" || umount -l "${recorded_mounts[i]}" || true
  done
  recorded_mounts=()
}

# assert_unmounted DIR: fails when anything is mounted at or below DIR, so
# that removing DIR can never reach into a mounted file system.
assert_unmounted() {
  local dir
  dir=$(realpath -m "$1")
  if awk -v dir="$dir" '$5 == dir || index($5, dir "/") == 1 { found = 1 } END { exit !found }' \
       /proc/self/mountinfo; then
    echo "something is still mounted below $dir; not touching it" >&2
    return 1
  fi
}
