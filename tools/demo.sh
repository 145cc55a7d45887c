#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the demo, which
# renders a web page through ondrel and writes it as a PNG file.
#
#   bash tools/demo.sh [URL] [--size WIDTHxHEIGHT] [--mode standalone|jni]
#                      [--out FILE.png] [--window [swing|fx]]
#
# Without a URL it shows the project's own page at 1280 x 720 through
# ondrel.native-standalone and writes ondrel-demo.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for arg in "$@"; do
  case $arg in
    -h|--help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
  esac
done
build=${ONDREL_BUILD_DIR:-$root/build}

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j"$(nproc)" --target ondrel_native_standalone ondrel_native_jni \
  ondrel-subprocess ondrel_java > /dev/null
# Debian's JavaFX, for --window fx.
exec java -cp "$build/out/ondrel.jar:/usr/share/openjfx/lib/*" tiberwick.cef.demo.Demo \
  --native "$build/out" "$@"
