#!/usr/bin/env bash
# Demo step, the second half of the host's: the add-in's hub. Installs into
# a fresh system root (which registers the add-in), plays a session with
# three explorers and sums up what the hub logged.
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

source "$TV_ROOT/scripts/demo-step.sh"
demo_folder hub
demo_data_folder
host="$TV_BUILD/platform/host/outlook-host"
reg() { "$TV_BUILD/platform/win/tools/reg/reg" "$@"; }

"$TV_BUILD/platform/setup/tallyvane-setup" install >"$root/install.txt"
session="$TV_ROOT/scripts/demo.d/60-hub-session.txt"
echo "the hub: the add-in installed, a session with three explorers: $session"
"$host" --explorers 3 --script "$session" >"$root/session.txt"

log="$data/WorkLogTrace1.out"
key='HKCU\Software\Microsoft\Office\Outlook\Addins\Tallyvane.Connect'
value() { reg query "$key" /v "$1" | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }
logged() { tr -d '\r' <"$log" | grep -c "$1" || true; }
echo "  registered: $key, LoadBehavior $(value LoadBehavior), Library $(value Library)"
grep -q 'TRACE SESSION START' "$log"
echo "  loaded from there: its debug log started; CurrentVersion $(reg query 'HKCU\Software\hollowMeridian\Tallyvane' /v CurrentVersion | sed -n 's/^ *CurrentVersion *REG_SZ *//p')"
echo "  $(logged 'AddExp complete') explorers wrapped; $(logged 'For appointment') of the $(logged 'NewInspector called') windows opened got a handler" \
  "(the appointment's; the mail's keeps Outlook's own bar)"
# Start-up runs until the session opens its first window.
startup=$(tr -d '\r' <"$log" | sed -n '/TRACE SESSION START/,$p' | sed '/NewInspector called/,$d')
echo "  start-up, the first and the last of its $(wc -l <<<"$startup") lines:"
sed -n '1p;$p' <<<"$startup" | sed 's/^/    /'
echo "  shut-down:"
tr -d '\r' <"$log" | sed -n '/Main terminate/,/TRACE SESSION STOP/p' | sed 's/^/    /'
echo "  debug log: $log"
