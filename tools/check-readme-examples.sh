#!/bin/sh
# Compiles every Java example of the README against ondrel's jar with natives
# alone and runs it exactly as printed, with a fresh user cache, from a folder
# that has that jar and nothing else of the build:
#
#   check-readme-examples.sh README.md JAR TEST_JAR JAVAFX_DIR
#
# A console example must end with exit code 0; one that says "Add
# .inProcess()" runs again with it added to its runtime's builder. A window example
# runs in a virtual display; ReadmeWindowRunner closes its window as a user
# would, and the program must then end by itself with exit code 0. Nothing
# may throw, and an example leaves nothing in its temporary folder. Its home
# (HOME and user.home, where one keeps its profile) is a fresh private one,
# removed after it. ONDREL_JVM_ENV holds VAR=value words only the JVMs get (a
# sanitizer's runtime).
set -eu
readme=$1
artifact=$2
test_jar=$3
javafx=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/classes" "$work/run"
cp "$artifact" "$work/run/"

awk -v dir="$work/src" '
  /^```java$/ { inside = 1; text = ""; next }
  /^```$/ && inside {
    inside = 0
    if (match(text, /public class [A-Za-z0-9_]+/)) {
      name = substr(text, RSTART + 13, RLENGTH - 13)
      printf "%s", text > (dir "/" name ".java")
      close(dir "/" name ".java")
    }
    next
  }
  inside { text = text $0 "\n" }
' "$readme"

classes="$work/run/$(basename "$artifact"):$javafx/*"
# The examples' temporary files (their folders, a profile) stay in $work,
# and runs beside this one (another build's) never share them.
mkdir -p "$work/tmp" "$work/home"
jvm="env XDG_CACHE_HOME=$work/cache TMPDIR=$work/tmp HOME=$work/home ${ONDREL_JVM_ENV:-} java -Djava.io.tmpdir=$work/tmp -Duser.home=$work/home"  # Split into words on purpose.
examples=$(ls "$work/src")
[ -n "$examples" ] || { echo "no Java examples in $readme" >&2; exit 1; }
javac -Xlint:all -Werror -cp "$classes" -d "$work/classes" "$work/src"/*.java

failed=0
run() {  # name, command...
  name=$1
  shift
  status=0
  (cd "$work/run" && timeout 120 "$@" > "$work/out" 2> "$work/err") || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED: $name (exit code $status)" >&2
    cat "$work/out" "$work/err" >&2
    failed=1
  elif grep -q "Exception" "$work/err"; then
    echo "FAILED: $name threw" >&2
    cat "$work/err" >&2
    failed=1
  elif [ -n "$(ls -A "$work/tmp")" ]; then
    echo "FAILED: $name left in its temporary folder:" $(ls -A "$work/tmp") >&2
    failed=1
  else
    echo "ok: $name"
  fi
  rm -rf "$work/tmp"/* "$work/tmp"/.[!.]* "$work/tmp"/..?*
}

for file in $examples; do
  name=${file%.java}
  # A profile an example keeps in its home lasts from its run out of process
  # to the one in process, and no further.
  rm -rf "$work/home" && mkdir "$work/home"
  if grep -q -E "JFrame|Stage" "$work/src/$file"; then
    run "$name" xvfb-run -a -s "-screen 0 1280x1024x24" env DBUS_SESSION_BUS_ADDRESS=disabled: \
      $jvm -cp "$classes:$test_jar:$work/classes" tiberwick.cef.ReadmeWindowRunner "$name"
  else
    run "$name" $jvm -cp "$classes:$work/classes" "$name"
    if grep -q "Add .inProcess()" "$work/src/$file"; then
      mkdir -p "$work/in/src" "$work/in/classes"
      sed 's/CefRuntime\.builder()/CefRuntime.builder().inProcess()/' \
        "$work/src/$file" > "$work/in/src/$file"
      if ! grep -q "builder().inProcess()" "$work/in/src/$file"; then
        echo "FAILED: $name says it runs in process but builds no runtime" >&2
        failed=1
      fi
      javac -cp "$classes" -d "$work/in/classes" "$work/in/src/$file"
      run "$name (in process)" $jvm -cp "$classes:$work/in/classes" "$name"
    fi
  fi
done
exit $failed
