#!/bin/sh
# Builds ondrel-VERSION.jar: the library's classes with the output folder's
# natives as resources, which the runtime extracts on first use.
#
#   make-natives-jar.sh OUTPUT_DIR CLASSES_JAR VERSION WORK_DIR [CEF_FOLDER...]
#
# The natives are the deliverables and libcef.so of OUTPUT_DIR, and every
# file that the build copied there from the CEF_FOLDERs (a distribution's
# Release/ and Resources/), under tiberwick/cef/natives/, listed in its
# "index": first the content's name (the start of the SHA-256 of the lines
# that follow), by which the runtime extracts each content once per cache
# folder; then one line per file, "MODE SIZE SHA256 PATH".
set -eu
output=$1
classes=$2
version=$3
work=$4
shift 4
artifact="$output/ondrel-$version.jar"
natives=tiberwick/cef/natives

mkdir -p "$work"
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
(
  cd "$output"
  while IFS= read -r file; do
    [ -f "$file" ] || { echo "make-natives-jar.sh: $output/$file is missing" >&2; exit 1; }
    echo "$(stat -L -c '%a %s' "$file") $(sha256sum < "$file" | cut -d' ' -f1) $file"
  done < "$work/files"
) > "$index.new"
# Nothing changed since the last jar: keep it.
stamp="$(sha256sum < "$index.new" | cut -d' ' -f1) $(sha256sum < "$classes" | cut -d' ' -f1)"
if [ -f "$artifact" ] && [ "$(cat "$work/stamp" 2>/dev/null)" = "$stamp" ]; then
  rm -f "$index.new"
  exit 0
fi
{ sha256sum < "$index.new" | cut -c1-32; cat "$index.new"; } > "$index"
rm "$index.new"

stage="$work/stage"
rm -rf "$stage"
mkdir -p "$stage/$natives"
(cd "$stage" && jar --extract --file "$classes")
cp "$index" "$stage/$natives/index"
while IFS=' ' read -r mode size sum file; do
  mkdir -p "$(dirname "$stage/$natives/$file")"
  # Hard links where the file system allows: a real libcef.so is large.
  ln -L "$output/$file" "$stage/$natives/$file" 2>/dev/null || cp -L "$output/$file" "$stage/$natives/$file"
done <<FILES
$(tail -n +2 "$index")
FILES
rm -f "$artifact.new"
jar --create --file "$artifact.new" --main-class tiberwick.cef.demo.Demo -C "$stage" .
mv "$artifact.new" "$artifact"
rm -rf "$stage"
echo "$stamp" > "$work/stamp"
