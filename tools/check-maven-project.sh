#!/bin/sh
# Installs ondrel's Maven artifact into a fresh local repository with
# tools/install-maven.sh as the README gives it, offline and with no
# settings of its own, then builds and runs a Maven project that declares
# the dependency, both ways. Maven works offline: Debian's packaged plugins
# are its only repository.
#
#   check-maven-project.sh OUTPUT_DIR PROJECT_DIR
#
# ONDREL_JVM_ENV holds VAR=value words the JVMs get (a sanitizer's runtime).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
output=$1
project=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Maven's JVM and the project's keep their temporary files where every other
# program does.
export JAVA_TOOL_OPTIONS="-Djava.io.tmpdir=${TMPDIR:-/tmp}${JAVA_TOOL_OPTIONS:+ $JAVA_TOOL_OPTIONS}"
cat > "$work/settings.xml" <<SETTINGS
<settings>
  <localRepository>$work/repository</localRepository>
  <mirrors>
    <mirror>
      <id>debian</id>
      <mirrorOf>*</mirrorOf>
      <url>file:///usr/share/maven-repo</url>
    </mirror>
  </mirrors>
</settings>
SETTINGS
bash "$root/tools/install-maven.sh" --help > "$work/help" ||
  { echo "install-maven.sh --help failed" >&2; exit 1; }
grep -q 'install-maven.sh \[OUTPUT_DIR\]' "$work/help" ||
  { echo "install-maven.sh --help gives no usage" >&2; exit 1; }
# An empty local repository: the install plugin is not in it. Its output,
# no terminal, holds no colour codes.
bash "$root/tools/install-maven.sh" "$output" -o -Dmaven.repo.local="$work/repository" \
  > "$work/installed" 2>&1 || { cat "$work/installed" >&2; exit 1; }
if grep -q "$(printf '\033')" "$work/installed"; then
  echo "install-maven.sh wrote colour codes where no terminal reads them:" >&2
  cat -v "$work/installed" >&2
  exit 1
fi
version=$(sed -n 's|^  <version>\(.*\)</version>$|\1|p' "$output/pom.xml")
installed=$work/repository/tiberwick/ondrel/$version
for file in ondrel-$version.jar ondrel-$version.pom ondrel-$version-sources.jar \
            ondrel-$version-javadoc.jar; do
  [ -f "$installed/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done

cp -r "$project" "$work/app"
for way in out in; do
  (cd "$work/app" && env XDG_CACHE_HOME="$work/cache" ${ONDREL_JVM_ENV:-} \
    mvn -B -q -s "$work/settings.xml" -Dondrel.version="$version" -Dway=$way \
      compile exec:exec) > "$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
  grep -q "painted $way$" "$work/out" || { cat "$work/out" >&2; exit 1; }
  echo "ok: the Maven project, $way of process"
done
