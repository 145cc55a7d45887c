#!/bin/sh
# Lays the CEF stand-in out as CEF's binary distributions are laid out, from
# the sources and a build's output folder:
#
#   standin-as-distribution.sh OUTPUT_DIR DIST_DIR
#
# DIST_DIR gets include/ (the headers), libcef_dll/ (the wrapper's sources),
# Release/ and Debug/ (libcef.so) and Resources/ (stand-ins for the packs).
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 OUTPUT_DIR DIST_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
dist=$2
[ -f "$out/libcef.so" ] || { echo "$out/libcef.so is missing: build first" >&2; exit 1; }
mkdir -p "$dist/Release" "$dist/Debug" "$dist/Resources/locales"
cp -R "$root/cef-standin/include" "$dist/include"
cp -R "$root/cef-standin/libcef_dll" "$dist/libcef_dll"
cp "$out/libcef.so" "$dist/Release/"
cp "$out/libcef.so" "$dist/Debug/"
# The stand-in reads no packs; these only travel as a distribution's would.
echo "stand-in resources" > "$dist/Resources/resources.pak"
echo "stand-in locale" > "$dist/Resources/locales/en-US.pak"
