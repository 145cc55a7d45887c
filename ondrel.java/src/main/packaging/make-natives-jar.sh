#!/bin/sh
# Builds ondrel-VERSION.jar: the library's classes with the output folder's
# natives as resources, which the runtime extracts on first use, and beside
# it ondrel-VERSION-debug.zip, the natives' debug information.
#
#   make-natives-jar.sh OUTPUT_DIR CLASSES_JAR VERSION WORK_DIR [CEF_FOLDER...]
#
# The natives are the deliverables and libcef.so of OUTPUT_DIR, and every
# file that the build copied there from the CEF_FOLDERs (a distribution's
# Release/ and Resources/), under tiberwick/cef/natives/, listed in its
# "index": first the content's name (the start of the SHA-256 of the lines
# that follow), by which the runtime extracts each content once per cache
# folder; then one line per file, "MODE SIZE SHA256 PATH". An ELF file with
# debug information goes into the jar without it, with a debug link to
# PATH.debug, which the debug zip holds at the same path: unzipped beside
# the natives, a debugger finds it there.
set -eu
output=$1
classes=$2
version=$3
work=$4
shift 4
artifact="$output/ondrel-$version.jar"
debug_zip="$output/ondrel-$version-debug.zip"
natives=tiberwick/cef/natives

mkdir -p "$work"
work=$(cd "$work" && pwd)
index="$work/index"
{
  for file in libondrel.native-shared.so ondrel.native-standalone libondrel.native-jni.so \
              ondrel-subprocess prepare-extraction-dir.sh libcef.so; do
    echo "$file"
  done
  for folder in "$@"; do
    (cd "$folder" && find . \( -type f -o -type l \) | sed 's|^\./||')
  done
} | LC_ALL=C sort -u > "$work/files"
# "MODE SIZE SHA256 PATH" for each file listed, in folder $1.
describe() {
  (
    cd "$1"
    while IFS= read -r file; do
      [ -f "$file" ] || { echo "make-natives-jar.sh: $1/$file is missing" >&2; exit 1; }
      echo "$(stat -L -c '%a %s' "$file") $(sha256sum < "$file" | cut -d' ' -f1) $file"
    done < "$work/files"
  )
}
describe "$output" > "$work/sources"
# Nothing changed since the last jar (nor this script): keep it.
stamp="$(sha256sum < "$work/sources" | cut -d' ' -f1) $(sha256sum < "$classes" | cut -d' ' -f1)"
stamp="$stamp $(sha256sum < "$0" | cut -d' ' -f1)"
if [ -f "$artifact" ] && [ -f "$debug_zip" ] && [ "$(cat "$work/stamp" 2>/dev/null)" = "$stamp" ]; then
  exit 0
fi

stage="$work/stage"
debug="$work/debug"
rm -rf "$stage" "$debug"
mkdir -p "$stage/$natives" "$debug"
while IFS= read -r file; do
  mkdir -p "$(dirname "$stage/$natives/$file")"
  if readelf -S -W "$output/$file" 2>/dev/null | grep -q ' \.debug_'; then
    mkdir -p "$(dirname "$debug/$file")"
    objcopy --only-keep-debug "$output/$file" "$debug/$file.debug"
    chmod 644 "$debug/$file.debug"
    objcopy --strip-debug --add-gnu-debuglink="$debug/$file.debug" "$output/$file" \
      "$stage/$natives/$file"
    chmod "$(stat -L -c '%a' "$output/$file")" "$stage/$natives/$file"
  else
    # Hard links where the file system allows: a real libcef.so is large.
    ln -L "$output/$file" "$stage/$natives/$file" 2>/dev/null ||
      cp -L "$output/$file" "$stage/$natives/$file"
  fi
done < "$work/files"
describe "$stage/$natives" > "$index.new"
{ sha256sum < "$index.new" | cut -c1-32; cat "$index.new"; } > "$index"
rm "$index.new"
cp "$index" "$stage/$natives/index"
(cd "$stage" && jar --extract --file "$classes")

rm -f "$artifact.new" "$debug_zip.new"
jar --create --file "$artifact.new" --main-class tiberwick.cef.demo.Demo -C "$stage" .
jar --create --no-manifest --file "$debug_zip.new" -C "$debug" .
mv "$artifact.new" "$artifact"
mv "$debug_zip.new" "$debug_zip"
rm -rf "$stage" "$debug"
echo "$stamp" > "$work/stamp"
