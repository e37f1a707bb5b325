#!/usr/bin/env bash
# Makes the program's icon in every size the platforms ask for from
# app/icons/quorvane-downloader.svg: PNGs for the window and the Linux desktop
# (hicolor theme) and a multi-size .ico for the Windows executable. The results
# are committed, so builds need none of these tools; run this after editing
# the SVG (needs librsvg2-bin and icoutils).
set -euo pipefail
cd "$(dirname "$0")/../app/icons"
sizes=(16 24 32 48 64 128 256)
pngs=()
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" quorvane-downloader.svg -o "quorvane-downloader-$size.png"
  pngs+=("quorvane-downloader-$size.png")
done
# The 256 px image stays PNG inside the .ico, as Windows expects for that size.
icotool -c -o quorvane-downloader.ico "${pngs[@]:0:${#pngs[@]}-1}" -r "${pngs[-1]}"
