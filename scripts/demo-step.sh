# Sourced by every demo step: its header and its work folder.
#
# demo_step "N/8 TITLE": the step's header, worded as the README lists it.
# demo_folder NAME: replaces build/demo/NAME with an empty folder and makes
#   it the step's system root, as demo_root does.
# demo_root FOLDER: makes FOLDER the system root (sets root). Local times are
#   UTC, the zone the demo's clock values are written in; the clock is
#   stopped at 18:00 on the demo's day (set as day), 11 March 2024.
# demo_data_folder: the data folder (sets data) in the root's own tmp, so
#   that no TMP of the user's, and no other root's files, are read.
# demo_private_channels: the sockets by which the programs of the root's
#   desktop reach each other's windows go into the root, not /tmp.

day=20240311

demo_step() {
  case $1 in 1/*) ;; *) echo ;; esac  # a blank line between steps
  echo "== $1"
}

demo_folder() {
  rm -rf "$TV_BUILD/demo/$1"
  mkdir -p "$TV_BUILD/demo/$1"
  demo_root "$TV_BUILD/demo/$1"
}

demo_root() {
  root=$1
  export TALLYVANE_SYSROOT="$root" TZ=UTC
  export TALLYVANE_CLOCK="manual:$(date -u -d '2024-03-11 18:00' +%s)"
}

demo_data_folder() {
  export TMP="$root/tmp"
  data="$TMP/Tallyvane"
  mkdir -p -m 700 "$TMP" "$data"
}

demo_private_channels() {
  # A socket's address holds at most 107 bytes: below a deep build folder
  # the desktop's default place serves instead.
  local longest_socket="$root/run/tallyvane-0123456789abcdef/4194304.sock"
  [ ${#longest_socket} -lt 108 ] || return 0
  export XDG_RUNTIME_DIR="$root/run"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}
