#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a fixed time each, from a
# fixed seed: a run explores the same inputs in the same order every time, so
# what it finds does not depend on chance (only on how far the time allows).
# Usage: run-fuzzers.sh BUILD_DIR SECONDS [SEED]
set -euo pipefail
build=$1
seconds=$2
seed=${3:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t fuzzers < <(find "$build/fuzz" -type f -name '*_fuzzer' -perm -u+x 2>/dev/null | sort)
passed=0
failed=0
# The fuzzers' temporary folder is one of this run's own, so that what they
# leave behind is seen, whatever other programs do in the shared one.
fuzz_tmp=$(mktemp -d)
trap 'rm -rf "$fuzz_tmp"' EXIT
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  corpus=$(mktemp -d)
  seeds="$root/fuzz/${name%_fuzzer}/seeds"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "fuzzing $name for ${seconds}s"
  if TMPDIR=$fuzz_tmp "$f" -seed="$seed" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    tail -n 60 "$corpus.log"
  fi
  rm -rf "$corpus" "$corpus.log"
  left=$(ls -A "$fuzz_tmp")
  if [ -n "$left" ]; then
    echo "$name left in the temporary folder: $left"
    failed=$((failed + 1))
    rm -rf "${fuzz_tmp:?}"/*
  fi
done
echo "fuzz: ${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
