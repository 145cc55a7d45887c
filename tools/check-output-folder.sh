#!/bin/sh
# Checks the shape of the build's output folder: the runtime library names no
# libcef, and a copy of the folder elsewhere still runs ($ORIGIN run paths).
set -eu
out=$1
if readelf -d "$out/libondrel.native-shared.so" | grep -q 'NEEDED.*libcef'; then
  echo "libondrel.native-shared.so lists libcef among its needed libraries" >&2
  exit 1
fi
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -a "$out" "$copy/out"
status=0
"$copy/out/ondrel-subprocess" --type=utility || status=$?
[ "$status" -eq 0 ] || { echo "copied ondrel-subprocess failed: $status" >&2; exit 1; }
status=0
"$copy/out/ondrel.native-standalone" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || { echo "copied host gave $status, not the usage error" >&2; exit 1; }
"$copy/out/prepare-extraction-dir.sh" "$copy/x"
printf ':1|cefdomsgloopwork|\n:2|exit|\n' | "$copy/out/ondrel.native-standalone" "$copy/x" > "$copy/stdout"
[ "$(cat "$copy/stdout")" = ">1|" ] || { echo "copied host answered: $(cat "$copy/stdout")" >&2; exit 1; }
echo "output folder ok"
