#!/usr/bin/env bash
# Demo step: projects on the recorded day. Outlook starts at 18:00 on
# 11 March 2024 with the add-in newly installed (the five default projects)
# and the day's granules waiting. One session (70-projects-session.txt)
# adds Gemini (High, rule: budget) and Apollo (Medium, rule: "quarterly
# report") in the settings dialog, enters the work log so the day is
# imported with the rules' projects, and gives the wiki page on the Apollo
# plan, which no rule matches, Apollo from the toolbar's project box. The
# step prints where the session, the hive and the store are, the
# "Project List" the tracker's menu will show, and the day's minutes per
# project.
#
# The day is the one the tracker and Mailsnap recorded (their system root
# stays in the build); without it, tests/fixtures/explorer holds a short
# morning of the same applications (see its README.md).
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

source "$TV_ROOT/scripts/demo-day.sh"
demo_step "6/8 Projects: keyword rules, and a project picked"
demo_day_root projects
demo_day_granules "$TV_ROOT/tests/fixtures/explorer/tracker_granules$day.out"

"$TV_BUILD/platform/setup/tallyvane-setup" install >/dev/null
demo_day_session "$TV_ROOT/scripts/demo.d/70-projects-session.txt"

store="$root/profiles/Default/store.sqlite"
hive="$root/registry/HKCU.reg"
echo "hive:           $hive (\"ProjectXML\", \"Project List\")"
echo "store:          $store"
list=$("$TV_BUILD/platform/win/tools/reg/reg" query 'HKCU\Software\hollowMeridian\Tallyvane' /v "Project List" |
  sed -n 's/^ *Project List *REG_SZ *//p')
echo "Project List:   $list"

# An activity item's project, as the reports read it.
project="(SELECT text_value FROM user_properties p WHERE p.item_id = i.id AND p.name = 'Project')"
activities="FROM items i WHERE i.message_class = 'IPM.Appointment.TLActivity1'"
echo "minutes per project of the day:"
sqlite3 -separator $'\t' "$store" "
  SELECT $project AS project, sum(i.end_min - i.start_min), count(*) $activities
  GROUP BY project ORDER BY 2 DESC" |
  awk -F'\t' '{ printf "  %-12s %4d min  (%d activities)\n", $1, $2, $3 }'
picked=$(sqlite3 "$store" "SELECT $project $activities AND i.subject LIKE '%Project wiki%'")
echo "the wiki page, picked from the project box: ${picked:-(not imported)}"

# What the step showed must have happened: both projects stored and
# listed, the rules' projects on the budget work and the report, the pick.
[[ "|$list|" == *"|Gemini|"* && "|$list|" == *"|Apollo|"* ]]
[ "${list%%|*}" = Gemini ]
[ "$(sqlite3 "$store" "SELECT count(*) $activities AND i.subject LIKE '[Gemini] %budget%'")" -gt 0 ]
[ "$(sqlite3 "$store" "SELECT count(*) $activities AND i.subject LIKE '[Apollo] %Quarterly report%'")" -gt 0 ]
[ "$picked" = Apollo ]
