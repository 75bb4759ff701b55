#!/usr/bin/env bash
# Every header a demo step prints ("N/8 TITLE") is item N of the README's
# list of steps ("N. **TITLE.**"), and every item of that list has its
# header. Prints what differs and fails when anything does.
set -u
root=${1:?usage: headers_match_readme.sh SOURCE_DIR}
cd "$root" || exit 2
headers=$(sed -n 's/^demo_step "\([0-9]*\)\/[0-9]*  *\(.*\)"$/\1. **\2.**/p' scripts/demo.d/*.sh | sort)
items=$(awk '/^## The demo$/ { inside = 1; next } /^## / { inside = 0 } inside' README.md |
  awk '/^[0-9]+\. \*\*/ { item = $0; while (item !~ /\.\*\*/ && (getline more) > 0) item = item " " more
                         sub(/\.\*\*.*/, ".**", item); gsub(/  +/, " ", item); print item }' | sort)
total=$(sed -n 's/^demo_step "[0-9]*\/\([0-9]*\) .*/\1/p' scripts/demo.d/*.sh | sort -u)
bad=0
if [ "$headers" != "$items" ]; then
  diff <(echo "$headers") <(echo "$items") | sed 's/^</header only:/; s/^>/README only:/' | grep only
  bad=1
fi
if [ "$total" != "$(wc -l <<<"$items")" ]; then
  echo "the headers count $total steps; the README lists $(wc -l <<<"$items")"
  bad=1
fi
exit $bad
