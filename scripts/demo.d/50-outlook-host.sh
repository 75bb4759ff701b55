#!/usr/bin/env bash
# Demo step: the mail-and-calendar stand-in plays a session on a fresh
# system root, then a second session finds what the first one stored.
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

root=$(mktemp -d "${TMPDIR:-/tmp}/tallyvane-host-demo.XXXXXX")
mkdir -p "$root/tmp"
export TALLYVANE_SYSROOT="$root" TMP="$root/tmp" TALLYVANE_CLOCK="manual:$(date -d '2009-01-05 17:00' +%s)"
host="$TV_BUILD/platform/host/outlook-host"

echo "session 1: $TV_ROOT/scripts/demo.d/outlook-host-session.txt"
"$host" --script "$TV_ROOT/scripts/demo.d/outlook-host-session.txt"
echo "session 2: the same profile, started again"
printf 'dump Calendar\ndump Inbox\n' >"$root/again.txt"
"$host" --script "$root/again.txt"
echo "store: $root/profiles/Default/store.sqlite"
