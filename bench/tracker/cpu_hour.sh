#!/usr/bin/env bash
# The processor time tlwatch takes over one simulated hour at one sample a
# second (Word in front, scaled time at 360x: ten real seconds), against the
# target of 0.1 % of one core's time for that hour (3.6 s).
# Usage: cpu_hour.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(mktemp -d "${TMPDIR:-/tmp}/tallyvane-cpu-hour.XXXXXX")
trap 'rm -rf "$root"' EXIT
export TALLYVANE_SYSROOT="$root" TMP="$root/tmp" TZ=UTC
mkdir -p "$TMP"
scenario="$root/word.scn"
cat >"$scenario" <<'SCN'
day 2024-03-11
09:00:00 process 1200 path="C:\\Office\\WINWORD.EXE"
09:00:00 version "C:\\Office\\WINWORD.EXE" table=040904B0 FileDescription="Microsoft Office Word"
09:00:00 window 0x1001 class=OpusApp title="Report.doc - Microsoft Word" pid=1200 tid=1201 rect=0,0,1024,768
09:00:00 foreground 0x1001
SCN
scenario_tool="$build/platform/win/tools/scenario/tallyvane-scenario"
"$scenario_tool" init "$scenario" --clock-file "$root/clock"
TALLYVANE_CLOCK="file:$root/clock" "$scenario_tool" play "$scenario" --clock-file "$root/clock" --settle-ms 0

factor=360
start=$(date -d '2024-03-11 09:00:00 UTC' +%s)
TALLYVANE_CLOCK="scaled:$factor:$start" "$build/tracker/tlwatch" &
pid=$!
sleep $((3600 / factor))
ticks=$(getconf CLK_TCK)
cpu=$(awk -v t="$ticks" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$pid/stat")
TALLYVANE_CLOCK="scaled:1000" "$build/tracker/tlwatch" -q
wait "$pid" || true
lines=$(wc -l <"$TMP/Tallyvane/tracker_slots20240311.out")
awk -v cpu="$cpu" -v lines="$lines" 'BEGIN {
  printf "tlwatch, one simulated hour: %.3f s of processor time = %.4f %% of a core (target < 0.1 %%); %d slot lines\n",
         cpu, cpu / 3600 * 100, lines }'
