#!/usr/bin/env bash
# The add-in's folders lean one way: addin-shared <- addin/core <- addin/hub <-
# the service folders <- addin/tallyvane_addin.cc. Prints every include that
# points the other way and fails when there is one.
set -u
root=${1:?usage: include_direction.sh SOURCE_DIR}
cd "$root" || exit 2
services='worklog|projects|explorer|reports'
bad=0
report() { # folder, pattern of the includes it may not have
  local hits
  hits=$(grep -rnE "#include \"($2)/" "$1" --include='*.h' --include='*.cc')
  if [ -n "$hits" ]; then echo "$hits"; bad=1; fi
}
report addin/core "addin/hub|addin/($services)"
report addin/hub "addin/($services)"
report addin-shared "addin"
report mailcapture "addin"
for s in worklog projects explorer reports; do
  report "addin/$s" "addin/($(echo "$services" | sed -E "s/(^|\|)$s(\||$)/\1\2/; s/\|\|/|/; s/^\||\|$//g"))"
done
exit $bad
