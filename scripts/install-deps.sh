#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the host program need
# (help2man makes the manual page `cmake --install` installs).
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format help2man
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libboost-dev libboost-regex-dev libboost-thread-dev
  libtinyxml-dev
  libfftw3-dev
  libsleef-dev
  libtiff-dev libpng-dev libjpeg-dev
  libexiv2-dev nettle-dev libexpat1-dev
  locales
  imagemagick
  qt6-base-dev libqt6test6
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
