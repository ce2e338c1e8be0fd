#!/usr/bin/env bash
# The real client against the development server, under an X server of its
# own (run through xvfb-run): it opens its window, writes its log in the data
# folder below HOME and reaches the login screen; the player signs in through
# the form with real keystrokes, plays the first character of the list, and
# the game server sees the login frame with the game token it issued. The
# client enters the game, pings every 2 s and walks with the arrow keys; the
# server's transcript holds the pings and the steps. Each stage is
# photographed. The client ends normally when its window is closed.
#
# Usage: sign_in_and_connect.sh VELMORAN DEVSERVER REPO_ROOT ARTEFACT_DIR
set -uo pipefail

client_bin=$1 devserver_bin=$2 root=$3 artefacts=$4
here="$(cd "$(dirname "$0")" && pwd)"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-e2e-XXXXXX")
mkdir -p "$artefacts" "$tmp/home" "$tmp/bin"
log_dir="$tmp/home/.local/share/Velmoran"
client_log="$log_dir/client.log"
server_pid='' client_pid='' failed=1

step() { echo "e2e: $*"; }
fail() {
  echo "e2e: FAILED: $*" >&2
  exit 1
}

cleanup() {
  # Only the processes this script started.
  [[ -n $client_pid ]] && kill -KILL "$client_pid" 2>/dev/null
  [[ -n $server_pid ]] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  if ((failed)); then
    for f in "$tmp/client.out" "$client_log" "$tmp/devserver.log" "$tmp/ready"; do
      [[ -f $f ]] && { echo "---- $f"; cat "$f"; }
    done >&2
  fi
  [[ -f $client_log ]] && cp "$client_log" "$artefacts/client.log"
  rm -rf "$tmp"
}
trap cleanup EXIT

# Polls `condition` (a command) every 0.2 s for at most `seconds`.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}
client_alive() { kill -0 "$client_pid" 2>/dev/null; }
client_gone() { ! client_alive; }
ready_line() { grep -q '^ready ' "$tmp/ready" 2>/dev/null; }

[[ -n ${DISPLAY:-} ]] || fail "no X display; run under xvfb-run"

step "starting the development server"
"$devserver_bin" --data-dir "$tmp/devserver" --port-web 0 --port-game 0 \
  --transcript "$tmp/transcript.log" >"$tmp/ready" 2>"$tmp/devserver.log" &
