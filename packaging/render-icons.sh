#!/bin/sh
# Renders the PNG sizes of the application icon from its SVG (needs
# rsvg-convert from librsvg2-bin). Run after changing the SVG and commit the
# result: the build and the package use the PNGs as they stand.
set -eu
cd "$(dirname "$0")"
id=io.github.vellora.Vellora
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$id.svg" -o "icons/$id-$size.png"
done
