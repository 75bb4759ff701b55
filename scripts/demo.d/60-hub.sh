#!/usr/bin/env bash
# Demo step: the add-in's hub. Installs into a fresh system root (which now
# registers the add-in), then plays a session with three explorers on a
# manual clock and shows what the hub logged.
set -euo pipefail
: "${TV_BUILD:?}" "${TV_ROOT:?}"

root=$(mktemp -d "${TMPDIR:-/tmp}/tallyvane-hub-demo.XXXXXX")
mkdir -p "$root/tmp"
export TALLYVANE_SYSROOT="$root" TMP="$root/tmp" TALLYVANE_CLOCK="manual:$(date -d '2009-01-05 17:00' +%s)"
host="$TV_BUILD/platform/host/outlook-host"

"$TV_BUILD/platform/setup/tallyvane-setup" install
session="$TV_ROOT/scripts/demo.d/60-hub-session.txt"
echo "session: $session"
"$host" --explorers 3 --script "$session" >"$root/session.out"
cat "$root/session.out"

log="$root/tmp/Tallyvane/WorkLogTrace1.out"
echo
echo "debug log:       $log"
echo "registry hives:  $root/registry"
echo "store:           $root/profiles/Default/store.sqlite"
echo
echo "start-up, as logged:"
sed -n '/TRACE SESSION START/,/Create inspectors\|AddInspector called/p' "$log" | tr -d '\r' | sed 's/^/  /'
echo "shut-down, as logged:"
sed -n '/Main terminate/,/TRACE SESSION STOP/p' "$log" | tr -d '\r' | sed 's/^/  /'

echo
echo "summary:"
"$TV_BUILD/platform/win/tools/reg/reg" query 'HKCU\Software\Microsoft\Office\Outlook\Addins\Tallyvane.Connect' 2>/dev/null |
  sed 's/^/  registered: /' || echo "  registered: (reg tool not built)"
grep -q "TRACE SESSION START" "$log" && echo "  loaded: yes (the debug log was started)"
echo "  CurrentVersion: $(grep -o 'SetRegistryValue: CurrentVersion to [^\r]*' "$log" | sed 's/.* to //' | head -1)"
echo "  handlers: $(grep -c 'AddExp complete' "$log") explorer(s) wrapped, $(grep -c 'For appointment' "$log") appointment window(s) offered"
echo "  not built yet:"
grep -o 'the [a-z -]* \(is\|are\) not built' "$log" | sort -u | sed 's/^/    /' || echo "    nothing: every neighbour is in"
echo "  timers: none (the add-in has no timer of its own)"
