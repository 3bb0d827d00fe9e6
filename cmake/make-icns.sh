#!/bin/sh
# make-icns.sh SVG ICNS: the macOS icon in every size the iconset asks for,
# drawn from the one SVG. macOS only (sips, iconutil; the SVG is drawn by
# rsvg-convert where it is installed, else by Quick Look).
set -eu
svg=$1
icns=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if command -v rsvg-convert >/dev/null 2>&1; then
  rsvg-convert -w 1024 -h 1024 "$svg" -o "$work/master.png"
else
  qlmanage -t -s 1024 -o "$work" "$svg" >/dev/null
  mv "$work/$(basename "$svg").png" "$work/master.png"
fi
set_dir="$work/icon.iconset"
mkdir "$set_dir"
for size in 16 32 128 256 512; do
  sips -z "$size" "$size" "$work/master.png" --out "$set_dir/icon_${size}x${size}.png" >/dev/null
  double=$((size * 2))
  sips -z "$double" "$double" "$work/master.png" --out "$set_dir/icon_${size}x${size}@2x.png" >/dev/null
done
iconutil -c icns "$set_dir" -o "$icns"
