#!/bin/sh
# Checks the host against its protocol document, both ways: every command
# it registers, request it sends and event it writes (each a string literal
# of its sources) is documented in double quotes, and every quoted name the
# document's tables give is in the sources.
#
#   check-protocol-doc.sh HOST_SOURCES docs/protocol.md
set -eu
sources=$1
doc=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Names the host uses: the lifecycle and browser commands it registers, the
# per-browser prefixes of its tables, requests and events.
grep -rhoE '"(cef[a-z]+|browser(create|close)|browser_[A-Za-z-]+_|cookies-[a-z]+)"' \
  --include='*.cpp' "$sources" | sort -u > "$work/host"
# "exit" ends the reading loop in the channel itself.
echo '"exit"' >> "$work/host"
sort -u -o "$work/host" "$work/host"

# Names the document's tables give.
grep -E '^\|' "$doc" | grep -oE '"(cef[a-z]+|browser(create|close)|browser_[A-Za-z-]+_|cookies-[a-z]+|exit)"' |
  sort -u > "$work/doc"

missing=$(comm -23 "$work/host" "$work/doc")
extra=$(comm -13 "$work/host" "$work/doc")
status=0
if [ -n "$missing" ]; then
  echo "used by the host, not documented in $doc:" $missing
  status=1
fi
if [ -n "$extra" ]; then
  echo "documented in $doc, not used by the host:" $extra
  status=1
fi
[ $status -eq 0 ] && echo "$(wc -l < "$work/host") names documented, and no more"
exit $status
