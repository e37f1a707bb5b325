#!/usr/bin/env bash
# Builds Qt (Core, Gui, Widgets, the windows platform plugin and styles) and
# libcurl (Schannel, zlib, a DLL) for 64-bit Windows with MinGW-w64, from the
# source of the very versions Debian ships, into a cache outside the checkout.
# Each is keyed by its version and its build flags, so a second run only checks.
#
#   scripts/windows_deps.sh          prints  qt=<prefix>  and  curl=<prefix>,
#                                    and  qt_source=  and  curl_source=  (the
#                                    unpacked sources, kept in the cache)
#   scripts/windows_deps.sh qt-patch prints our change to Qt's source
#
# Progress goes to stderr; stdout holds only the lines above.
# Needs the packages of quorvane_windows_packages (scripts/windows_package.sh
# installs them) and root or sudo for apt-get only when the sources are not
# cached yet.
set -euo pipefail
# A failure inside $(...) ends the run, as anywhere else.
shopt -s inherit_errexit

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=windows_env.sh
source "$repo/scripts/windows_env.sh"
# shellcheck source=lib.sh
source "$repo/scripts/lib.sh"
task="Qt and libcurl for Windows"

jobs=${QUORVANE_WINDOWS_JOBS:-4}
cache=$(quorvane_windows_cache)
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
mkdir -p "$cache"

installed_source_version() {
  dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || fail "$1 is not installed"
}

key_of() {
  # The flags, the toolchain file and the compiler's version name the build.
  { printf '%s\n' "$@"; cat "$toolchain"; x86_64-w64-mingw32-g++-posix --version | head -1; } |
    sha256sum | cut -c1-12
}

# The first Debian archive the machine's own apt sources name (not the
# security one), with its key, for a private deb-src list.
debian_archive() {
  local uri="" keyring=""
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    uri=$(awk '/^URIs:/ && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)
    keyring=$(awk '/^Signed-By:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)
  fi
  if [[ -z $uri && -f /etc/apt/sources.list ]]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' /etc/apt/sources.list)
  fi
  [[ -n $uri ]] || fail "no Debian archive in the apt sources"
  [[ -n $keyring ]] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  echo "$uri $keyring"
}

unpacked_source() { echo "$2/$1-src"; }

# fetch_source PACKAGE VERSION DIR: the unpacked Debian source (with Debian's
# patches) in DIR/PACKAGE-VERSION. apt works on a private sources list, list
# folder and cache, so the machine's apt configuration stays as it was.
fetch_source() {
  local package=$1 version=$2 dir=$3
  local unpacked
  unpacked=$(unpacked_source "$package" "$dir")
  if [[ -f $unpacked/.complete ]]; then
    echo "$unpacked"
    return
  fi
  local apt_dir=$cache/apt archive keyring
  read -r archive keyring < <(debian_archive)
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$dir"
  echo "deb-src [signed-by=$keyring] $archive bookworm main" >"$apt_dir/sources.list"
  local apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
  )
  local as_root=()
  if [[ $(id -u) -eq 0 ]]; then
    # apt's download user cannot write into root's cache; root downloads.
    apt_options+=(-o "APT::Sandbox::User=root")
  else
    as_root=(sudo)
  fi
  if [[ ! -f $apt_dir/updated ]]; then
    say "Fetching the list of Debian's sources"
    "${as_root[@]}" apt-get "${apt_options[@]}" update -q >&2
    "${as_root[@]}" chown -R "$(id -u):$(id -g)" "$apt_dir"
    touch "$apt_dir/updated"
  fi
  say "Fetching and unpacking the source of $package $version"
  rm -rf "$unpacked" "$dir/fetch"
  mkdir -p "$dir/fetch"
  (cd "$dir/fetch" && apt-get "${apt_options[@]}" source -q "$package=$version" >&2)
  local top
  top=$(find "$dir/fetch" -mindepth 1 -maxdepth 1 -type d | head -1)
  mv "$top" "$unpacked"
  rm -rf "$dir/fetch"
  touch "$unpacked/.complete"
  echo "$unpacked"
}

qt_flags=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_testlib=OFF
  -DFEATURE_opengl=OFF
  -DINPUT_opengl=no
  -DFEATURE_vulkan=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_system_md4c=OFF
  -DFEATURE_system_libb2=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_direct2d1_1=OFF
)

