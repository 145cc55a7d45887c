#!/bin/sh
# Compiles and runs a program of its own module against the library on the
# module path, without JavaFX:
#
#   check-module-path.sh SOURCES OUTPUT_DIR
set -eu
sources=$1
output=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
javac -Xlint:all -Werror --module-path "$output/ondrel.jar" --module-source-path "$sources" \
  -d "$work" -m app
timeout 120 java --module-path "$work:$output/ondrel.jar" -m app/app.Main "$output" > "$work/out"
cat "$work/out"
grep -qx "loaded 200" "$work/out"
grep -qx "jni exported: false" "$work/out"
