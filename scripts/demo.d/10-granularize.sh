#!/usr/bin/env bash
# Demo step: a generated working day of slots and e-mail records, folded into
# the day's granule file by the granularize program.
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

folder=$(mktemp -d "${TMPDIR:-/tmp}/tallyvane-granularize-demo.XXXXXX")
today=$(date +%Y%m%d)
cd "$folder"
"$TV_BUILD/bench/granularize/granularize_demo_day" "tracker_slots$today.out" "tracker_email$today.out" 5000
"$TV_BUILD/granularize/granularize" -o "tracker_granules%d.out"

granules="$folder/tracker_granules$today.out"
echo "granule file: $granules"
awk '/<slot>/ { records++ } /<Detail>1<\/Detail>/ { details++ } /<Continuation>1<\/Continuation>/ { continuing++ }
     END { printf "%d granule records: %d primary (%d continuing the granule before), %d detail\n",
                  records, records - details, continuing, details }' "$granules"
echo "primary records per application:"
grep -v '<Detail>1</Detail>' "$granules" | sed -n 's/.*<AppName>\([^<]*\)<\/AppName>.*/\1/p' |
  sort | uniq -c | sort -rn | awk '{ printf "  %-10s %d\n", $2, $1 }'
