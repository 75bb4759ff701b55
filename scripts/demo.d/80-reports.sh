#!/usr/bin/env bash
# Demo step, the last: the day's report. Outlook starts at 18:00 on
# 11 March 2024 with the add-in installed and the user's projects, each
# with a keyword rule (Apollo: the quarterly report and anything "apollo";
# Internal: anything "Budget"; Gemini: nothing of this day). One session
# (80-reports-session.txt) adds the day's meetings (a weekly stand-up among
# them), enters the work log (the import assigns the projects), makes the
# day's report by project through the menu "Create &Reports..." and the
# dialog, writes the report mail's HTML page and CSV file with
# `outbox save`, and switches the daily report on; the clock then moves to
# the next evening and the daily report goes out once. The HTML page is
# opened in headless Chromium and a picture of it taken.
#
# The day is the one the tracker and Mailsnap recorded (their system root
# stays in the build); without it, tests/fixtures/explorer holds a short
# morning of the same applications (see its README.md).
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

source "$TV_ROOT/scripts/demo-day.sh"
demo_step "8/8 Reports: the day's report and the daily mail"
demo_day_root reports
demo_day_granules "$TV_ROOT/tests/fixtures/explorer/tracker_granules$day.out"

"$TV_BUILD/platform/setup/tallyvane-setup" install >/dev/null
demo_day_projects "Apollo=Quarterly report;apollo" Gemini=Gemini Internal=Budget

# The session writes the report's files into report/ under the root.
demo_day_session "$TV_ROOT/scripts/demo.d/80-reports-session.txt"

title="Tallyvane Report (By Project) Monday, March 11, 2024"
html="$root/report/$title.html"
csv="$root/report/Tallyvane Monday, March 11, 2024.csv"
png="$root/report/$title.png"
[ -s "$html" ] && [ -s "$csv" ]
grep -q "^displayed \"$title\"" "$output"

# The page in a real browser (as root Chromium runs only without its
# sandbox). The page loads nothing from outside: its own policy forbids it.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
if ! command -v chromium >/dev/null; then
  echo "chromium is not installed: scripts/install-deps.sh installs it" >&2
  exit 1
fi
rm -f "$png"
chromium --headless "${sandbox[@]}" --disable-gpu --no-first-run --disable-background-networking \
  --user-data-dir="$root/browser" --window-size=1000,1000 --screenshot="$png" "file://$html" \
  >"$root/browser.log" 2>&1 || true
if [ ! -s "$png" ]; then
  cat "$root/browser.log"
  echo "no picture of the page was taken" >&2
  exit 1
fi

echo "report mail:    displayed \"$title\"; its HTML page and CSV file saved"
# The totals as the page shows them. The morning's Apollo work, as the
# scenario plays it: the quarterly report 09:20-10:00 and the project wiki
# to 10:10, then Word and Outlook for the Apollo picked at 10:55, to the
# morning's end at 11:45: "Apollo - 1 hour 40 minutes", its last granule
# taken too.
echo "per-project totals:"
sed -n '/<h2>Activities/q; s/.*<h2>\(.*\)<\/h2>.*/  \1:/p; s/.*<td class="name">\([^<]*\)<\/td>\(<td colspan="2">\([^<]*\)\)\{0,1\}.*/    \1 \3/p' \
  "$html" | sed 's/ *$//'
grep -q '<td class="name">Apollo - 1 hour 40 minutes</td>' "$html"

# The next evening the daily report went out, once.
daily="Tallyvane Report (By Project) Monday, March 11, 2024"
sent=$(grep -c "^sent \"$daily\"" "$output" || true)
eml=$(awk -v s="sent \"$daily\"" '$0 == s { found = 1; next } /^(sent|displayed) / { found = 0 }
                                   found && /^  file: / { print substr($0, 9) }' "$output")
sunday="Tallyvane Report (By Project) Sunday, March 10, 2024"
echo "the daily report to boss@example.com:"
echo "  switched on Monday 18:00, the schedule at once sent the day before's, empty (nothing was tracked): \"$sunday\""
echo "  the next evening (Tuesday 18:00), two selection changes: the day's report sent $sent time(s): \"$daily\""
echo "  its mail file: $eml"
[ "$sent" = 1 ] && [ -s "$eml" ]
grep -q "^sent \"$sunday\"" "$output"

echo
echo "The day is done: tracked, captured, folded, imported, assigned and reported. To open:"
echo "  the report's picture:  $png"
echo "  its HTML page:         $html"
echo "  its CSV file:          $csv ($(($(wc -l <"$csv") - 1)) lines)"
echo "  the work log's store:  $root/profiles/Default/store.sqlite (the folder Tallyvane; README: \"The mail-and-calendar store\")"
echo "  every step's files:    $TV_BUILD/demo/<step>/, replaced at each run; the add-in's debug log in tmp/Tallyvane/WorkLogTrace1.out"
