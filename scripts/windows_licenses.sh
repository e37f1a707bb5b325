#!/usr/bin/env bash
# Fills the Windows package's licenses\ folder with the texts its parts ask
# to travel with them, each copied from the source or the Debian package the
# part was built from:
#   Qt         LGPL-3.0 (and the GPL-3.0 it builds on), Debian's copyright
#              file for the bundled third-party code, which source package and
#              version was built, and our change to it;
#   libcurl    its COPYING;
#   zlib, the MinGW-w64 runtime and winpthreads, GCC's C++ runtime (GPL-3.0
#              with the GCC Runtime Library Exception): the copyright files of
#              the Debian packages the DLLs come from.
#
#   scripts/windows_licenses.sh DEST QT_SOURCE CURL_SOURCE
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=lib.sh
source "$repo/scripts/lib.sh"
task="Windows package licences"
dest=${1:?usage: windows_licenses.sh DEST QT_SOURCE CURL_SOURCE}
qt_source=${2:?usage: windows_licenses.sh DEST QT_SOURCE CURL_SOURCE}
curl_source=${3:?usage: windows_licenses.sh DEST QT_SOURCE CURL_SOURCE}

# put FROM TO: one text, which must exist.
put() {
  [[ -s $1 ]] || fail "no licence text at $1"
  mkdir -p "$(dirname "$dest/$2")"
  cp "$1" "$dest/$2"
}

put "$repo/LICENSE" quorvane-downloader/LICENSE.txt

put "$qt_source/LICENSES/LGPL-3.0-only.txt" Qt/LGPL-3.0-only.txt
put "$qt_source/LICENSES/GPL-3.0-only.txt" Qt/GPL-3.0-only.txt
put "$qt_source/debian/copyright" Qt/debian-copyright.txt
"$repo/scripts/windows_deps.sh" qt-patch >"$dest/Qt/wintab-patch.sh"
qt_package=$(dpkg-parsechangelog -l "$qt_source/debian/changelog" -S Source)
qt_version=$(dpkg-parsechangelog -l "$qt_source/debian/changelog" -S Version)
cat >"$dest/Qt/SOURCE.txt" <<EOF
The Qt DLLs and plugins in this package (Qt Core, Gui and Widgets, the
windows platform plugin, the styles and the image formats) are built, as
shared libraries under the LGPL-3.0, from Debian 12's source package
$qt_package, version $qt_version:

  apt-get source $qt_package=$qt_version
  https://sources.debian.org/src/$qt_package/$qt_version/

with one change, made by the shell function in wintab-patch.sh on the
unpacked source before it is built:

  bash -c 'source wintab-patch.sh && patch_out_wintab $qt_package-${qt_version%-*}'

Debian's source leaves out src/3rdparty/wintab, so the windows platform
plugin is built without its Wintab tablet support. You may replace the Qt
DLLs with your own build of the same Qt version.
EOF

put "$curl_source/COPYING" libcurl/COPYING.txt
put /usr/share/doc/libz-mingw-w64/copyright zlib/copyright.txt
put /usr/share/doc/mingw-w64-common/copyright MinGW-w64-runtime-and-winpthreads/copyright.txt
put /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright GCC-runtime/copyright.txt
put /usr/share/common-licenses/GPL-3 GCC-runtime/GPL-3.0.txt
