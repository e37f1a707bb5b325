#!/usr/bin/env bash
# Checks the Debian package as a Linux user meets it: builds it with
# scripts/deb_package.sh, checks its fields and files, validates its desktop
# entry and AppStream metainfo, runs lintian (no error and no warning but the
# Maintainer's mail host, for which there is no real address), installs it with apt-get into a minimal
# Debian 12 that holds nothing else, starts the installed program there by
# its desktop entry in Xvfb, sees its window come up and closes it.
#
#   scripts/deb_package_check.sh [WORK-DIR]     (default build/deb-check)
#
# Needs root (debootstrap, chroot, mount; run through sudo otherwise). The minimal system is made once
# with debootstrap --variant=minbase from the Debian mirror this machine's apt
# uses and kept in ${XDG_CACHE_HOME:-$HOME/.cache}/quorvane/deb-check, with
# the packages apt fetched, so a second run is quick; each run installs into
# a fresh copy of it in WORK-DIR/root. The program runs in a network namespace
# of its own with no interface up, so it cannot reach anything at all; it
# reaches the X server through the socket file alone.
set -euo pipefail
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."
repo=$(pwd)

if [[ $(id -u) -ne 0 ]]; then exec sudo "$repo/scripts/deb_package_check.sh" "$@"; fi
echo "=== Debian package: built, installed into a minimal Debian 12 and started there ==="
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
task="Debian package check"
started=$SECONDS
step() { echo "--- $* (at $((SECONDS - started)) s)"; }

work=$(realpath -m "${1:-build/deb-check}")
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${XDG_CACHE_HOME:-$home/.cache}/quorvane/deb-check
base=$cache/bookworm-minbase
root=$work/root
title='Quorvane专辑下载3.0 beta  BY:Tolvek'
version=$(sed -n 's/^project(quorvane_downloader VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# shellcheck source=scripts/minimal_debian_lib.sh
source scripts/minimal_debian_lib.sh

step "building the package"
deb=$(scripts/deb_package.sh | tail -n1)
[[ $deb == "dist/quorvane-downloader_${version}_amd64.deb" ]] || fail "unexpected package name: $deb"
echo "$deb: $(stat -c %s "$deb") bytes"

step "its fields and files"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quorvane-downloader ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == amd64 ]] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
depends_names=$(sed 's/[,|]/\n/g' <<<"$depends" | sed 's/(.*//; s/ //g')
# What the program links (found by dpkg-shlibdeps) and what it only opens.
for needed in libc6 libstdc++6 libcurl4 libqt6core6 libqt6gui6 libqt6widgets6 \
              ca-certificates qt6-translations-l10n fonts-wqy-microhei; do
  grep -qxF "$needed" <<<"$depends_names" || fail "Depends lacks $needed: $depends"
done

not_root=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[[ -z $not_root ]] || fail "files not owned by root:"$'\n'"$not_root"
rm -rf "$work/contents"
mkdir -p "$work/contents"
dpkg-deb -x "$deb" "$work/contents"
share=$work/contents/usr/share
expected=(usr/bin/quorvane-downloader
          usr/share/applications/quorvane-downloader.desktop
          usr/share/metainfo/com.quorvane.downloader.metainfo.xml
          usr/share/icons/hicolor/scalable/apps/quorvane-downloader.svg
          usr/share/man/man1/quorvane-downloader.1.gz
          usr/share/doc/quorvane-downloader/copyright
          usr/share/doc/quorvane-downloader/changelog.gz)
for size in 16 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/quorvane-downloader.png")
done
listed=$(cd "$work/contents" && find . -type f -printf '%P\n' | sort)
[[ $listed == "$(printf '%s\n' "${expected[@]}" | sort)" ]] ||
  fail "the package holds other files than expected:"$'\n'"$listed"
for size in 16 24 32 48 64 128 256; do
  cmp -s "app/icons/quorvane-downloader-$size.png" "$share/icons/hicolor/${size}x${size}/apps/quorvane-downloader.png" ||
    fail "the ${size}px icon is not the window's"
