#!/usr/bin/env bash
# Demo step: the day in Outlook's windows. Outlook starts at 18:00 on
# 11 March 2024 with the add-in installed and the user's projects Apollo,
# Gemini and Internal; one session (75-windows-session.txt) enters the work
# log (the import runs), assigns the report writing to Apollo and the
# spreadsheet to Internal with the explorer's project box, opens the
# spreadsheet's activity window, gives it a better description and saves it
# with the product's "Save and Close". The step prints the command bars of
# both windows, and per changed activity its project and description
# before and after.
#
# The day is the one the tracker and Mailsnap recorded (their system root
# stays in the build); without it, tests/fixtures/explorer holds a short
# morning of the same applications (see its README.md).
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

source "$TV_ROOT/scripts/demo-day.sh"
demo_step "7/8 Windows: the project box and the activity window"
demo_day_root windows
demo_day_granules "$TV_ROOT/tests/fixtures/explorer/tracker_granules$day.out"

"$TV_BUILD/platform/setup/tallyvane-setup" install >/dev/null
demo_day_projects Apollo= Gemini= Internal=

demo_day_session "$TV_ROOT/scripts/demo.d/75-windows-session.txt"
echo "store:          $root/profiles/Default/store.sqlite"
echo "command bars: the product's controls, and Outlook's bars it hides"
echo "(tag= is the name the add-in gives a control it adds, to find it again: its caption or role and the window's number)"
awk '/^bar "Menu Bar"/ { print ++windows == 1 ? "  the activity window:" : "  the explorer:" }
     /^bar "/ { bar = $0; if (/ hidden/) print "    " bar; next }
     /tag=/ { if (bar != shown) { print "    " bar; shown = bar } print "    " $0 }' "$output" |
  sed 's/ temporary//; s/ id=[0-9]*//'

# The first dump is the imported day, the last one the day after the
# session: the dump's columns start where its header's words start.
changes=$(LC_ALL=C awk '
  function cell(line, name,   from, to, text) {
    from = at[name]; to = next_at[name]
    text = to ? substr(line, from, to - from) : substr(line, from)
    sub(/ +$/, "", text)
    return text
  }
  /^subject  / {
    tables++; header = $0; prev = ""
    for (i = 1; i <= length(header); i++) {
      if (substr(header, i, 1) != " " && (i == 1 || substr(header, i - 1, 2) ~ /^ [^ ]/)) {
        name = substr(header, i); sub(/ .*/, "", name)
        at[name] = i; next_at[name] = 0
        if (prev != "") next_at[prev] = i
        prev = name
      }
    }
    next
  }
  tables && cell($0, "start") ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]$/ {
    start = cell($0, "start")
    value = cell($0, "Project") "\t" cell($0, "Description")
    if (tables == 1) { before[start] = value; order[++rows] = start }
    after[start] = value
  }
  END {
    for (r = 1; r <= rows; r++) {
      s = order[r]
      if (before[s] != after[s]) {
        split(before[s], b, "\t"); split(after[s], a, "\t")
        printf "  %s  %-10s %-40s -> %-10s %s\n", substr(s, 12), b[1], b[2], a[1], a[2]
      }
    }
  }' "$output")
echo "changed activities (start, project and description before -> after):"
echo "$changes"

# What the step showed must have happened: both assignments, the new
# description, one product bar in the activity window.
grep -q 'Internal   *Budget 2024 forecast$' <<<"$changes"
grep -q ' -> Apollo ' <<<"$changes"
[ "$(grep -c '^bar "Tallyvane"' "$output")" = 1 ]
[ "$(grep -c 'popup "&Tallyvane"' "$output")" = 1 ]
