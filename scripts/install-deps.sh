#!/usr/bin/env bash
# Installs every Debian package Vilmorix needs to build, test and run.
# Safe to run again: only packages that are missing are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-image-formats-plugins
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev libzip-dev
  libtag1-dev libexiv2-dev libcurl4-openssl-dev libssl-dev libsdl2-dev libsane-dev
  libsecret-1-dev libgif-dev
  # The X protocol's event layouts, for the window system's focus events.
  libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth
  ffmpeg
  # Hands a prepared e-mail to the desktop's mail program (xdg-email).
  xdg-utils
  # Tests: a loopback FTP server (with TLS) and an HTTPS update server, with certificates made by the tests.
  python3 python3-pyftpdlib python3-openssl openssl
  # The password tests start a session bus without a secret service.
  dbus-daemon
  # The print tests read the PDF files they print.
  poppler-utils
  # The window-stacking test: a window manager, xprop and xmessage, and synthetic clicks.
  openbox x11-utils xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
