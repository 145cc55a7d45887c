#!/bin/sh
# ondrel_left_files: a run that leaves something in its temporary folder, or
# an entry of one of its processes in /tmp, fails, names it and removes it; a
# run that leaves nothing keeps its command's status, as does one that failed.
set -u
tool=$1
work=$(mktemp -d)
sleeper=
other=/tmp/ondrel-left-files-test-$$-other
trap '[ -n "$sleeper" ] && kill "$sleeper" 2> /dev/null; rm -rf "$work" "$other"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

"$tool" true || fail "a run that leaves nothing failed"
"$tool" sh -c 'exit 3'
[ $? -eq 3 ] || fail "the command's status was not kept"
# A folder of its own, empty, in place of the one it was given.
TMPDIR=$work "$tool" sh -c "echo \"\$TMPDIR\" > '$work/given'; [ -z \"\$(ls -A \"\$TMPDIR\")\" ]" ||
  fail "the command's TMPDIR was not empty"
given=$(cat "$work/given")
case $given in
  "$work"/ondrel-run-*) ;;
  *) fail "TMPDIR was $given" ;;
esac
[ -e "$given" ] && fail "its folder stayed: $given"

# What is left there is named and goes, whether the command failed or not.
for status in 0 4; do
  "$tool" sh -c "echo \"\$TMPDIR\" > '$work/given'; mkdir \"\$TMPDIR/folder\";
    touch \"\$TMPDIR/folder/a\" \"\$TMPDIR/file\"; exit $status" 2> "$work/errors"
  got=$?
  given=$(cat "$work/given")
  [ $got -eq $((status == 0 ? 1 : status)) ] || fail "a run that left files exited with $got"
  grep -qx "  left behind: $given/folder/ (1 entries inside)" "$work/errors" &&
    grep -qx "  left behind: $given/file" "$work/errors" || fail "not named: $(cat "$work/errors")"
  [ -e "$given" ] && fail "not removed: $given"
done

# In /tmp, where a program may ignore TMPDIR, an entry named by the pid of a
# process of the run is the run's; one named by another process's is not.
"$tool" sh -c "sleep 300 & echo \$! > '$work/pid'; mkdir \"/tmp/ondrel-left-files-test-\$!-x\";
  mkdir '$other'" 2> "$work/errors"
got=$?
sleeper=$(cat "$work/pid")
[ $got -eq 1 ] || fail "a run that left an entry in /tmp exited with $got"
grep -qx "  left behind: /tmp/ondrel-left-files-test-$sleeper-x/ (0 entries inside)" \
  "$work/errors" || fail "not named: $(cat "$work/errors")"
[ -e "/tmp/ondrel-left-files-test-$sleeper-x" ] && fail "not removed from /tmp"
grep -q -- "left behind: .*-other" "$work/errors" && fail "another process's entry was named: $(cat "$work/errors")"
[ -d "$other" ] || fail "another process's entry was removed"
echo "every case held"
