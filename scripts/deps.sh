#!/usr/bin/env bash
# Installs the Debian packages Marquetide builds and tests with. Safe to run again:
# only packages that are missing are installed, and sudo is used only when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6opengl6-dev qt6-image-formats-plugins
  libgl-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavfilter-dev
  libmpv-dev libpulse-dev
  libplist-dev libicu-dev libuchardet-dev libpugixml-dev libzip-dev libtag1-dev liblcms2-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg epubcheck libxml2-utils w3c-sgml-lib poppler-utils
  mpv
  fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei
  xvfb
  chromium
  desktop-file-utils appstream dpkg-dev lintian man-db
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: everything is installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
