#!/usr/bin/env bash
# Runs the benchmarks and writes their tables to BENCHMARKS.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ONDREL_BUILD_DIR:-$root/build}

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j"$(nproc)" > /dev/null
# Each benchmark, its own diagnostics dropped, under a reaper that names and
# ends what it leaves running (and then fails the run).
run() {
  "$build/tests/ondrel_left_behind" sh -c 'exec "$@" 2> /dev/null' run "$@"
}
# Written beside, and put in place only once every benchmark has run: a
# failing one leaves the last whole tables as they were.
tables=$(mktemp "$root/BENCHMARKS.md.XXXXXX")
trap 'rm -f "$tables"' EXIT
{
  echo "# Benchmarks"
  echo
  echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores by \`bash tools/bench.sh\`."
  echo
  run "$build/bench/host_bench" "$@"
  # The core natives hand every frame in a new buffer: a bound on direct
  # memory lets the JVM reuse the freed ones; without it every frame's
  # buffer is fresh memory from the kernel, which costs about four times as
  # much.
  run java -XX:MaxDirectMemorySize=256m -cp "$build/out/ondrel.jar:$build/bench/ondrel_jni_bench.jar" \
    tiberwick.cef.bench.JniFrameBench "$build/out"
  # The library's browsers reuse one buffer each: no bound needed.
  run java -cp "$build/out/ondrel.jar:$build/bench/ondrel_jni_bench.jar" \
    tiberwick.cef.bench.JniFrameBench "$build/out" reused
  # The views need a display: a virtual one, of the views' size at least.
  run xvfb-run -a -s "-screen 0 1920x1200x24" java \
    -cp "$build/out/ondrel.jar:$build/bench/ondrel_view_bench.jar:/usr/share/openjfx/lib/*" \
    tiberwick.cef.bench.ViewBench "$build/out"
  run java -cp "$build/out/ondrel.jar:$build/bench/ondrel_start_bench.jar" \
    tiberwick.cef.bench.StartBench "$build/out" "$build/out/ondrel-$(sed -n \
      's|^  <version>\(.*\)</version>$|\1|p' "$build/out/pom.xml").jar" \
    "$build/bench/ondrel_start_bench.jar"
  run java -cp "$build/out/ondrel.jar:$build/bench/ondrel_bridge_bench.jar" \
    tiberwick.cef.bench.BridgeBench "$build/out"
  run java -cp "$build/out/ondrel.jar:$build/bench/ondrel_download_bench.jar" \
    tiberwick.cef.bench.DownloadBench "$build/out"
  cat "$root/bench/findings.md"
} | tee "$tables"
chmod 644 "$tables"
mv "$tables" "$root/BENCHMARKS.md"
