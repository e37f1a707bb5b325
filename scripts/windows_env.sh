# Shared by the Windows scripts (sourced, not run): where the cross-built Qt and
# libcurl live, which Debian packages the Windows build needs, and a Wine that
# runs unattended.
#
#   quorvane_windows_packages       the Debian packages, one per line
#   quorvane_install_windows_packages  installs the missing ones (apt-get)
#   quorvane_windows_cache          the cache folder (outside the checkout)
#   quorvane_wine_env PREFIX_DIR    exports a quiet, headless Wine setup

quorvane_windows_packages() {
  printf '%s\n' \
    cmake ninja-build perl python3 dpkg-dev xz-utils zip unzip \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
    libz-mingw-w64-dev nsis \
    wine wine64 fonts-wine fonts-wqy-microhei \
    qt6-base-dev qt6-translations-l10n \
    googletest nlohmann-json3-dev \
    xvfb xdotool xclip imagemagick
}

quorvane_install_windows_packages() {
  local missing=() package
  while read -r package; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done < <(quorvane_windows_packages)
  [[ ${#missing[@]} -eq 0 ]] && return 0
  local as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  echo "Installing ${missing[*]}" >&2
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=300 update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=300 install -y -q \
    --no-install-recommends "${missing[@]}" >/dev/null
}

quorvane_windows_cache() {
  echo "${XDG_CACHE_HOME:-$HOME/.cache}/quorvane-windows"
}

# The folders holding the MinGW-w64 runtime DLLs (libstdc++, libgcc_s,
# winpthread) and zlib1.dll, for Wine's search path and the package.
quorvane_mingw_dll_dirs() {
  local gcc_dir
  gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
  echo "$gcc_dir"
  echo /usr/x86_64-w64-mingw32/lib
}

quorvane_wine_env() {
  export WINEPREFIX=$1
  export WINEDEBUG=-all
  # Never ask to install Wine's optional .NET / HTML runtimes.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  # Wine maps Windows' wide names to Linux bytes through the locale: without a
  # UTF-8 one every non-ASCII name fails with "file not found".
  export LC_ALL=C.UTF-8
  # A Qt program that finds no platform plugin opens a message box and waits
  # for a click: name the plugin, and callers run Wine under a timeout.
  export QT_QPA_PLATFORM=windows
}
