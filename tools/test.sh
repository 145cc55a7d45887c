#!/usr/bin/env bash
# The test command: installs what is missing, builds, runs every test.
# Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ONDREL_BUILD_DIR:-$root/build}

"$root/tools/install-deps.sh"
# docs/cef.md names every CEF name the deliverables use: seconds, before the long parts.
"$root/tools/check-cef-ledger.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
# Each part runs under a reaper of everything it starts: a process it leaves
# running (a Chromium whose parent was killed, say) is named, ended, and
# fails the run. Around it, a check of the temporary folders: the part gets
# a TMPDIR of its own, and what it leaves there, or in /tmp and /dev/shm
# where a program ignores TMPDIR, is named, removed, and fails the run.
left_behind="$build/tests/ondrel_left_behind"
left_files="$build/tests/ondrel_left_files"
part() { "$left_files" "$left_behind" "$@"; }
part ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

# The README's build against a CEF distribution: the stand-in laid out as one.
part "$root/tools/check-cef-distribution.sh" "$build/out"

# Each fuzzer for a short regression run from the seed corpus.
part cmake -S "$root/ondrel.native-standalone/src/test/fuzz" -B "$build/fuzz" \
  -DCMAKE_CXX_COMPILER=clang++
part cmake --build "$build/fuzz" -j"$(nproc)"
part ctest --test-dir "$build/fuzz" --output-on-failure

# Everything again under AddressSanitizer and UndefinedBehaviorSanitizer.
part cmake -S "$root" -B "$build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DONDREL_SANITIZE=address
part cmake --build "$build/asan" -j"$(nproc)"
part ctest --test-dir "$build/asan" --output-on-failure -j"$(nproc)"
