#!/usr/bin/env bash
# Installs what building, testing and the demo need on a Debian machine.
# Idempotent: does nothing when every package is already there.
set -euo pipefail

# chromium renders the HTML report headless: the demo's picture of it and
# the browser test. python3 reads the written mail files strictly in a test.
# libclang-rt-dev is the sanitizer and fuzzer runtime of the release's own
# clang (Debian 12 and later name it so).
packages=(cmake ninja-build g++ make libboost-dev libpugixml-dev libsqlite3-dev
          libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev gawk sqlite3
          chromium python3)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
