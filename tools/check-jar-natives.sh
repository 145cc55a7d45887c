#!/bin/sh
# Checks the natives of ondrel-VERSION.jar: no ELF file in it carries debug
# information; each that had some in the output folder has a debug link to
# PATH.debug, which ondrel-VERSION-debug.zip holds with that information and
# the same build id. With BENCHMARKS.md given, the jar's size and its
# natives' that it states are this build's, within a tenth (a figure that
# lags a growth of the jar by more fails).
#
#   check-jar-natives.sh OUTPUT_DIR VERSION [BENCHMARKS.md]
set -eu
out=$(cd "$1" && pwd)
version=$2
benchmarks=${3:-}
jar=$out/ondrel-$version.jar
debug_zip=$out/ondrel-$version-debug.zip
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/jar" "$work/debug"
(cd "$work/jar" && jar --extract --file "$jar")
(cd "$work/debug" && jar --extract --file "$debug_zip")
natives=$work/jar/tiberwick/cef/natives
failed=0
fail() {
  echo "$*" >&2
  failed=1
}
build_id() {
  readelf -n "$1" 2>/dev/null | sed -n 's/^ *Build ID: //p'
}

linked=0
tail -n +2 "$natives/index" > "$work/files"
while IFS=' ' read -r mode size sum file; do
  readelf -h "$natives/$file" > /dev/null 2>&1 || continue
  if readelf -S -W "$natives/$file" | grep -q ' \.debug_'; then
    fail "$file carries debug information in the jar"
  fi
  readelf -S -W "$out/$file" | grep -q ' \.debug_' || continue
  link=$(readelf -p .gnu_debuglink "$natives/$file" 2>/dev/null | sed -n 's/^ *\[ *0\] *//p')
  name=$(basename "$file").debug
  if [ "$link" != "$name" ]; then
    fail "$file links to \"$link\", not $name"
  elif [ ! -f "$work/debug/$file.debug" ]; then
    fail "$file.debug is not in $(basename "$debug_zip")"
  elif ! readelf -S -W "$work/debug/$file.debug" 2>/dev/null | grep -q ' \.debug_info'; then
    fail "$file.debug holds no debug information"
  elif [ "$(build_id "$work/debug/$file.debug")" != "$(build_id "$natives/$file")" ]; then
    fail "$file.debug is another build's"
  else
    linked=$((linked + 1))
  fi
done < "$work/files"
[ "$failed" -eq 0 ] || exit 1
echo "ok: the jar's natives carry no debug information; $linked link to theirs in $(basename "$debug_zip")"

[ -n "$benchmarks" ] || exit 0
# "The jar: 1.7 MB, its natives 4.2 MB once extracted."
stated=$(sed -n 's/^The jar: \([0-9.]*\) MB, its natives \([0-9.]*\) MB once extracted.*/\1 \2/p' \
  "$benchmarks")
[ -n "$stated" ] || { echo "$benchmarks states no jar size" >&2; exit 1; }
jar_bytes=$(stat -c %s "$jar")
native_bytes=$(awk '{ sum += $2 } END { print sum }' "$work/files")
echo "$stated $jar_bytes $native_bytes" | awk -v file="$benchmarks" '{
  jar = $3 / 1e6; natives = $4 / 1e6
  if ($1 < jar * 0.9 || $1 > jar * 1.1 || $2 < natives * 0.9 || $2 > natives * 1.1) {
    printf "%s says the jar is %s MB with %s MB of natives; this build makes %.1f MB with %.1f MB\n",
      file, $1, $2, jar, natives > "/dev/stderr"
    exit 1
  }
  printf "ok: %s states this build'"'"'s jar, %.1f MB with %.1f MB of natives\n", file, jar, natives
}'
