#!/usr/bin/env bash
# Demo step: the day the tracker recorded goes into the work log. Outlook
# starts at 18:00 on 11 March 2024 with the add-in installed; entering the
# work log imports the day's granules into activity items. A second
# session imports nothing twice.
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

source "$TV_ROOT/scripts/demo-day.sh"
demo_step "5/8 The work log: the day imported, and nothing twice"
demo_day_root worklog
demo_day_granules "$TV_ROOT/tests/fixtures/worklog/tracker_granules$day.out"

"$TV_BUILD/platform/setup/tallyvane-setup" install >/dev/null
session="$TV_ROOT/scripts/demo.d/65-worklog-session.txt"
host="$TV_BUILD/platform/host/outlook-host"
echo "session 1: $session"
"$host" --script "$session" >"$root/session1.txt"

store="$root/profiles/Default/store.sqlite"
echo "granule file:     $granules ($(($(wc -l <"$granules") - 1)) lines)"
echo "bookkeeping file: $data/TallyvaneHistory.out: $(cat "$data/TallyvaneHistory.out")"
echo "store:            $store"
echo "activity items, each spanning its granules from start to end (idle seconds within included):"
sqlite3 -separator $'\t' "$store" "
  SELECT i.subject,
         printf('%02d:%02d', i.start_min % 1440 / 60, i.start_min % 60),
         printf('%02d:%02d', i.end_min % 1440 / 60, i.end_min % 60),
         (SELECT text_value FROM user_properties p WHERE p.item_id = i.id AND p.name = 'Project'),
         i.end_min - i.start_min
  FROM items i WHERE i.message_class = 'IPM.Appointment.TLActivity1' ORDER BY i.start_min" |
  awk -F'\t' '{ subject = length($1) > 60 ? substr($1, 1, 57) "..." : $1
                printf "  %-60s %s-%s  %-12s\n", subject, $2, $3, $4; minutes += $5; n++ }
              END { printf "  %d items spanning %d:%02d hours (step 2 counted the active minutes only)\n",
                           n, minutes / 60, minutes % 60 }'

before=$(sqlite3 "$store" "SELECT count(*) FROM items WHERE message_class = 'IPM.Appointment.TLActivity1'")
"$host" --script "$session" >"$root/session2.txt"
after=$(sqlite3 "$store" "SELECT count(*) FROM items WHERE message_class = 'IPM.Appointment.TLActivity1'")
echo "session 2, the work log entered again: activity items before $before, after $after (nothing imported twice)"
[ "$before" = "$after" ]
