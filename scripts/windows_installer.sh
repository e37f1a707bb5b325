#!/usr/bin/env bash
# Makes the Windows installer of a package folder with NSIS (makensis, from
# Debian's nsis): packaging/windows/installer.nsi, with the folder's files
# listed one by one, so that the uninstaller removes exactly those.
#
#   scripts/windows_installer.sh PACKAGE_DIR VERSION OUT.exe
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=lib.sh
source "$repo/scripts/lib.sh"
task="Windows installer"
usage="usage: windows_installer.sh PACKAGE_DIR VERSION OUT.exe"
package=$(cd "${1:?$usage}" && pwd)
version=${2:?$usage}
out=$(realpath -m "${3:?$usage}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# NSIS names files with backslashes, relative to the install folder.
windows_name() { tr / '\\' <<<"$1"; }

{
  echo '!macro quorvane_install_files'
  while read -r dir; do
    echo "  SetOutPath \"\$INSTDIR${dir:+\\$(windows_name "$dir")}\""
    while read -r file; do
      echo "  File \"$package/$file\""
    done < <(cd "$package" && find "./$dir" -mindepth 1 -maxdepth 1 -type f -printf '%P\n' |
      sed "s|^|${dir:+$dir/}|" | LC_ALL=C sort)
  done < <(cd "$package" && find . -type d -printf '%P\n' | LC_ALL=C sort)
  echo '!macroend'
  echo '!macro quorvane_uninstall_files'
  (cd "$package" && find . -type f -printf '%P\n' | LC_ALL=C sort) | while read -r file; do
    echo "  Delete \"\$INSTDIR\\$(windows_name "$file")\""
  done
  # Deepest first; a folder that holds anything else stays.
  (cd "$package" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort -r) | while read -r dir; do
    echo "  RMDir \"\$INSTDIR\\$(windows_name "$dir")\""
  done
  echo '!macroend'
} >"$work/files.nsh"

IFS=. read -r major minor patch _ <<<"$version"
size_kb=$(find "$package" -type f -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1024) }')
makensis -V2 -WX -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DVERSION_QUAD="$major.${minor:-0}.${patch:-0}.0" \
  -DFILES_NSH="$work/files.nsh" -DESTIMATED_KB="$size_kb" \
  -DICON="$repo/app/icons/quorvane-downloader.ico" -DOUTFILE="$out" \
  "$repo/packaging/windows/installer.nsi" >"$work/makensis.log" 2>&1 ||
  { cat "$work/makensis.log" >&2; fail "makensis"; }
