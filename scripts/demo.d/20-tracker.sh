#!/usr/bin/env bash
# Demo step: a working morning on the simulated desktop, played through
# tlwatch in a fresh demo system root. tlwatch writes the day's slot file and
# its granularizer thread the granule file, as they would on the desktop.
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

source "$TV_ROOT/scripts/demo-step.sh"
demo_step "2/8 tlwatch: a working morning on the simulated desktop"
# The day's system root stays for the steps that continue the day.
demo_folder day-root
demo_data_folder
demo_private_channels
# The scenario moves a clock file, and tlwatch reads the time there.
unset TALLYVANE_CLOCK

scenario="$TV_ROOT/resources/scenarios/working-morning.scn"
tools="$TV_BUILD/platform/win/tools"

reg() { "$tools/reg/reg" "$@"; }
if "$TV_BUILD/platform/setup/tallyvane-setup" install >/dev/null 2>&1; then
  tlwatch="$(reg query 'HKLM\Software\hollowMeridian\Tallyvane' /v 'Install Directory' |
    sed -n 's/.*REG_SZ *//p')tlwatch"
else
  echo "(the installer failed: tlwatch runs from the build, with the installation values set by reg)"
  reg add 'HKLM\Software\hollowMeridian\Tallyvane' /v 'Tallyvane Mode' /d true /f >/dev/null
  tlwatch="$TV_BUILD/tracker/tlwatch"
fi
reg add 'HKCU\Software\hollowMeridian\Tallyvane' /v 'Project List' /d 'Apollo|Gemini|Internal' /f >/dev/null
reg add 'HKLM\Software\Microsoft\Office\11.0\Outlook\InstallRoot' /v Path \
  /d 'C:\Program Files\Microsoft Office\OFFICE11\' /f >/dev/null

clock="$root/clock"
"$tools/scenario/tallyvane-scenario" init "$scenario" --clock-file "$clock"
TALLYVANE_CLOCK="file:$clock" "$tlwatch" &
tracker=$!
"$tools/scenario/tallyvane-scenario" wait-window TallyvaneSysTrayIcon "Tallyvane Activity Tracker" --timeout-ms 10000
echo "playing $(basename "$scenario") through tlwatch ..."
TALLYVANE_CLOCK="file:$clock" "$tools/scenario/tallyvane-scenario" play "$scenario" --clock-file "$clock"

# "-q" waits six seconds in its own clock before it ends; scaled time makes
# that a moment.
TALLYVANE_CLOCK="scaled:1000" "$tlwatch" -q
for _ in $(seq 100); do kill -0 "$tracker" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$tracker" 2>/dev/null; then
  echo "tlwatch did not end" >&2
  kill "$tracker"
  exit 1
fi
wait "$tracker" || true

slots="$data/tracker_slots$day.out"
granules="$data/tracker_granules$day.out"
echo "slot file:    $slots ($(wc -l <"$slots") slots)"
echo "granule file: $granules"
echo "active minutes per application in the granules: the seconds with input, idle ones left out"
echo "(override project in brackets; step 5's activity items span whole granules instead):"
# A continuation record carries its whole chain of granules and starts where
# the chain starts, so of the primary records with one start and one
# application the longest counts.
grep -v '<Detail>1</Detail>' "$granules" |
  awk 'function field(name) {
         return match($0, "<" name ">[^<]*</" name ">") ? substr($0, RSTART + length(name) + 2, RLENGTH - 2 * length(name) - 5) : ""
       }
       /<slot>/ {
         app = field("AppName"); if (app == "") app = "(no application)"
         if (field("Project") != "") app = app " [" field("Project") "]"
         key = field("StartTime") SUBSEP app
         if (field("Duration") + 0 > seconds[key]) { seconds[key] = field("Duration") + 0; owner[key] = app }
       }
       END {
         for (k in seconds) total[owner[k]] += seconds[k]
         for (a in total) printf "  %6.1f  %s\n", total[a] / 60, a
       }' | sort -rn
