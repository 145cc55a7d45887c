#!/bin/sh
# Installs ondrel's Maven artifact from a build's output folder (by default
# build/out): ondrel-VERSION.jar with its natives, its -sources and -javadoc
# jars and pom.xml, into the local Maven repository. Arguments after the
# folder go to Maven, such as "-s settings.xml" or "-o". When Maven cannot
# find maven-install-plugin 3.1.0 (a local repository without it, offline),
# it is taken from Debian's /usr/share/maven-repo where that has it
# (libmaven-install-plugin-java), as a mirror given in global settings.
#
#   tools/install-maven.sh [OUTPUT_DIR] [MAVEN_ARGUMENTS...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/out
case ${1:-} in
  -h|--help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
  ""|-*) ;;
  *) out=$1; shift ;;
esac
[ -f "$out/pom.xml" ] || { echo "no pom.xml in $out: build ondrel first" >&2; exit 1; }
version=$(sed -n 's|^  <version>\(.*\)</version>$|\1|p' "$out/pom.xml")
jar=$out/ondrel-$version.jar
for file in "$jar" "$out/ondrel-$version-sources.jar" "$out/ondrel-$version-javadoc.jar"; do
  [ -f "$file" ] || { echo "no $file: build ondrel first" >&2; exit 1; }
done
set -- -B -q "$@" org.apache.maven.plugins:maven-install-plugin:3.1.0:install-file \
  -Dfile="$jar" -DpomFile="$out/pom.xml" \
  -Dsources="$out/ondrel-$version-sources.jar" -Djavadoc="$out/ondrel-$version-javadoc.jar"
debian=/usr/share/maven-repo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Maven's log, on the terminal as Maven wrote it, elsewhere without the
# colour codes Maven 3.8 writes even in batch mode (-B, style.color=never).
esc=$(printf '\033')
show() {
  if [ -t 1 ]; then cat "$1"; else sed "s/$esc\[[0-9;]*m//g" "$1"; fi
}
if mvn "$@" > "$work/log" 2>&1; then
  show "$work/log"
  exit 0
fi
if ! grep -q 'Plugin org.apache.maven.plugins:maven-install-plugin:3.1.0 or one of its dependencies could not be resolved' "$work/log" ||
   [ ! -f "$debian/org/apache/maven/plugins/maven-install-plugin/3.1.0/maven-install-plugin-3.1.0.jar" ]; then
  show "$work/log" >&2
  exit 1
fi
echo "install-maven.sh: Maven has no maven-install-plugin 3.1.0; taking it from $debian" >&2
cat > "$work/settings.xml" <<SETTINGS
<settings>
  <mirrors>
    <mirror>
      <id>debian</id>
      <mirrorOf>*</mirrorOf>
      <url>file://$debian</url>
    </mirror>
  </mirrors>
</settings>
SETTINGS
# A file: repository is no network: offline (-o) may read it.
status=0
mvn -gs "$work/settings.xml" -Daether.offline.protocols=file "$@" > "$work/log" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then show "$work/log"; else show "$work/log" >&2; fi
exit "$status"
