#!/usr/bin/env bash
# Demo step: the working morning's Outlook stretch (09:00-09:20) played
# through outlook-host with Mailsnap installed, in the tracker step's system
# root: three mails read in the reading pane, "Team lunch on Friday" opened
# in its own window, a reply "RE: Budget review" written and sent. Mailsnap
# writes the day's e-mail record file beside tlwatch's slot file, and
# granularize folds the two into the day's granules.
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

source "$TV_ROOT/scripts/demo-step.sh"
demo_step "3/8 Mailsnap: the morning's mails"
if [ ! -d "$TV_BUILD/demo/day-root" ]; then
  echo "no tracker day in $TV_BUILD/demo/day-root: the tracker step runs first" >&2
  exit 1
fi
demo_root "$TV_BUILD/demo/day-root"
demo_data_folder
demo_private_channels
# The mails are clicked a second into each of the scenario's Outlook
# minutes, once the tracker has seen the window they open.
export TALLYVANE_CLOCK="manual:$(date -u -d '2024-03-11 09:00:01' +%s)"
tools="$TV_BUILD/platform/win/tools"
reg() { "$tools/reg/reg" "$@"; }

install_dir=$(reg query 'HKLM\Software\hollowMeridian\Tallyvane' /v 'Install Directory' 2>/dev/null |
  sed -n 's/.*REG_SZ *//p' || true)
library="${install_dir}libMailsnap.so"
[ -n "$install_dir" ] && [ -f "$library" ] || library="$TV_BUILD/mailcapture/libMailsnap.so"
addin='HKCU\Software\Microsoft\Office\Outlook\Addins\Mailsnap.Connect'
if ! reg query "$addin" /v Library >/dev/null 2>&1; then
  # What the add-in's own registration writes.
  reg add "$addin" /v FriendlyName /d 'Tallyvane Email Logger' /f >/dev/null
  reg add "$addin" /v Description /d 'Tallyvane Email Activity Logger' /f >/dev/null
  reg add "$addin" /v LoadBehavior /t REG_DWORD /d 3 /f >/dev/null
  reg add "$addin" /v Library /d "$library" /f >/dev/null
fi

session="$TV_ROOT/tests/fixtures/mailcapture/mail-session.txt"
echo "playing $(basename "$session") through outlook-host with Mailsnap ..."
"$TV_BUILD/platform/host/outlook-host" --script "$session" >"$root/mailsnap-session.out"

records="$data/tracker_email$day.out"
echo "e-mail record file: $records, a line each time a mail was shown, opened or typed in (StartTime: seconds after midnight):"
sed 's/\r$//; s/^/  /' "$records"

(cd "$data" && "$TV_BUILD/granularize/granularize" -o "tracker_granules%d.out" "tracker_slots$day.out")
echo "active minutes per mail in the granules, with the sender and recipients they picked up:"
# A granule names its mails in its detail records (or in its primary record
# when one mail fills it); per granule and mail the longest record counts.
grep '<OutlookFrom>' "$data/tracker_granules$day.out" |
  awk 'function field(name) {
         return match($0, "<" name ">[^<]*</" name ">") ? substr($0, RSTART + length(name) + 2, RLENGTH - 2 * length(name) - 5) : ""
       }
       {
         subject = field("OutlookSubject")
         key = field("StartTime") SUBSEP subject
         if (field("Duration") + 0 > seconds[key]) { seconds[key] = field("Duration") + 0; owner[key] = subject }
         who[subject] = "from " (field("OutlookFrom") == "" ? "(me)" : field("OutlookFrom")) "; to " field("OutlookTo") \
           (field("OutlookCc") == "" ? "" : "; cc " field("OutlookCc"))
       }
       END {
         for (k in seconds) total[owner[k]] += seconds[k]
         for (s in total) printf "  %5.1f  %s  (%s)\n", total[s] / 60, s, who[s]
       }' | sort -k2
