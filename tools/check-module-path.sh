#!/bin/sh
# Compiles and runs a program of its own module against ondrel's jar with
# natives on the module path, without JavaFX, with a fresh user cache:
#
#   check-module-path.sh SOURCES JAR
set -eu
sources=$1
jar=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
javac -Xlint:all -Werror --module-path "$jar" --module-source-path "$sources" -d "$work/classes" -m app
XDG_CACHE_HOME=$work/cache timeout 120 env ${ONDREL_JVM_ENV:-} \
  java -Djava.io.tmpdir="${TMPDIR:-/tmp}" --module-path "$work/classes:$jar" -m app/app.Main \
  > "$work/out"
cat "$work/out"
grep -qx "loaded 200" "$work/out"
grep -qx "jni exported: false" "$work/out"
