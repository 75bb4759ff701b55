#!/usr/bin/env bash
# Runs every benchmark binary of a build (bench/*) and every bench script.
# Usage: run-benchmarks.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
for b in $(find "$build/bench" -type f -name '*_benchmark' -perm -u+x | sort); do
  echo "== $(basename "$b")"
  "$b"
done
for s in $(find "$root/bench" -type f -name '*.sh' | sort); do
  echo "== $(basename "$s")"
  bash "$s" "$build"
done
