#!/bin/sh
# ondrel_left_behind: a run that leaves a process running fails, names it
# and ends it; a run that leaves nothing keeps its command's status.
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

"$tool" true || fail "a run that leaves nothing failed"
"$tool" sh -c 'exit 3'
[ $? -eq 3 ] || fail "the command's status was not kept"
# One that ends by itself within the grace is not left behind.
"$tool" --grace 60 sh -c '(sleep 1) & exit 0' || fail "a process that ended in time counted"

# Orphaned, as Chromium is when what started it is killed; the command
# ends once it knows the orphan's pid.
mkfifo "$work/told"
"$tool" --grace 1 sh -c "sh -c 'echo \$\$ > \"$work/told\"; exec sleep 300' &
  read pid < \"$work/told\"; echo \$pid > \"$work/pid\"" 2> "$work/errors"
status=$?
pid=$(cat "$work/pid")
if kill -0 "$pid" 2> /dev/null; then
  kill "$pid"
  fail "left running: $pid"
fi
[ $status -eq 1 ] || fail "a run that left a process exited with $status"
grep -q "left behind: pid $pid: " "$work/errors" || fail "not named: $(cat "$work/errors")"

# A command that failed keeps its own status.
"$tool" --grace 0 sh -c 'sleep 300 & exit 4' 2> /dev/null
[ $? -eq 4 ] || fail "a failed command's status was not kept"
echo "every case held"
