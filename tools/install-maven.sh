#!/bin/sh
# Installs ondrel's Maven artifact from a build's output folder (by default
# build/out): ondrel-VERSION.jar with its natives, its -sources and -javadoc
# jars and pom.xml, into the local Maven repository. Arguments after the
# folder go to Maven, such as "-s settings.xml" or "-o".
#
#   tools/install-maven.sh [OUTPUT_DIR] [MAVEN_ARGUMENTS...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/out
case ${1:-} in
  ""|-*) ;;
  *) out=$1; shift ;;
esac
[ -f "$out/pom.xml" ] || { echo "no pom.xml in $out: build ondrel first" >&2; exit 1; }
version=$(sed -n 's|^  <version>\(.*\)</version>$|\1|p' "$out/pom.xml")
jar=$out/ondrel-$version.jar
for file in "$jar" "$out/ondrel-$version-sources.jar" "$out/ondrel-$version-javadoc.jar"; do
  [ -f "$file" ] || { echo "no $file: build ondrel first" >&2; exit 1; }
done
exec mvn -B -q "$@" org.apache.maven.plugins:maven-install-plugin:3.1.0:install-file \
  -Dfile="$jar" -DpomFile="$out/pom.xml" \
  -Dsources="$out/ondrel-$version-sources.jar" -Djavadoc="$out/ondrel-$version-javadoc.jar"
