#!/usr/bin/env bash
# Demo step: a generated working day of slots and e-mail records, folded into
# the day's granule file by the granularize program.
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

source "$TV_ROOT/scripts/demo-step.sh"
demo_step "1/8 granularize: a generated day folded into granules"
demo_folder granularize
# granularize works in the current folder and names its files by the clock's day.
cd "$root"
"$TV_BUILD/bench/granularize/granularize_demo_day" "tracker_slots$day.out" "tracker_email$day.out" 5000
"$TV_BUILD/granularize/granularize" -o "tracker_granules%d.out"

granules="$root/tracker_granules$day.out"
echo "granule file: $granules"
awk '/<slot>/ { records++ } /<Detail>1<\/Detail>/ { details++ } /<Continuation>1<\/Continuation>/ { continuing++ }
     END { printf "%d granule records: %d primary (%d continuing the granule before), %d detail\n",
                  records, records - details, continuing, details }' "$granules"
grep -v '<Detail>1</Detail>' "$granules" | sed -n 's/.*<AppName>\([^<]*\)<\/AppName>.*/\1/p' |
  sort | uniq -c | sort -rn | awk '{ list = list (NR > 1 ? ", " : "") $2 " " $1 }
                                   END { print "primary records per application: " list }'