done
cmp -s app/icons/quorvane-downloader.svg "$share/icons/hicolor/scalable/apps/quorvane-downloader.svg" ||
  fail "the scalable icon is not the program's SVG"
kind=$(file -b "$work/contents/usr/bin/quorvane-downloader")
[[ $kind == "ELF 64-bit"*"x86-64"* && $kind == *", stripped"* ]] ||
  fail "the program is no stripped x86-64 executable: $kind"
# Users get the platform's real bases, the defaults of the build.
program_strings=$(strings "$work/contents/usr/bin/quorvane-downloader")
for base_variable in QUORVANE_WEB_BASE QUORVANE_MOBILE_API_BASE; do
  default=$(sed -n "s/^set($base_variable \"\([^\"]*\)\" CACHE.*/\1/p" CMakeLists.txt)
  if [[ -z $default ]] || ! grep -qxF "$default" <<<"$program_strings"; then
    fail "the packaged program lacks the default $base_variable ${default:-(none found)}"
  fi
done

zcat "$share/doc/quorvane-downloader/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[[ $changelog_version == "$version" ]] || fail "the changelog's newest entry is $changelog_version, the package $version"

step "lintian"
# Its own note about running as root goes to standard error.
lintian --fail-on none "$deb" 2>/dev/null | tee "$work/lintian.log"
# The Maintainer's address (and so the changelog's) is on a .local host:
# there is no real one to give.
not_allowed=$(grep -E '^[EW]: ' "$work/lintian.log" | grep -v -E '^[EW]: [^ ]+ bogus-mail-host(-in-debian-changelog)? ' || true)
[[ -z $not_allowed ]] || fail "lintian:"$'\n'"$not_allowed"

step "the desktop entry and the metainfo"
entry=$share/applications/quorvane-downloader.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate refused the desktop entry"
entry_key() { sed -n "s/^$1=//p" "$entry"; }
[[ $(entry_key Name) == Quorvane专辑下载 ]] || fail "the entry's Name is not the Chinese one: $(entry_key Name)"
[[ $(entry_key Icon) == quorvane-downloader ]] || fail "Icon: $(entry_key Icon)"
[[ ";$(entry_key Categories)" == *";Network;"* && ";$(entry_key Categories)" == *";AudioVideo;"* ]] ||
  fail "Categories: $(entry_key Categories)"
appstreamcli validate --no-net "$share/metainfo/com.quorvane.downloader.metainfo.xml" ||
  fail "appstreamcli refused the metainfo"
grep -q '<launchable type="desktop-id">quorvane-downloader.desktop</launchable>' \
  "$share/metainfo/com.quorvane.downloader.metainfo.xml" || fail "the metainfo does not launch the desktop entry"

step "a minimal Debian 12"
mkdir -p "$cache/archives/partial" "$cache/lists/partial" "$work"
if [[ ! -x $base/usr/bin/apt-get ]]; then
  mirror=$(host_debian_mirror)
  [[ -n $mirror ]] || fail "no Debian mirror found in /etc/apt"
  assert_unmounted "$base.new"
  rm -rf "$base.new"
  echo "debootstrap --variant=minbase bookworm $base $mirror"
  debootstrap --variant=minbase bookworm "$base.new" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; fail "debootstrap failed"; }
  mv "$base.new" "$base"
fi
assert_unmounted "$root"
rm -rf "$root"
cp -a --reflink=auto "$base" "$root"

xvfb=""
program=""
finish() {
  if [[ -n $program ]]; then kill "$program" 2>/dev/null || true; fi
  if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
  unmount_recorded
}
trap finish EXIT
mount_private_system "$root"
# apt's lists and fetched packages stay in the cache between runs.
bind_path "$cache/archives" "$root/var/cache/apt/archives"
bind_path "$cache/lists" "$root/var/lib/apt/lists"

