#!/usr/bin/env bash
# The evaluation photographs: varied natural photographs that the filters'
# accuracy and restoration scripts run on. None of them is kept in the
# repository; they come from Debian packages whose licences allow their use:
#   python3-skimage              the scientific images that ship with scikit-image
#                                (two of them are left out on purpose: they are
#                                kept for independent checks);
#   mate-backgrounds             the nature photographs of the MATE desktop;
#   plasma-workspace-wallpapers  the photographs among the Plasma wallpapers.
# The wallpaper packages are only downloaded and unpacked here, not installed.
#
# Each photograph is cut to a centre crop of at most 1024 x 1024 pixels at its
# own resolution (no resampling, which would change its sharpness) and written
# as an 8-bit PNG, greyscale or RGB as the original is.
#
# Usage: Benchmarks/Photographs/fetch.sh [folder, default build/photographs]
# Prints the folder. A photograph already in the folder is not made again.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-"$root/build/photographs"}
mkdir -p "$out"
out=$(cd "$out" && pwd)

need=()
command -v convert >/dev/null || need+=(imagemagick)
[ -d /usr/lib/python3/dist-packages/skimage/data ] || need+=(python3-skimage)
if [ "${#need[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
fi

skimage=/usr/lib/python3/dist-packages/skimage/data
unpacked=$out/.packages
crop() { # source file, name
  [ -s "$out/$2.png" ] && return
  convert -limit memory 2GiB -limit map 4GiB -limit disk 8GiB "$1" -auto-orient \
    -gravity center -crop '1024x1024+0+0' +repage -depth 8 -strip "$out/$2.png.part"
  mv "$out/$2.png.part" "$out/$2.png"
}

for name in brick cell chelsea coffee coins grass gravel ihc moon motorcycle_left; do
  crop "$skimage/$name.png" "$name"
done
for name in hubble_deep_field retina rocket; do
  crop "$skimage/$name.jpg" "$name"
done

unpack() { # package
  [ -d "$unpacked/$1" ] && return
  mkdir -p "$unpacked/download"
  (cd "$unpacked/download" && apt-get download -qq "$1" >&2)
  dpkg-deb -x "$unpacked/download/$1"_*.deb "$unpacked/$1.part"
  mv "$unpacked/$1.part" "$unpacked/$1"
  rm -f "$unpacked/download/$1"_*.deb
}

mate=(Aqua Blinds Dune FreshFlower Garden GreenMeadow LadyBird RainDrops Storm TwoWings Wood YellowFlower)
plasma=(BytheWater ColdRipple ColorfulCups DarkestHour EveningGlow FallenLeaf Grey Kite OneStandsOut Path summer_1am)
missing=0
for name in "${mate[@]}"; do [ -s "$out/mate-$name.png" ] || missing=1; done
for name in "${plasma[@]}"; do [ -s "$out/plasma-$name.png" ] || missing=1; done
if [ "$missing" = 1 ]; then
  unpack mate-backgrounds
  unpack plasma-workspace-wallpapers
fi
for name in "${mate[@]}"; do
  crop "$unpacked/mate-backgrounds/usr/share/backgrounds/mate/nature/$name.jpg" "mate-$name"
done
for name in "${plasma[@]}"; do
  # The largest of the wallpaper's sizes.
  images=$unpacked/plasma-workspace-wallpapers/usr/share/wallpapers/$name/contents/images
  [ -s "$out/plasma-$name.png" ] || crop "$(ls "$images"/* | sort -V | tail -n 1)" "plasma-$name"
done
echo "$out"