# Debian's tarball leaves out src/3rdparty/wintab, which the windows platform
# plugin's Wintab tablet support includes: build the plugin without that
# support. Pens still work through Windows' pointer messages, which the plugin
# handles without Wintab.
patch_out_wintab() {
  [[ -d $1/src/3rdparty/wintab ]] && return
  python3 - "$1" <<'EOF'
import pathlib, re, sys
plugin = pathlib.Path(sys.argv[1]) / "src/plugins/platforms/windows"
def patch(name, old, new, count=None):
    path = plugin / name
    text = path.read_text()
    found = len(re.findall(old, text))
    if found == 0 or (count is not None and found != count):
        sys.exit(f"{name}: {found} matches of {old!r}")
    path.write_text(re.sub(old, new, text))
# The block that adds the tablet sources and the wintab include folder.
patch("CMakeLists.txt",
      r"qt_internal_extend_target\(QWindowsIntegrationPlugin CONDITION QT_FEATURE_tabletevent\n(?:.*\n)*?\)\n",
      "", 1)
# The context owns the Wintab support; every block of it goes.
patch("qwindowscontext.cpp", r"QT_CONFIG\(tabletevent\)", "0")
# The pointer handler only includes its header.
patch("qwindowspointerhandler.cpp", r'#  include "qwindowstabletsupport.h"\n', "", 1)
EOF
}

curl_flags=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DBUILD_CURL_EXE=OFF
  -DBUILD_TESTING=OFF
  -DCURL_USE_SCHANNEL=ON
  -DCURL_USE_OPENSSL=OFF
  -DCURL_ZLIB=ON
  -DCURL_USE_LIBSSH2=OFF
  -DCURL_USE_LIBPSL=OFF
  -DCURL_BROTLI=OFF
  -DCURL_ZSTD=OFF
  -DUSE_NGHTTP2=OFF
  -DUSE_LIBIDN2=OFF
  -DUSE_WIN32_IDN=OFF
  -DCURL_DISABLE_LDAP=ON
  -DENABLE_MANUAL=OFF
)

# build_source_package NAME LABEL PACKAGE VERSION PATCH FLAGS...: Debian's
# source PACKAGE at VERSION, changed by the function PATCH ("-" for none),
# built with the CMake FLAGS and installed into the cache as
# NAME-VERSION-KEY; prints that folder. A second run with the same inputs
# only checks.
build_source_package() {
  local name=$1 label=$2 package=$3 version=$4 patch=$5
  shift 5
  local key_inputs=("$name" "$version" "$@")
  [[ $patch == - ]] || key_inputs+=("$(sha256sum <<<"$(declare -f "$patch")")")
  local key prefix
  key=$(key_of "${key_inputs[@]}")
  prefix=$cache/$name-$version-$key
  if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    return
  fi
  local started source build
  started=$(now)
  source=$(fetch_source "$package" "$version" "$cache/src-$name-$version")
  # The unpacked source stays in the cache; a build that failed before has
  # changed it already.
  if [[ $patch != - && ! -f $source/.patched-$patch ]]; then
    "$patch" "$source"
    touch "$source/.patched-$patch"
  fi
  build=$cache/build-$name-$key
  rm -rf "$build" "$prefix"
  say "Configuring $label $version for Windows (log: $build/configure.log)"
  configure_logged "$label" "$build/configure.log" -S "$source" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  say "Building $label with $jobs jobs (log: $build/build.log)"
  build_logged "$label" "$build/build.log" "$build"
  build_logged "$label install" "$build/install.log" "$build" install
  rm -rf "$build"
  touch "$prefix/.complete"
  say "$label built in $(elapsed "$started")"
  echo "$prefix"
}

# The folder of the unpacked source: its licence texts go into the package.
source_of() {
  local name=$1 package=$2 version_of=$3 version
  version=$(installed_source_version "$version_of")
  unpacked_source "$package" "$cache/src-$name-$version"
}

build_qt() {
  local version
  version=$(installed_source_version libqt6core6)
  build_source_package qt Qt qt6-base "$version" patch_out_wintab "${qt_flags[@]}"
}

build_curl() {
  local version
  version=$(installed_source_version libcurl4)
  build_source_package curl libcurl curl "$version" - "${curl_flags[@]}"
}

case ${1:-all} in
  qt) qt=$(build_qt); echo "qt=$qt" ;;
  curl) curl=$(build_curl); echo "curl=$curl" ;;
  all)
    curl=$(build_curl); echo "curl=$curl"
    qt=$(build_qt); echo "qt=$qt"
    echo "curl_source=$(source_of curl curl libcurl4)"
    echo "qt_source=$(source_of qt qt6-base libqt6core6)"
    ;;
  # Our change to Qt's source, as a script that makes it: the package's
  # licences folder carries it.
  qt-patch) declare -f patch_out_wintab ;;
  *) say "usage: $0 [qt|curl|all|qt-patch]"; exit 2 ;;
esac
