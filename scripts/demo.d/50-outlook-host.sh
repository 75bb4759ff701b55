#!/usr/bin/env bash
# Demo step: the mail-and-calendar stand-in plays a session on a fresh
# system root, then a second session finds what the first one stored. The
# hub's part of the step follows in 60-hub.sh.
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

source "$TV_ROOT/scripts/demo-step.sh"
demo_step "4/8 outlook-host and the hub: the mail program's stand-in, then the add-in"
demo_folder host
host="$TV_BUILD/platform/host/outlook-host"

session="$TV_ROOT/scripts/demo.d/outlook-host-session.txt"
echo "session 1, three appointments and a mail stored before start, the calendar looked at, a mail delivered: $session"
"$host" --script "$session" >"$root/session1.txt"
cat "$root/session1.txt"

printf 'dump Calendar\ndump Inbox\n' >"$root/again.txt"
"$host" --script "$root/again.txt" >"$root/session2.txt"
# The two dumps close session 1: the same profile, started again, must
# show them unchanged.
if ! diff <(sed -n '/^subject /,$p' "$root/session1.txt") "$root/session2.txt" >/dev/null; then
  cat "$root/session2.txt"
  echo "session 2 found another store than session 1 left" >&2
  exit 1
fi
echo "session 2, the same profile started again: both dumps as session 1 left them in $root/profiles/Default/store.sqlite"
