#!/usr/bin/env bash
# Builds ondrel against the stand-in laid out as a CEF binary distribution,
# with the README's own commands exactly as printed, in a copy of the
# sources, and runs the demo through what that build made, both ways:
#
#   check-cef-distribution.sh OUTPUT_DIR
#
# OUTPUT_DIR is a stand-in build's output folder (for its libcef.so).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# JVMs keep their temporary files where every other program does.
java=(java "-Djava.io.tmpdir=${TMPDIR:-/tmp}")

dist="$work/cef_binary_standin_linux64"
"$root/tools/standin-as-distribution.sh" "$out" "$dist"

# The sources without any build, as a fresh clone has them.
mkdir "$work/src"
tar -C "$root" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . |
  tar -C "$work/src" -xf -

# The README's commands: the indented lines of its CEF_ROOT block.
commands=$(awk '
  /^## Building against a real CEF distribution/ { section = 1; next }
  /^## / { section = 0 }
  section && /^    cmake / { found = 1; print substr($0, 5); next }
  found && !/^    / { exit }
' "$root/README.md")
[ -n "$commands" ] || fail "no cmake commands in the README's CEF distribution section"
grep -q -- "-DCEF_ROOT=/path/to/cef_binary_..._linux64" <<< "$commands" ||
  fail "the README's command does not name /path/to/cef_binary_..._linux64"
commands=${commands//\/path\/to\/cef_binary_..._linux64/$dist}
echo "$commands"
(cd "$work/src" && bash -euo pipefail -c "$commands") > "$work/build.log" 2>&1 ||
  { tail -50 "$work/build.log" >&2; fail "the README's commands did not build"; }

built="$work/src/build/out"
for file in libondrel.native-shared.so ondrel.native-standalone libondrel.native-jni.so \
            ondrel-subprocess ondrel.jar prepare-extraction-dir.sh \
            libcef.so resources.pak locales/en-US.pak; do
  [ -e "$built/$file" ] || fail "$file was not built or copied"
done
cmp -s "$built/libcef.so" "$dist/Release/libcef.so" || fail "libcef.so is not the distribution's"
# Nothing of the stand-in's own sources went into this build.
if grep -rl "cef-standin" "$work/src/build" --include=flags.make --include=link.txt -q; then
  fail "the build used the stand-in's sources"
fi
# The wrapper stays inside each deliverable.
# Its own functions (strong definitions), not templates other code shares.
wrapper_symbols=$(nm -g --defined-only "$work/src/build/libcef_dll_wrapper.a" |
  awk 'NF == 3 && $2 == "T" { print $3 }' | sort -u)
[ -n "$wrapper_symbols" ] || fail "libcef_dll_wrapper.a defines no symbols"
exported=$(nm -D --defined-only "$built/libondrel.native-shared.so" | awk '{ print $3 }' | sort -u)
leaked=$(comm -12 <(echo "$wrapper_symbols") <(echo "$exported"))
[ -z "$leaked" ] || fail "libondrel.native-shared.so exports wrapper symbols: $leaked"

# The simulated-page demo through those binaries, both ways.
cat > "$work/PixelAt.java" <<'JAVA'
public class PixelAt {
    public static void main(String[] args) throws Exception {
        var image = javax.imageio.ImageIO.read(new java.io.File(args[0]));
        System.out.printf("%06x%n", image.getRGB(image.getWidth() / 2, image.getHeight() / 2)
                & 0xFFFFFF);
    }
}
JAVA
for mode in standalone jni; do
  png="$work/demo-$mode.png"
  (cd "$work" && timeout 120 "${java[@]}" -cp "$built/ondrel.jar" tiberwick.cef.demo.Demo \
      --native "$built" standin:color/336699 --size 64x48 --mode "$mode" --out "$png") ||
    fail "the demo failed ($mode)"
  pixel=$("${java[@]}" "$work/PixelAt.java" "$png")
  [ "$pixel" = 336699 ] || fail "the demo's page ($mode) shows $pixel, not 336699"
done

# The jar with natives carries the distribution's files, and runs from a
# copy of it alone with a fresh cache, both ways.
jar=$(ls "$built"/ondrel-*.jar | grep -v -e '-sources\.jar$' -e '-javadoc\.jar$')
for file in libcef.so resources.pak locales/en-US.pak ondrel.native-standalone; do
  jar tf "$jar" | grep -qx "tiberwick/cef/natives/$file" || fail "the jar lacks $file"
done
mkdir "$work/alone"
cp "$jar" "$work/alone/"
for mode in standalone jni; do
  png="$work/alone/demo-$mode.png"
  (cd "$work/alone" && XDG_CACHE_HOME="$work/alone/cache" timeout 120 \
      "${java[@]}" -jar "$(basename "$jar")" standin:color/336699 --size 64x48 --mode "$mode" \
      --out "$png") || fail "the demo failed from the jar alone ($mode)"
  pixel=$("${java[@]}" "$work/PixelAt.java" "$png")
  [ "$pixel" = 336699 ] || fail "the demo from the jar ($mode) shows $pixel, not 336699"
done
for file in resources.pak locales/en-US.pak; do
  [ -f "$(echo "$work"/alone/cache/ondrel/*/"$file")" ] || fail "the extracted natives lack $file"
done

# The tests that need no stand-in.
ctest --test-dir "$work/src/build" --output-on-failure ||
  fail "the tests of the distribution build failed"
echo "CEF distribution build ok"
