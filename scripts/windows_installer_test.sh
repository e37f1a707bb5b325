#!/usr/bin/env bash
# The Windows installer under Wine, as a user meets it: a silent install (/S)
# puts exactly the package's files (and the uninstaller) into
# %LOCALAPPDATA%\Programs\Quorvane Downloader, the Start menu shortcut (the
# program, its icon, started in the user's profile) and the Apps & features
# entry; the shortcut starts the program, whose window comes up and is
# closed; the entry's QuietUninstallString removes it all again, and the
# prefix's files and user.reg are as before the install.
#
#   scripts/windows_installer_test.sh WORK_DIR SETUP_EXE PACKAGE_DIR
#
# PACKAGE_DIR is the folder the installer was made of (the zip's content).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=windows_env.sh
source "$repo/scripts/windows_env.sh"
# shellcheck source=lib.sh
source "$repo/scripts/lib.sh"
task="the installer under Wine"
say_prefix="  installer: "
usage="usage: windows_installer_test.sh WORK_DIR SETUP_EXE PACKAGE_DIR"
work=$(realpath -m "${1:?$usage}")
setup=$(realpath "${2:?$usage}")
package=$(realpath "${3:?$usage}")
mkdir -p "$work"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QuorvaneDownloader'
shortcut_name=Quorvane专辑下载.lnk

# A prefix of its own, with a wineserver of its own that ends when idle (and
# then writes the registry to disk).
quorvane_wine_env "$work/wineprefix"
# As on a machine with nothing installed: the package's DLLs and Wine's own.
unset WINEPATH
# A shortcut made in the Start menu would otherwise reach this machine's own
# menu as well, through Wine's menu builder.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
# A new prefix each run: what an earlier run left must not hide what this one
# leaves.
rm -rf "$WINEPREFIX"
DISPLAY="" timeout 300 wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot could not set up a Wine prefix"
# Without a window manager in Xvfb, Wine waits 2 s for one as a window closes.
DISPLAY="" timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
  fail "could not set Wine's X11 driver to unmanaged windows"

# The processes whose command line matches an extended regular expression
# (procps is not in a minimal Debian).
processes_matching() {
  local dir
  for dir in /proc/[0-9]*; do
    tr '\0' ' ' 2>/dev/null <"$dir/cmdline" | grep -q -E "$1" && echo "${dir#/proc/}"
  done
  return 0
}

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

windows_folder() { DISPLAY="" wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }
profile=$(windows_folder USERPROFILE)
install_dir=$(unix_path "$(windows_folder LOCALAPPDATA)\\Programs\\Quorvane Downloader")
shortcut=$(unix_path "$(windows_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")/$shortcut_name
[[ -n $profile && -n $install_dir ]] || fail "Wine did not name the user's folders"

# What the install may change and the uninstall must give back: every file
# and folder of the prefix's C: drive (type, size and name), and user.reg.
# Wine itself rewrites, on every run, the time stamps of the keys in user.reg
# ("[key] <time>" and "#time=" lines): those are left out, nothing else.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -printf '%y %s %P\n' | LC_ALL=C sort) >"$work/$1.files"
  sed -E -e 's/^(\[.*\]) [0-9]+$/\1/' -e '/^#time=/d' "$WINEPREFIX/user.reg" >"$work/$1.reg"
}
# Wine writes the registry to disk when its server ends, 3 s after the last
# program did.
settle() { timeout 60 wineserver -w || true; }

settle
snapshot before

say "silent install"
DISPLAY="" timeout 120 wine "$setup" /S >"$work/install.log" 2>&1 || fail "the installer exited with $?"
[[ -f $install_dir/quorvane-downloader.exe ]] || fail "nothing in $install_dir"
installed=$(cd "$install_dir" && find . -type f -printf '%P\n' | LC_ALL=C sort)
expected=$( (cd "$package" && find . -type f -printf '%P\n'; echo uninstall.exe) | LC_ALL=C sort)
[[ $installed == "$expected" ]] || fail "the installed files differ from the package's:"$'\n'"$(diff <(echo "$expected") <(echo "$installed"))"
while read -r file; do
  cmp -s "$package/$file" "$install_dir/$file" || fail "$file differs from the package's"
done < <(cd "$package" && find . -type f -printf '%P\n')

# The Apps & features entry, as Windows reads it.
DISPLAY="" wine reg export "$key" "$work/entry.reg" /y >/dev/null 2>&1 || fail "no $key"
entry() { iconv -f UTF-16 -t UTF-8 "$work/entry.reg" | tr -d '\r' | sed -n "s/^\"$1\"=//p"; }
exe_windows=$(DISPLAY="" winepath -w "$install_dir/quorvane-downloader.exe" 2>/dev/null)
uninstaller_windows=$(DISPLAY="" winepath -w "$install_dir/uninstall.exe" 2>/dev/null)
escaped() { sed 's/\\/\\\\/g; s/"/\\"/g' <<<"$1"; }
[[ $(entry DisplayName) == '"Quorvane专辑下载"' ]] || fail "DisplayName: $(entry DisplayName)"
[[ $(entry DisplayVersion) == "\"$(sed -n 's/^project(quorvane_downloader VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")\"" ]] ||
  fail "DisplayVersion: $(entry DisplayVersion)"
