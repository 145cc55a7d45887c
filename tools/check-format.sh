#!/bin/sh
# Checks every C++ file of the project against .clang-format; lists the
# files that differ. The stand-in's copies of CEF's headers keep CEF's own
# layout and are left out.
#
#   check-format.sh REPOSITORY
set -eu
root=$1
cd "$root"
files=$(find ondrel.* testing bench cef-standin/src cef-standin/probe subprocess \
  \( -name '*.h' -o -name '*.cpp' -o -name '*.cc' \) -type f | sort)
bad=""
for file in $files; do
  if ! clang-format --dry-run --Werror "$file" > /dev/null 2>&1; then
    bad="$bad $file"
  fi
done
if [ -n "$bad" ]; then
  echo "not formatted as .clang-format says (clang-format -i fixes):$bad"
  exit 1
fi
echo "$(echo "$files" | wc -l) files formatted"
