#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build from a fixed seed over its
# committed seeds (fuzz/<name>/seeds), either for a fixed number of inputs or
# for a time.
#
# LIMIT `runs` gives each target the number of inputs in fuzz/<name>/runs
# (sized to about ten seconds of one idle core), `runs=N` gives every target
# N: a pass then tries the same inputs in the same order on every machine,
# however fast or busy, and ends with the same coverage and corpus, which it
# prints. LIMIT `seconds=S` fuzzes each target for S seconds instead, as far
# as the machine gets.
# The targets run side by side, JOBS at a time (default: one per core).
# Usage: run-fuzzers.sh BUILD_DIR LIMIT [SEED [JOBS]]
set -euo pipefail
build=$1
limit=$2
seed=${3:-1}
jobs=${4:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
case $limit in
  runs | runs=[0-9]* | seconds=[0-9]*) ;;
  *) echo "run-fuzzers.sh: LIMIT is runs, runs=N or seconds=S, not '$limit'" >&2; exit 2 ;;
esac
build=$(cd "$build" && pwd)  # each fuzzer runs in a folder of its own
mapfile -t fuzzers < <(find "$build/fuzz" -type f -name '*_fuzzer' -perm -u+x 2>/dev/null | sort)
# Each fuzzer's corpus, log and temporary folder are this run's own, so that
# what a fuzzer leaves behind is seen and put down to it, whatever the others
# or other programs do in the shared temporary folder. It lies in /tmp
# whatever TMPDIR says: the fuzzers make files and folders under it and
# walk their paths, and a path of another length gave the same inputs
# other coverage.
work=$(mktemp -d /tmp/run-fuzzers.XXXXXXXXXX)
trap 'rm -rf "$work"' EXIT

# limit_of NAME: the libFuzzer option that ends the fuzzer's pass.
limit_of() {
  local name=$1 runs_file
  case $limit in
    runs)
      runs_file="$root/fuzz/${name%_fuzzer}/runs"
      [ -f "$runs_file" ] || { echo "no $runs_file" >&2; return 1; }
      echo "-runs=$(cat "$runs_file")" ;;
    runs=*) echo "-runs=${limit#runs=}" ;;
    seconds=*) echo "-max_total_time=${limit#seconds=}" ;;
  esac
}

# fuzz_one FUZZER: runs it; its status is 0 when it found nothing and left
# nothing behind. Its output goes to its log, printed at the end.
# Beside the seed and the count, every choice that libFuzzer would make from
# the machine or the moment is fixed: the longest input (else taken from
# the seeds), no reading back of the corpus folder on a timer, the order in
# which the seeds are read (a folder lists its files in an order of the file
# system's own), and the program's addresses. A counted pass also leaves out
# the values that compared operands put into mutations: the standard
# containers compare heap addresses, and where the heap lays a block out
# depends on what else the process did meanwhile (a slow input reported, the
# memory watch), so two passes on a busy machine parted ways there. The timed
# pass keeps them, as it explores rather than repeats.
fuzz_one() {
  local f=$1 name corpus seeds tmp status=0 end
  name=$(basename "$f")
  corpus=$work/$name/corpus
  tmp=$work/$name/tmp
  mkdir -p "$corpus" "$tmp" "$work/$name/artifacts"
  seeds="$root/fuzz/${name%_fuzzer}/seeds"
  local from_seeds=()
  if [ -d "$seeds" ]; then
    ln -s "$seeds" "$work/$name/seeds"
    find "$work/$name/seeds/" -type f | LC_ALL=C sort | paste -sd, >"$work/$name/seed_list"
    [ -s "$work/$name/seed_list" ] && from_seeds=("-seed_inputs=@$work/$name/seed_list")
  fi
  end=$(limit_of "$name") || return 1
  local counted=()
  [ "$limit" = "${limit#seconds=}" ] && counted=(-use_cmp=0)
  # The program starts with the same command line and environment, of the
  # same length, from every checkout and every caller: they lie at the top
  # of its stack, and a stack moved by a few bytes gave the same inputs
  # other coverage. So the fuzzer and its seeds are reached through links of
  # fixed names in its own folder (whose path has the same length in every
  # pass; some fuzzers leave the working folder before they read the
  # corpus), and only the sanitizers' own settings are passed on.
  ln -s "$f" "$work/$name/fuzzer"
  local environment=("TMPDIR=$tmp")
  local setting
  for setting in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    if [ -n "${!setting:-}" ]; then environment+=("$setting=${!setting}"); fi
  done
  if ! (cd "$work/$name" && env -i "${environment[@]}" "${fixed_addresses[@]}" ./fuzzer -seed="$seed" "$end" \
      "${counted[@]}" "${from_seeds[@]}" -max_len=4096 -reload=0 -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="$work/$name/artifacts/" "$corpus" >"$work/$name/log" 2>&1); then
    status=1
    tail -n 60 "$work/$name/log" >"$work/$name/report"
    # The input that failed outlives the run, to be put among the seeds
    # once its fault is mended.
    if [ -n "$(ls -A "$work/$name/artifacts")" ]; then
      mkdir -p "$build/fuzz-artifacts/$name"
      cp "$work/$name/artifacts"/* "$build/fuzz-artifacts/$name/"
      echo "its input is kept in $build/fuzz-artifacts/$name/" >>"$work/$name/report"
    fi
  fi
  local left
  left=$(ls -A "$tmp")
  if [ -n "$left" ]; then
    echo "$name left in the temporary folder: $left" >>"$work/$name/report"
    status=1
  fi
  return $status
}

# outcome NAME: the pass's last coverage and a digest of the corpus it
# ended with (its files are named by their contents).
outcome() {
  local name=$1 figures
  figures=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$work/$name/log" | tail -n 1)
  echo "${figures:-no figures}, corpus $(ls "$work/$name/corpus" | sha256sum | cut -c1-16)"
}

# Where the system forbids fixing the addresses (a container's filter), a
# pass still runs the same number of inputs, but its figures may vary.
fixed_addresses=("$(command -v setarch || echo setarch)" "$(uname -m)" --addr-no-randomize)
if ! "${fixed_addresses[@]}" true 2>/dev/null; then
  echo "run-fuzzers.sh: the addresses cannot be fixed here: the coverage figures may vary from pass to pass" >&2
  fixed_addresses=()
fi
echo "fuzzing ${#fuzzers[@]} targets ($limit each, seed $seed), $jobs at a time"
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
    echo "fuzzed $name: $(outcome "$name")"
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
