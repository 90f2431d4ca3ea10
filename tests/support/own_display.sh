#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb at 1024 x 768 x 24, the
# size the whole-game tests use, or OWN_DISPLAY_SCREEN such as 1280x800x24), so no test program shares a display with
# another: a shared server refuses connections under load, and a test that
# grabs or focuses windows must not see another program's. The server picks
# a free display number itself (-displayfd), so two starts never meet.
# Exit status: the command's; 125 when no server came up.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/own_display.XXXXXX")
server=0
stop() {
  ((server > 0)) && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap 'stop; exit 143' TERM INT
Xvfb -displayfd 3 -screen 0 "${OWN_DISPLAY_SCREEN:-1024x768x24}" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
number=""
for _ in $(seq 1 1200); do  # a minute at most
  number=$(cat "$dir/display")
  [[ "$number" =~ ^[0-9]+$ ]] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "own_display: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    rm -rf "$dir"
    exit 125
  fi
  sleep 0.05
done
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "own_display: Xvfb gave no display number within a minute" >&2
  stop
  exit 125
fi
DISPLAY=":$number" XAUTHORITY= "$@" &
child=$!
trap 'kill "$child" 2>/dev/null; wait "$child"; stop; exit 143' TERM INT
wait "$child"
status=$?
stop
exit "$status"
