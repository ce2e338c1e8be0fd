#!/usr/bin/env bash
# The real client against the development server, under an X server of its
# own (run through xvfb-run): it opens its window, writes its log in the data
# folder below HOME, reaches the login screen, is photographed, and ends
# normally when its window is closed.
#
# Usage: client_starts.sh VELMORAN DEVSERVER REPO_ROOT ARTEFACT_DIR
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

step "taking a screenshot"
/usr/bin/import -window "$window" "$artefacts/login_screen.png" || fail "the screenshot could not be taken"
[[ -s $artefacts/login_screen.png ]] || fail "the screenshot is empty"

step "closing the window"
python3 "$here/close_window.py" "$window" || fail "the window could not be asked to close"
wait_for 30 client_gone || fail "the client did not end after its window was closed"
wait "$client_pid"
status=$?
client_pid=''
((status == 0)) || fail "the client ended with status $status"

failed=0
step "passed"
