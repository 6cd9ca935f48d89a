#!/bin/sh
# Plays a headless game to its game over while the best score's save meets a fault, and checks
# the preferences file after the game has exited:
#   tools/save_faults/save_faults.sh [BUILD_DIR] [--hold S] [--full S]
# - another process holds prefs.json.lock for S seconds (default 25) from before the game over:
#   the file holds the new best after exit (the exit keeps trying while the lock is held);
# - the disk is full until S seconds (default 6) after the start (root only: a small tmpfs):
#   the same;
# - prefs.json.lock is a dangling symbolic link: nothing is made where it points, the file
#   keeps the old best, and the snapshot names the new one under prefsPending.
# One line per case, then a summary; exit status 1 if a case failed.
set -u
build=build
hold=25
full=6
while [ $# -gt 0 ]; do
    case "$1" in
        --hold) hold=$2; shift 2 ;;
        --full) full=$2; shift 2 ;;
        *) build=$1; shift ;;
    esac
done
game="$build/skyvolley"
[ -x "$game" ] || { echo "save_faults: no game at $game (give the build folder)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/sv_save_faults_XXXXXX")
trap 'umount "$work/full" 2>/dev/null; rm -rf "$work"' EXIT
failures=0

play() {  # play DIR: a game to its game over, the file and snapshot in DIR
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --headless --scene Main --seed 1 \
        --frames 20000 --prefs "$1/prefs.json" --state "$work/state.json" --log "$work/log.txt" \
        2>/dev/null
}

# check NAME EXPR: EXPR over the snapshot `s` and the file `f` (Python), printed as the result.
check() {
    if python3 - "$work/state.json" "$2" "$3" <<'EOF'
import json, sys
s = json.load(open(sys.argv[1]))
f = json.load(open(sys.argv[2]))
sys.exit(0 if eval(sys.argv[3]) else 1)
EOF
    then
        echo "save_faults: $1: ok (best $(python3 -c "import json;print(json.load(open('$work/state.json'))['myScore'])"))"
    else
        echo "save_faults: $1: FAILED; file: $(tr -d '\n ' <"$2"); log:"
        grep 'prefs:' "$work/log.txt"
        failures=$((failures + 1))
    fi
}

# The lock held by another process.
mkdir -p "$work/lock"
echo '{"myScore": 1}' >"$work/lock/prefs.json"
touch "$work/lock/prefs.json.lock"
flock -x "$work/lock/prefs.json.lock" sleep "$hold" &
holder=$!
sleep 0.3
play "$work/lock"
check "lock held ${hold} s" "$work/lock/prefs.json" \
    "f['myScore'] == s['myScore'] > 1 and s['prefs'] == f and s['prefsPending'] == {}"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null

# A full disk, freed later.
if [ "$(id -u)" = 0 ] && mkdir -p "$work/full" && mount -t tmpfs -o size=256k tmpfs "$work/full"; then
    echo '{"myScore": 1}' >"$work/full/prefs.json"
    dd if=/dev/zero of="$work/full/filler" bs=4k 2>/dev/null
    (sleep "$full"; rm -f "$work/full/filler") &
    play "$work/full"
    check "disk full ${full} s" "$work/full/prefs.json" \
        "f['myScore'] == s['myScore'] > 1 and s['prefsPending'] == {}"
    wait
    umount "$work/full"
else
    echo "save_faults: disk full: skipped (needs root for a tmpfs)"
fi

# A dangling symbolic link in the lock's place.
mkdir -p "$work/link"
echo '{"myScore": 1}' >"$work/link/prefs.json"
ln -s "$work/link/made-through-the-link" "$work/link/prefs.json.lock"
play "$work/link"
check "dangling lock link" "$work/link/prefs.json" \
    "f['myScore'] == 1 and s['prefsPending'] == {'myScore': s['myScore']}"
if [ -e "$work/link/made-through-the-link" ]; then
    echo "save_faults: dangling lock link: FAILED; its target was created"
    failures=$((failures + 1))
fi

echo "save_faults: $failures failed"
[ "$failures" = 0 ]
