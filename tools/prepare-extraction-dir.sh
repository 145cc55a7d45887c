#!/bin/sh
# Prepares an extraction directory for ondrel, from the folder this script
# sits in (the build's output folder, next to ondrel-subprocess):
#
#   prepare-extraction-dir.sh DIR
#
# DIR gets helper.sh, which starts this folder's ondrel-subprocess for every
# CEF child process, and resources/ with locales/ inside it, holding a real
# CEF distribution's resource and locale packs where this folder has them.
# CEF writes debug.log into DIR.
set -eu
if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
bin=$(cd "$(dirname "$0")" && pwd)
dir=$1
case $bin in
  *"'"*) echo "$0: the folder $bin must not contain a single quote" >&2; exit 2 ;;
esac

mkdir -p "$dir/resources/locales"
cat > "$dir/helper.sh" <<HELPER
#!/bin/sh
exec '$bin/ondrel-subprocess' "\$@"
HELPER
chmod 755 "$dir/helper.sh"

for file in "$bin"/*.pak "$bin"/*.dat "$bin"/*.bin; do
  [ -e "$file" ] && ln -sf "$file" "$dir/resources/"
done
if [ -d "$bin/locales" ]; then
  for file in "$bin"/locales/*; do
    [ -e "$file" ] && ln -sf "$file" "$dir/resources/locales/"
  done
fi
exit 0
