#!/usr/bin/env bash
# Builds the deliverables against a real CEF distribution archive (a
# cef_binary_*_linux64.tar.xz) with the README's two commands. Its libcef.so
# may be a stub that only links: nothing is run. Exits non-zero on any error.
#
#   tools/check-real-cef-build.sh ARCHIVE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
archive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tar -xJf "$archive" -C "$work"
distribution=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'cef_binary_*' | head -n 1)
[ -n "$distribution" ] || { echo "no cef_binary_* folder in $archive" >&2; exit 1; }

cd "$root"
cmake -S . -B "$work/build" -DCEF_ROOT="$distribution"
cmake --build "$work/build" -j"$(nproc)"
for deliverable in libondrel.native-shared.so ondrel.native-standalone \
                   libondrel.native-jni.so ondrel-subprocess; do
  [ -e "$work/build/out/$deliverable" ] || { echo "not built: $deliverable" >&2; exit 1; }
done
# Its headers list every method of the interfaces the deliverables implement.
"$root/tools/check-cef-ledger.sh" --cef-include "$distribution/include"
echo "built against $(basename "$distribution")"
