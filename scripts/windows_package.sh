#!/usr/bin/env bash
# Makes the Windows x64 packages, for Windows 10 or 11 with nothing installed:
#   dist/quorvane-downloader-<version>-windows-x64.zip, a folder a user unzips
#     and starts quorvane-downloader.exe in;
#   dist/quorvane-downloader-<version>-windows-x64-setup.exe, the installer of
#     the same files (per user, packaging/windows/installer.nsi);
#   dist/SHA256SUMS, their checksums (and the Debian package's, if made).
# Runs on Debian 12: installs what it needs with apt-get, builds Qt and
# libcurl for Windows from Debian's sources once (into a cache outside the
# checkout, scripts/windows_deps.sh), then the program with MinGW-w64.
# Made twice from one commit, the files are the same byte for byte: every
# time in them is the commit's (SOURCE_DATE_EPOCH), and the program holds none.
#
#   scripts/windows_package.sh [CMAKE_ARGS...]
#
# CMAKE_ARGS go to the program's CMake configure, e.g. -DQUORVANE_WEB_BASE=...
# -DQUORVANE_MOBILE_API_BASE=... -DQUORVANE_CA_BUNDLE=... for a test platform.
# QUORVANE_WINDOWS_BUILD_DIR (default build/windows-package) and
# QUORVANE_DIST_DIR (default dist) choose the folders.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=windows_env.sh
source "$repo/scripts/windows_env.sh"
# shellcheck source=lib.sh
source "$repo/scripts/lib.sh"
task="Windows package"
build_dir=${QUORVANE_WINDOWS_BUILD_DIR:-$repo/build/windows-package}
dist_dir=${QUORVANE_DIST_DIR:-$repo/dist}
jobs=${QUORVANE_WINDOWS_JOBS:-4}
triple=x86_64-w64-mingw32

# The DLLs a PE file imports, one per line, lower-cased.
imports_of() {
  "$triple-objdump" -p "$1" | awk '/DLL Name:/ { print tolower($3) }'
}

# Windows' own DLLs, which the package must not carry: Wine has a build of
# each.
is_system_dll() {
  [[ $1 == api-ms-win-* || $1 == ext-ms-win-* ]] && return 0
  [[ -e /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/$1 ]]
}

# copy_with_dlls FILE...: every DLL the files import, and theirs in turn, from
# the Qt, libcurl and MinGW-w64 folders into the package folder.
copy_with_dlls() {
  local -a queue=("$@") search_dirs
  mapfile -t search_dirs < <(echo "$qt/bin"; echo "$curl/bin"; quorvane_mingw_dll_dirs)
  local -A seen=()
  while [[ ${#queue[@]} -gt 0 ]]; do
    local file=${queue[0]}
    queue=("${queue[@]:1}")
    local dll
    for dll in $(imports_of "$file"); do
      [[ -n ${seen[$dll]:-} ]] && continue
      seen[$dll]=1
      # Ours first: Wine has a zlib1.dll of its own, Windows has none.
      local found="" dir candidate
      for dir in "${search_dirs[@]}"; do
        candidate=$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null)
        if [[ -n $candidate ]]; then
          found=$candidate
          break
        fi
      done
      if [[ -z $found ]]; then
        is_system_dll "$dll" && continue
        fail "$file needs $dll, found neither in the build nor in Windows"
      fi
      cp "$found" "$package/"
      queue+=("$package/$(basename "$found")")
    done
  done
}

quorvane_install_windows_packages
started=$(now)
deps=$("$repo/scripts/windows_deps.sh")
qt=$(sed -n 's/^qt=//p' <<<"$deps")
curl=$(sed -n 's/^curl=//p' <<<"$deps")
[[ -d $qt && -d $curl ]] || fail "Qt or libcurl for Windows missing"
# Only the packing takes the commit's time: the build itself stays free of
# it, so a build folder kept from an earlier commit makes the same program.
epoch=$(source_date_epoch "$repo")
unset SOURCE_DATE_EPOCH

say "Building the program for Windows (log: $build_dir/build.log)"
# A configure only adds to the cache: bases from an earlier run would stay.
rm -f "$build_dir/CMakeCache.txt"
configure_logged "the program" "$build_dir/configure.log" -S "$repo" -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DCURL_DIR="$curl/lib/cmake/CURL" \
  -DCMAKE_BUILD_TYPE=Release \
  -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF \
  "$@"
build_logged "the program" "$build_dir/build.log" "$build_dir" quorvane-downloader
if grep -q 'warning:' "$build_dir/build.log"; then
  grep -A3 'warning:' "$build_dir/build.log" | head -30 >&2
  fail "the build has warnings"
fi

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
version=$(cache_value CMAKE_PROJECT_VERSION)
name=quorvane-downloader-$version-windows-x64
package=$dist_dir/$name
setup=$dist_dir/$name-setup.exe
rm -rf "$package" "$dist_dir/$name.zip" "$setup"
mkdir -p "$package/platforms" "$package/styles" "$package/imageformats" "$package/translations"

cp "$build_dir/app/quorvane-downloader.exe" "$package/"
cp "$qt/plugins/platforms/qwindows.dll" "$package/platforms/"
cp "$qt"/plugins/styles/*.dll "$package/styles/"
cp "$qt"/plugins/imageformats/*.dll "$package/imageformats/"
copy_with_dlls "$package/quorvane-downloader.exe" "$package"/platforms/*.dll "$package"/styles/*.dll \
  "$package"/imageformats/*.dll
# Qt's dialogs in Chinese (Debian's qt6-translations-l10n: data, the same on
# every system).
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$package/translations/"
# Plugins and translations are found beside the program.
printf '[Paths]\r\nPrefix=.\r\nPlugins=.\r\nTranslations=translations\r\n' >"$package/qt.conf"
# strip writes the time into each PE header anew: the commit's, not now.
find "$package" -name '*.exe' -o -name '*.dll' | SOURCE_DATE_EPOCH=$epoch xargs "$triple-strip" --strip-unneeded

# For the person: how to start and remove it, where the tracks land, the
# build's platform bases (Notepad reads UTF-8 with a BOM and CRLF everywhere).
{
  printf '\xef\xbb\xbf'
  sed -e "s|@VERSION@|$version|" -e "s|@WEB_BASE@|$(cache_value QUORVANE_WEB_BASE)|" \
    -e "s|@MOBILE_API_BASE@|$(cache_value QUORVANE_MOBILE_API_BASE)|" -e 's/$/\r/' \
    "$repo/packaging/windows/README.txt.in"
} >"$package/README.txt"
qt_source=$(sed -n 's/^qt_source=//p' <<<"$deps")
curl_source=$(sed -n 's/^curl_source=//p' <<<"$deps")
"$repo/scripts/windows_licenses.sh" "$package/licenses" "$qt_source" "$curl_source"

# Fixed times, and entries in one order, so the zip is the same each time.
find "$package" -exec touch -h -d "@$epoch" {} +
(cd "$dist_dir" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$name.zip")

"$repo/scripts/windows_installer.sh" "$package" "$version" "$setup"

write_checksums "$dist_dir"
say "Packaged in $(elapsed "$started"): $dist_dir/$name.zip ($(du -k "$dist_dir/$name.zip" | cut -f1) KiB; unpacked $(du -sk "$package" | cut -f1) KiB), $setup ($(du -k "$setup" | cut -f1) KiB)"
echo "$dist_dir/$name.zip"
