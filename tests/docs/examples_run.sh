#!/usr/bin/env bash
# Plays the examples of the documents as a reader would, so that they cannot
# drift from the programs.
#
# usage: examples_run.sh SOURCE_DIR BUILD_DIR DOCUMENT...
#
# Every fenced block of a document says what it is in its info string:
#   sh            commands: the document's sh blocks run in order in one
#                 bash (errexit, pipefail), as in one terminal, from a copy
#                 of the checkout whose path holds a blank (its source
#                 folders are links, and so are the build's folders of
#                 them, and nothing else of build/: what a reader keeps
#                 there is never seen, read or written), so that what the
#                 shell would split shows; HOME and the runtime folder are
#                 the test's own, and so is every system root a document
#                 makes in HOME
#   outlook-host  a session: played in a fresh system root where the
#                 product is installed, with --script and again piped on
#                 standard input; both must succeed and print the same
#   anything else (text, make ...) is shown, not run.
# A block without an info string, or marked as another shell's (bash,
# console ...), fails the test: say what it is, so that no runnable example
# is passed over. A fence may be indented, as inside a list item.
set -uo pipefail
source_dir=$(cd "${1:?usage: examples_run.sh SOURCE_DIR BUILD_DIR DOCUMENT...}" && pwd)
build_dir=$(cd "${2:?}" && pwd)
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checkout="$work/check out"
mkdir -p "$checkout/build" "$work/home" "$work/run"
chmod 700 "$work/run"
for entry in "$source_dir"/*; do
  [ "$(basename "$entry")" = build ] || ln -s "$entry" "$checkout/$(basename "$entry")"
done
for entry in "$build_dir"/*; do
  name=$(basename "$entry")
  [ -d "$entry" ] && [ -d "$source_dir/$name" ] && ln -s "$entry" "$checkout/build/$name"
done

# The reader's environment: nothing of this machine's product settings.
clean_env=(env -u TALLYVANE_SYSROOT -u TALLYVANE_CLOCK -u TMP -u XDG_DATA_HOME -u TALLYVANE_ADMIN
           -u TALLYVANE_MSIEXEC -u TALLYVANE_OPENER -u TALLYVANE_WINVER
           HOME="$work/home" XDG_RUNTIME_DIR="$work/run")

# Writes each block of the document as block-<n>.<kind> into FOLDER, named
# by its first line's number, without the fence's indentation; prints
# "<line> <kind>" for each.
extract() {
  awk -v out="$2" '
    /^[ \t]*```/ && !inside { inside = 1; match($0, /^[ \t]*/); indent = RLENGTH
                              kind = substr($0, indent + 4); sub(/ .*/, "", kind)
                              if (kind == "") { print NR " none"; next }
                              file = out "/block-" NR "." kind; print NR " " kind; next }
    /^[ \t]*```/ && inside  { inside = 0; if (file != "") close(file); file = ""; next }
    inside && kind != "" { text = $0; if (substr(text, 1, indent) ~ /^[ \t]*$/) text = substr(text, indent + 1)
                           print text > file }' "$1"
}

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

play_session() {  # DOCUMENT LINE BLOCK
  local root="$work/host root" way code
  local host_env=("${clean_env[@]}" TALLYVANE_SYSROOT="$root" TZ=UTC
                  TALLYVANE_CLOCK="manual:$(date -u -d '2024-03-11 18:00' +%s)")
  for way in script piped; do
    rm -rf "$root"
    mkdir -p "$root"
    (
      cd "$root" &&
        "${host_env[@]}" "$build_dir/platform/setup/tallyvane-setup" install >/dev/null &&
        if [ "$way" = script ]; then
          "${host_env[@]}" "$build_dir/platform/host/outlook-host" --script "$3"
        else
          "${host_env[@]}" "$build_dir/platform/host/outlook-host" <"$3"
        fi
    ) >"$work/session-$way.txt" 2>&1
    code=$?
    [ "$code" = 0 ] || { cat "$work/session-$way.txt"; fail "$1:$2: the session ($way) ended with $code"; }
  done
  diff "$work/session-script.txt" "$work/session-piped.txt" ||
    fail "$1:$2: the session printed otherwise piped than with --script"
}

for document in "$@"; do
  blocks="$work/blocks/$document"
  mkdir -p "$blocks"
  shell="$blocks/all.sh"
  echo 'set -eo pipefail' >"$shell"
  # Whole before any block is read: awk names a block before it has
  # written (and closed) the block's file.
  extract "$source_dir/$document" "$blocks" >"$blocks.list"
  while read -r line kind; do
    case $kind in
      none) fail "$document:$line: a block without an info string (sh, outlook-host, text ...)" ;;
      bash | shell | console | zsh | shell-session)
        fail "$document:$line: a $kind block: mark commands sh, which the test runs, or text" ;;
      sh) { echo "echo '== $document:$line'"; cat "$blocks/block-$line.sh"; } >>"$shell" ;;
      outlook-host)
        echo "== $document:$line (outlook-host)"
        play_session "$document" "$line" "$blocks/block-$line.outlook-host"
        ;;
    esac
  done <"$blocks.list"
  if grep -q '^echo' "$shell"; then
    # In a process group of its own: a block stopped half-way may leave a
    # program it started in the background (the tracker), which is ended
    # with the group before the folder goes.
    (cd "$checkout" && exec setsid "${clean_env[@]}" bash "$shell") 2>&1 &
    group=$!
    wait "$group" || fail "$document: the sh block last named above stopped"
    kill -- -"$group" 2>/dev/null
    while kill -0 -- -"$group" 2>/dev/null; do sleep 0.1; done
  fi
done
exit $failed
