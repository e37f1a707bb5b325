#!/usr/bin/env bash
# Makes dist/quorvane-downloader_<version>_amd64.deb, the package Linux users
# install with `apt-get install ./quorvane-downloader_<version>_amd64.deb`: a
# Release build with the platform's real bases, stripped, its library
# dependencies found by dpkg-shlibdeps, with its manual page, copyright file
# and changelog. Made twice from one commit, it is the same byte for byte:
# every time in it is the commit's (SOURCE_DATE_EPOCH, which CPack honours),
# and the program holds none.
# dist/SHA256SUMS lists it beside the Windows packages.
#
#   scripts/deb_package.sh [CMAKE_ARGS...]
#
# Extra arguments go to the CMake configure (a build for a test platform:
# -DQUORVANE_WEB_BASE=... -DQUORVANE_MOBILE_API_BASE=... -DQUORVANE_CA_BUNDLE=...).
# The build lives in build/deb; the path of the package is the last line printed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_deps.sh
source scripts/lib.sh
# Only the packing takes the commit's time: the build itself stays free of
# it, so a build folder kept from an earlier commit makes the same program.
epoch=$(source_date_epoch .)
unset SOURCE_DATE_EPOCH

build=build/deb
# The configure below only adds to a cache, so arguments from an earlier run
# would stay: start the cache anew each time.
rm -f "$build/CMakeCache.txt"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF "$@" >/dev/null
# Parallel as CMAKE_BUILD_PARALLEL_LEVEL says, else as Ninja chooses.
cmake --build "$build" --target quorvane-downloader quorvane_documents
rm -f "$build"/quorvane-downloader_*.deb
(cd "$build" && SOURCE_DATE_EPOCH=$epoch cpack -G DEB >/dev/null)

mkdir -p dist
shopt -s nullglob
debs=("$build"/quorvane-downloader_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] || { echo "deb_package.sh: expected one package in $build, found ${#debs[@]}" >&2; exit 1; }
cp "${debs[0]}" dist/
write_checksums dist
echo "dist/$(basename "${debs[0]}")"
