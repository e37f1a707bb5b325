#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the demo and the program
# need, when missing. Enough on a minimal Debian 12 (debootstrap --variant=minbase);
# MinGW-w64, Wine and the rest of the Windows build come from scripts/windows_env.sh.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  clang-format              # the C++ layout check (scripts/check_format.sh)
  qt6-base-dev
  qt6-translations-l10n     # Qt's own dialogs (the folder chooser) in Chinese
  libcurl4-openssl-dev
  ca-certificates           # the CA bundle libcurl and curl check HTTPS against
  nlohmann-json3-dev
  libgtest-dev
  libcpp-httplib-dev libssl-dev zlib1g-dev
  fonts-wqy-microhei
  curl
  # The reproducible packages check clones the commit (scripts/reproducible_check.sh).
  git
  # The Debian package and its check (scripts/deb_package_check.sh): CPack
  # reads the program's libraries with file and dpkg-shlibdeps; the check
  # validates the desktop entry and the metainfo, runs Debian's package
  # checker, makes a minimal Debian 12 to install the package into and sees
  # its window come up in Xvfb.
  file dpkg-dev desktop-file-utils appstream lintian debootstrap
  xvfb xdotool x11-utils libx11-dev
  # The screen reader test (tests/accessibility): the accessibility bus and
  # its registry, Python's AT-SPI client, and a private D-Bus session
  # (dbus-run-session) on the Xvfb display above.
  at-spi2-core python3-pyatspi dbus-daemon
  # The call for attention's test (tests/attention): a window manager on the
  # Xvfb display, the one that reads and clears the window's urgency.
  openbox
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
