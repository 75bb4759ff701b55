#!/usr/bin/env bash
# Demo step: the day the tracker recorded goes into the work log. Outlook
# starts at 18:00 on 11 March 2024 with the add-in installed; entering the
# work log imports the day's granules into activity items. A second
# session imports nothing twice.
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

day=20240311
root=$(mktemp -d "${TMPDIR:-/tmp}/tallyvane-worklog-demo.XXXXXX")
export TALLYVANE_SYSROOT="$root" TMP="$root/tmp" TZ=UTC
export TALLYVANE_CLOCK="manual:$(date -u -d '2024-03-11 18:00' +%s)"
data="$TMP/Tallyvane"
mkdir -p "$data"
chmod 700 "$data"

# The granule file of the day the tracker and Mailsnap recorded (their
# system root stays in the build), else the day the tests use.
granules="$data/tracker_granules$day.out"
day_root="$TV_BUILD/demo/day-root"
if [ -f "$day_root/tmp/Tallyvane/tracker_granules$day.out" ]; then
  cp "$day_root/tmp/Tallyvane/tracker_granules$day.out" "$granules"
  echo "granules of the tracker's day: $day_root"
else
  cp "$TV_ROOT/tests/fixtures/worklog/tracker_granules$day.out" "$granules"
  echo "(no tracker day recorded: the fixture day is imported)"
fi

"$TV_BUILD/platform/setup/tallyvane-setup" install >/dev/null
session="$TV_ROOT/scripts/demo.d/65-worklog-session.txt"
host="$TV_BUILD/platform/host/outlook-host"
echo "session 1: $session"
"$host" --script "$session" >"$root/session1.txt"

store="$root/profiles/Default/store.sqlite"
echo "granule file:     $granules ($(($(wc -l <"$granules") - 1)) lines)"
echo "bookkeeping file: $data/TallyvaneHistory.out: $(cat "$data/TallyvaneHistory.out")"
echo "store:            $store"
echo "debug log:        $data/WorkLogTrace1.out"
echo "activity items:"
sqlite3 -separator $'\t' "$store" "
  SELECT i.subject,
         printf('%02d:%02d', i.start_min % 1440 / 60, i.start_min % 60),
         printf('%02d:%02d', i.end_min % 1440 / 60, i.end_min % 60),
         (SELECT text_value FROM user_properties p WHERE p.item_id = i.id AND p.name = 'Project'),
         i.end_min - i.start_min
  FROM items i WHERE i.message_class = 'IPM.Appointment.TLActivity1' ORDER BY i.start_min" |
  awk -F'\t' '{ printf "  %-60.60s %s-%s  %-12s\n", $1, $2, $3, $4; minutes += $5; n++ }
              END { printf "  %d items, %d:%02d hours\n", n, minutes / 60, minutes % 60 }'

before=$(sqlite3 "$store" "SELECT count(*) FROM items WHERE message_class = 'IPM.Appointment.TLActivity1'")
echo "session 2: the work log entered again"
"$host" --script "$session" >"$root/session2.txt"
after=$(sqlite3 "$store" "SELECT count(*) FROM items WHERE message_class = 'IPM.Appointment.TLActivity1'")
echo "activity items before: $before, after: $after (nothing imported twice)"
[ "$before" = "$after" ]