[[ $(entry DisplayIcon) == "\"$(escaped "$exe_windows"),0\"" ]] || fail "DisplayIcon: $(entry DisplayIcon)"
[[ -n $(entry Publisher) ]] || fail "no Publisher"
[[ $(entry EstimatedSize) =~ ^dword:0*[1-9a-f][0-9a-f]*$ ]] || fail "EstimatedSize: $(entry EstimatedSize)"
[[ $(entry UninstallString) == "\"$(escaped "\"$uninstaller_windows\"")\"" ]] ||
  fail "UninstallString: $(entry UninstallString)"
[[ $(entry QuietUninstallString) == "\"$(escaped "\"$uninstaller_windows\" /S")\"" ]] ||
  fail "QuietUninstallString: $(entry QuietUninstallString)"

# The shortcut: the program, its icon, and the profile to start in.
[[ -f $shortcut ]] || fail "no Start menu shortcut $shortcut"
link_fields=$(python3 "$repo/scripts/shell_link_fields.py" "$shortcut")
link_field() { sed -n "s/^$1=//p" <<<"$link_fields" | tr '[:upper:]' '[:lower:]'; }
lower() { tr '[:upper:]' '[:lower:]' <<<"$1"; }
# Windows compares paths without regard to case.
[[ $(link_field target) == "$(lower "$exe_windows")" ]] || fail "the shortcut starts $(link_field target), not $exe_windows"
[[ $(link_field working_dir) == "$(lower "$profile")" ]] || fail "the shortcut starts in $(link_field working_dir), not $profile"
[[ $(link_field icon) == "$(lower "$exe_windows")" ]] || fail "the shortcut's icon is $(link_field icon)"
say "installed: $(wc -l <<<"$installed") files, the shortcut, the Apps & features entry"

say "the shortcut starts the program"
# The install and the reads above ran without a display; a program started
# in that same Wine session gets no visible window, so let it end first.
settle
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
# As Explorer opens a shortcut: start.exe resolves it and runs its target.
timeout 60 wine start /unix "$shortcut" >"$work/program.log" 2>&1 || fail "start could not open the shortcut"
window=$(visible_window Quorvane 60)
[[ -n $window ]] || fail "no window within 60 s"
program=$(processes_matching 'Quorvane Downloader.quorvane-downloader[.]exe' | tail -n1)
[[ -n $program ]] || fail "the program's process was not found"
sleep 1
xdotool mousemove --window "$window" 20 20 click 1
xdotool key alt+F4
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the program still runs 10 s after its window was closed"
say "window $window came up and closed"

say "silent uninstall, as Apps & features runs it"
DISPLAY="" timeout 120 wine "$uninstaller_windows" /S >"$work/uninstall.log" 2>&1 || fail "the uninstaller exited with $?"
# The uninstaller runs on as a copy of itself in %TEMP%, to remove its file.
for _ in $(seq 600); do
  [[ ! -e $install_dir && -z $(processes_matching '[~]nsu[0-9A-Z]*[.]tmp') ]] && break
  sleep 0.1
done
[[ ! -e $install_dir ]] || fail "the program's folder is still there: $(find "$install_dir" | head)"
settle
snapshot after
# NSIS's uninstaller runs as a copy of itself, %TEMP%\~nsuN.tmp\Un.exe, so
# that it can remove its own file; the copy cannot remove itself and asks
# Windows to at the next restart (PendingFileRenameOperations). That folder
# and that file, so scheduled, are the one thing allowed to stay.
diff "$work/before.files" "$work/after.files" | grep '^[<>]' >"$work/files.diff" || true
copy_pattern='users/[^/]+/Temp/~nsu[0-9A-Z]*\.tmp'
left=$(grep -v -E "^> (d [0-9]+ $copy_pattern|f [0-9]+ $copy_pattern/Un\.exe)\$" "$work/files.diff" || true)
[[ -z $left ]] || fail "files left or changed in the prefix:"$'\n'"$(head -30 <<<"$left")"
while read -r _ _ copy; do
  grep -q -F "$(tr / '\\' <<<"${copy#users/}" | sed 's/\\/\\\\/g')" "$WINEPREFIX/system.reg" ||
    fail "the uninstaller's copy $copy stays and is not to be removed at the next restart"
done < <(grep '^> ' "$work/files.diff" | cut -c3-)
diff -u "$work/before.reg" "$work/after.reg" >"$work/reg.diff" ||
  fail "user.reg differs:"$'\n'"$(head -30 "$work/reg.diff")"
say "uninstalled: the prefix's files and user.reg are as before"