inside() {
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    DEBIAN_FRONTEND=noninteractive chroot "$root" "$@"
}

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
inside apt-get update -qq >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get update failed"; }
# Without recommended packages: what the package depends on must be enough.
# The system is thrown away after the run, so dpkg need not sync each file.
inside apt-get install -y -q --no-install-recommends -o Dpkg::Options::=--force-unsafe-io "/tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1 ||
  { tail -n 30 "$work/apt.log" >&2; fail "apt-get install failed"; }
echo "apt-get installed $(grep -c '^Setting up' "$work/apt.log") packages"
[[ $(inside dpkg-query -W -f='${Status}' quorvane-downloader) == "install ok installed" ]] ||
  fail "the package is not installed"
for elf in /usr/bin/quorvane-downloader /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so; do
  missing=$(inside ldd "$elf" | grep 'not found' || true)
  [[ -z $missing ]] || fail "$elf lacks libraries:"$'\n'"$missing"
done

step "starting it by its desktop entry in Xvfb"
# In the package's own build folder, with the project's warnings.
cmake --build build/deb --target x_close >"$work/x_close-build.log" 2>&1 ||
  { cat "$work/x_close-build.log" >&2; fail "x_close did not build"; }
x_close=build/deb/tests/package/x_close
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=$(cat "$work/display")
export DISPLAY=:$display
# The X server's socket, and nothing else of this machine, inside.
mkdir -p "$root/tmp/.X11-unix"
chmod 1777 "$root/tmp/.X11-unix"
touch "$root/tmp/.X11-unix/X$display"
bind_path "/tmp/.X11-unix/X$display" "$root/tmp/.X11-unix/X$display"

exec_line=$(inside sed -n 's/^Exec=//p' /usr/share/applications/quorvane-downloader.desktop)
# As a launcher would: in the home folder, with the session's display. The
# program is the process unshare and chroot become, so $! is its id.
unshare --net -- chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root \
  DISPLAY="$DISPLAY" XDG_RUNTIME_DIR=/tmp/runtime-root \
  /bin/sh -c 'mkdir -p -m 700 "$XDG_RUNTIME_DIR" && cd "$HOME" && exec '"$exec_line" \
  >"$work/program.log" 2>&1 &
program=$!

window=""
for _ in $(seq 300); do
  kill -0 "$program" 2>/dev/null || { cat "$work/program.log" >&2; fail "the program ended before its window showed"; }
  window=$(xdotool search --all --onlyvisible --pid "$program" --name Quorvane 2>/dev/null | head -n1 || true)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { cat "$work/program.log" >&2; fail "no window within 30 s"; }
shown=$(xdotool getwindowname "$window")
[[ $shown == "$title" ]] || fail "window title: $shown"
geometry=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[[ $geometry == 917x564 ]] || fail "window size: $geometry"
# What desktops match the window to its entry by.
wm_class=$(xprop -id "$window" WM_CLASS)
[[ $wm_class == *", \"$(entry_key StartupWMClass)\"" ]] ||
  fail "WM_CLASS does not end in the entry's StartupWMClass ($(entry_key StartupWMClass)): $wm_class"
# The window's icon is the program's PNGs, as many as Qt puts on an X11
# window (the sizes up to 128 px).
icons=$(xprop -id "$window" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x [0-9]*).*/\1/p' | sort -n | xargs)
[[ $icons == "16 24 32 48 64 128" ]] || fail "the window's icon sizes: ${icons:-none}"
echo "window $window: \"$shown\", $geometry, icons of $icons px"

step "closing it"
"$x_close" "$window"
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the program still runs 10 s after its window was closed"
status=0
wait "$program" || status=$?
program=""
[[ $status -eq 0 ]] || { cat "$work/program.log" >&2; fail "the program exited with $status"; }
if [[ -s $work/program.log ]]; then echo "The program said:"; cat "$work/program.log"; fi
echo "Debian package check passed in $((SECONDS - started)) s: $deb ($(stat -c %s "$repo/$deb") bytes) installs and starts on a minimal Debian 12."
