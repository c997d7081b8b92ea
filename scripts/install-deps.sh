#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the host program need
# (help2man makes the manual page `cmake --install` installs), and makes the
# comma-decimal locale de_DE.UTF-8 that the tests of number texts run under.
# Idempotent: packages already present, and the locale once made, are left as they are.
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

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locale is added to the archive alone (the others stay as they are) and listed in
# /etc/locale.gen, so that a later locale-gen, which makes the archive anew, keeps it.
if ! grep -qix 'de_DE\.utf-\?8' <<<"$(locale -a)"; then
  if ! grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    if grep -qx '# *de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
      $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)$/\1/' /etc/locale.gen
    else
      echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  fi
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
