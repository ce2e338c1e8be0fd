#!/bin/sh
# Runs a test program (the arguments) with HOME and the XDG folders aimed at a
# home where the client has been played: a minimap cache, a settings file,
# action-bar files and logs of its own. Fails when the program fails or when
# it added, removed or changed anything there, byte or mode.
set -eu

home=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-played-XXXXXX")
trap 'rm -rf "$home"' EXIT
data="$home/.local/share/Velmoran"
mkdir -p "$data/actionbars" "$home/.config"

# Minimap chunks whose every cell is seen and red (colour 180, speed 100),
# on the floors and around the places the tests walk.
printf '\264d' > "$home/cell"
for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do
  cat "$home/cell" "$home/cell" > "$home/cells"
  mv "$home/cells" "$home/cell"
done
for z in 6 7 8; do
  mkdir -p "$data/minimap/$z"
  for x in 0 1 2 15 16 31 32; do
    for y in 0 1 2 15 16 31 32; do
      cp "$home/cell" "$data/minimap/$z/${x}_${y}.bin"
    done
  done
done
rm "$home/cell"

printf '{"version": 1, "show_fps": true, "show_names": false, "key_repeat_ms": 120}\n' \
  > "$data/settings.json"
for id in 1 2 3 4 5 6 7 8 9 10; do
  printf '{"version": 1, "slots": {"0": {"action": {"spell": {"id": 9999}}, "hotkey": "F1"}, "3": {"action": {"item": {"item_id": 65000}}}}}\n' \
    > "$data/actionbars/$id.json"
done
printf 'a line the player keeps\n' > "$data/client.log"
printf 'an older line the player keeps\n' > "$data/client.old.log"

snapshot() {
  (cd "$home" && find . -printf '%y %m %s %p\n' | LC_ALL=C sort &&
    find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}
before=$(snapshot)

status=0
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" "$@" || status=$?

after=$(snapshot)
if [ "$before" != "$after" ]; then
  echo "the tests changed the played home:" >&2
  printf '%s\n' "$before" > "$home.before"
  printf '%s\n' "$after" | diff "$home.before" - >&2 || true
  rm -f "$home.before"
  exit 1
fi
exit "$status"
