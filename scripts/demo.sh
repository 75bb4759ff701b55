#!/usr/bin/env bash
# The demo: runs every demo step under scripts/demo.d in order. Each step
# works in its own folder under BUILD_DIR/demo, made afresh at each run.
# Usage: demo.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
export TV_BUILD="$build" TV_ROOT="$root"
rm -rf "$build/demo"
for step in "$root"/scripts/demo.d/*.sh; do
  [ -e "$step" ] || continue
  bash "$step"
done