server_pid=$!
wait_for 30 ready_line || fail "the development server printed no ready line"
line=$(grep '^ready ' "$tmp/ready")
web=$(sed -E 's/.*web=([0-9]+).*/\1/' <<<"$line")
game=$(sed -E 's/.*game=([0-9]+).*/\1/' <<<"$line")
ca=$(sed -E 's/.*ca=([^ ]+).*/\1/' <<<"$line")
case "$ca" in /*) ;; *) ca="$PWD/$ca" ;; esac

# The client reads its configuration next to its executable first: a copy
# of it gets its own, and nothing in the build or source tree is touched.
cp "$client_bin" "$tmp/bin/velmoran"
cat >"$tmp/bin/client_conf.yaml" <<CONF
server_address: 127.0.0.1:$game
site_url: http://127.0.0.1:$web
extra_ca: $ca
CONF

step "starting the client"
# Its assets are read relative to the working directory: the repository root.
cd "$root" || fail "no repository root at $root"
# Mesa and X11 keep allocations to the end that cannot be told apart from leaks.
HOME="$tmp/home" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" LP_NUM_THREADS=4 \
  "$tmp/bin/velmoran" >"$tmp/client.out" 2>&1 &
client_pid=$!

window=$(timeout 60 xdotool search --sync --name '^Velmoran$' | head -n 1)
[[ -n $window ]] || fail "no window titled Velmoran appeared"
client_alive || fail "the client ended after opening its window"
step "window $window is open"

geometry=$(xdotool getwindowgeometry "$window")
grep -q 'Geometry: 1280x720' <<<"$geometry" || fail "the window is not 1280x720: $geometry"

[[ -f $client_log ]] || fail "no client.log in $log_dir"
log_has() { grep -q "$1" "$client_log"; }
wait_for 30 log_has 'engine::window' || fail "client.log holds no line of the window"

step "waiting for the login screen"
wait_for 90 log_has 'login screen reached' || fail "the client did not reach the login screen"
client_alive || fail "the client ended after reaching the login screen"

# Gives the UI a moment to draw, then photographs the window as <name>.png.
photograph() {
  sleep 1
  /usr/bin/import -window "$window" "$artefacts/$1.png" || fail "the screenshot $1 could not be taken"
  [[ -s $artefacts/$1.png ]] || fail "the screenshot $1 is empty"
}
server_log_has() { grep -q "$1" "$tmp/devserver.log"; }
transcript_has() { grep -q "$1" "$tmp/transcript.log" 2>/dev/null; }

photograph login_screen

step "signing in through the form"
# No window manager runs here: the window gets the keyboard focus directly.
xdotool windowfocus --sync "$window" || fail "the window could not be focused"
# The e-mail field has the keyboard focus when the form opens.
xdotool type --delay 40 'demo@velmoran.test' || fail "typing the e-mail address failed"
# Tab moves the focus in the next frame: text typed within the same frame
# would still land in the e-mail field, so give it a moment, as a hand would.
sleep 0.3
xdotool key Tab
sleep 0.3
xdotool type --delay 40 'demo'
sleep 0.3
photograph sign_in_form
xdotool key Return
wait_for 30 server_log_has 'sign-in accepted' || fail "the web site saw no accepted sign-in"
client_alive || fail "the client ended after signing in"
photograph character_list

step "playing the first character"
# Enter presses the list's default button (play) once the list is open; the
# list may still be on its way, so ask again until the token is issued.
for _ in 1 2 3 4 5; do
  xdotool key Return
  wait_for 3 server_log_has 'game token issued' && break
done
server_log_has 'game token issued' || fail "no game token was asked for"

step "connecting to the game server"
wait_for 30 server_log_has 'logged in' || fail "the game server refused or never saw the login"
transcript_has 'Login' || fail "the transcript holds no login frame"
client_alive || fail "the client ended after connecting"
photograph connected

step "entering the game"
# Pings go out only in the game, one every 2 s: three of them show both.
ping_count() { grep -c '#[0-9]* Ping$' "$tmp/transcript.log" 2>/dev/null || true; }
three_pings() { (($(ping_count) >= 3)); }
wait_for 30 three_pings || fail "the client sent no pings every 2 s: it never entered the game"
python3 - "$tmp/transcript.log" <<'PY' || fail "the pings are not 2 s apart"
import datetime, re, sys
times = [datetime.datetime.strptime(m.group(1), "%Y-%m-%dT%H:%M:%S.%f")
         for m in (re.match(r"(\S+)Z #\d+ Ping$", line.strip()) for line in open(sys.argv[1])) if m]
gaps = [(b - a).total_seconds() for a, b in zip(times, times[1:])]
print("e2e: ping gaps", gaps)
sys.exit(0 if gaps and all(1.5 <= g <= 2.5 for g in gaps) else 1)
PY
client_alive || fail "the client ended in the game"
photograph in_game

step "walking with the arrow keys"
steps_sent() { grep -c 'MovePlayer' "$tmp/transcript.log" 2>/dev/null || true; }
walked() { (($(steps_sent) >= $1)); }
xdotool key Right
wait_for 10 walked 1 || fail "the transcript holds no step after the Right arrow"
grep -q 'MovePlayer { direction: East }' "$tmp/transcript.log" || fail "the first step is not East"
# The next step waits for the answer and the step time of the last one.
for _ in 1 2 3 4 5; do
  xdotool key Left
  wait_for 2 walked 2 && break
done
walked 2 || fail "the transcript holds no step after the Left arrow"
grep -q 'MovePlayer { direction: West }' "$tmp/transcript.log" || fail "the second step is not West"
client_alive || fail "the client ended while walking"
photograph walked

step "closing the window"
python3 "$here/close_window.py" "$window" || fail "the window could not be asked to close"
wait_for 30 client_gone || fail "the client did not end after its window was closed"
wait "$client_pid"
status=$?
client_pid=''
((status == 0)) || fail "the client ended with status $status"

failed=0
step "passed"
