# Sourced by the demo steps that continue the recorded day in Outlook: a
# fresh system root of their own, Outlook's clock stopped at 18:00 on the
# day, and the day's granule file in the data folder.
#
# demo_day_root NAME: makes the root build/demo/NAME (see demo-step.sh) and
#   sets root, data, day and granules for the step.
# demo_day_granules FIXTURE: copies the granule file that the tracker and
#   Mailsnap recorded (their system root stays in the build), else FIXTURE
#   with a line that says so.
# demo_day_projects NAME=RULE...: the user's projects in "ProjectXML", each
#   with its subject rule (may be empty) at the middle precedence.
# demo_day_session SESSION: plays the session script in outlook-host from
#   the root (relative paths in the script are under it), its output kept
#   in $root/session.txt (set as output); on failure the output is shown
#   and the step ends.

source "$TV_ROOT/scripts/demo-step.sh"

demo_day_root() {
  demo_folder "$1"
  demo_data_folder
  granules="$data/tracker_granules$day.out"
}

demo_day_granules() {
  local recorded="$TV_BUILD/demo/day-root/tmp/Tallyvane/tracker_granules$day.out"
  if [ -f "$recorded" ]; then
    cp "$recorded" "$granules"
  else
    cp "$1" "$granules"
    echo "(no tracker day recorded: the fixture day is imported: $1)"
  fi
}

demo_day_projects() {
  local projects="" entry
  for entry in "$@"; do
    projects+="<project><name>${entry%%=*}</name><subjrules>${entry#*=}</subjrules><peoplerules></peoplerules>"
    projects+="<notsubjrules></notsubjrules><precedence>2</precedence></project>|"
  done
  "$TV_BUILD/platform/win/tools/reg/reg" add 'HKCU\Software\hollowMeridian\Tallyvane' /v ProjectXML \
    /d "$projects" /f >/dev/null
}

demo_day_session() {
  output="$root/session.txt"
  if ! (cd "$root" && "$TV_BUILD/platform/host/outlook-host" --script "$1" >"$output" 2>&1); then
    cat "$output"
    echo "the session failed" >&2
    exit 1
  fi
  echo "session:        $1 (its output: $output)"
}
