#!/bin/sh
# Checks every C++ file of the project against .clang-format, and every
# source file for control characters (a stray NUL makes git take a file
# for binary and hide its changes); lists the files that fail. The
# stand-in's copies of CEF's headers keep CEF's own layout and are left out
# of the first check.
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
controls=$(find ondrel.* testing bench cef-standin subprocess tools docs .ci \
  \( -name '*.h' -o -name '*.cpp' -o -name '*.cc' -o -name '*.java' -o -name '*.sh' \
  -o -name '*.md' -o -name '*.txt' -o -name run \) -type f \
  -exec grep -laP '[\x00-\x08\x0b\x0c\x0e-\x1f]' {} + || true)
if [ -n "$controls" ]; then
  echo "control characters in:" $controls
  exit 1
fi
echo "$(echo "$files" | wc -l) files formatted"
