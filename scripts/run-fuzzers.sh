#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a fixed time each, from a
# fixed seed: a run explores the same inputs in the same order every time, so
# what it finds does not depend on chance (only on how far the time allows).
# The targets run side by side, JOBS at a time (default: one per core), each
# on a core of its own, so that the whole run takes about SECONDS.
# Usage: run-fuzzers.sh BUILD_DIR SECONDS [SEED [JOBS]]
set -euo pipefail
build=$1
seconds=$2
seed=${3:-1}
jobs=${4:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t fuzzers < <(find "$build/fuzz" -type f -name '*_fuzzer' -perm -u+x 2>/dev/null | sort)
# Each fuzzer's corpus, log and temporary folder are this run's own, so that
# what a fuzzer leaves behind is seen and put down to it, whatever the others
# or other programs do in the shared temporary folder.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fuzz_one FUZZER: runs it; its status is 0 when it found nothing and left
# nothing behind. Its output goes to its log, printed at the end.
fuzz_one() {
  local f=$1 name corpus seeds tmp status=0
  name=$(basename "$f")
  corpus=$work/$name/corpus
  tmp=$work/$name/tmp
  mkdir -p "$corpus" "$tmp"
  seeds="$root/fuzz/${name%_fuzzer}/seeds"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  if ! TMPDIR=$tmp "$f" -seed="$seed" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
      "$corpus" >"$work/$name/log" 2>&1; then
    status=1
    tail -n 60 "$work/$name/log" >"$work/$name/report"
  fi
  local left
  left=$(ls -A "$tmp")
  if [ -n "$left" ]; then
    echo "$name left in the temporary folder: $left" >>"$work/$name/report"
    status=1
  fi
  return $status
}

echo "fuzzing ${#fuzzers[@]} targets for ${seconds}s each, $jobs at a time"
passed=0
failed=0
running=()
# finish_one: waits for the oldest running fuzzer and counts it.
finish_one() {
  local pid=${running[0]%% *} f=${running[0]#* } name
  running=("${running[@]:1}")
  name=$(basename "$f")
  if wait "$pid"; then
    passed=$((passed + 1))
    echo "fuzzed $name"
  else
    failed=$((failed + 1))
    echo "fuzzing $name failed:"
    cat "$work/$name/report"
  fi
}
for f in "${fuzzers[@]}"; do
  [ ${#running[@]} -lt "$jobs" ] || finish_one
  fuzz_one "$f" &
  running+=("$! $f")
done
while [ ${#running[@]} -gt 0 ]; do
  finish_one
done
echo "fuzz: ${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
