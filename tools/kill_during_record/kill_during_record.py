#!/usr/bin/env python3
"""Kills recorded runs at random moments and checks that every recording they leave replays.

    tools/kill_during_record/kill_during_record.py build/skyvolley [--kills N] [--seed S]
                                                   [--window] [--keep DIR]

Each round starts a recorded run of "Main" steered by a dense script (the pointer moves every
frame, keys, a pad's stick and the frame time change every few frames, so the recording grows
by a line or more a frame), SIGKILLs it after a random delay, and checks the recording it left:
it starts with the recording's mark, holds whole lines only (it ends with a line break), and its
replay (`--headless --script`, no --frames) ends by itself, with status 0, after the last frame
the recording holds. `--window` runs the recorded runs in a real window on a virtual X server
(`xvfb-run -a`); the replays are headless. Prints one line per problem and a summary; exit
status 1 if any recording was cut mid-line or did not replay to its end.
"""
import argparse
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

MARK = "# Sky Volley recording"
KEYS = ["Left", "Right", "Left Shift", "Up", '"Keypad #"', '"\\v"']


def dense_script(frames):
    lines = ["1 down 270 700"]
    for f in range(2, frames):
        lines.append("%d move %d %d" % (f, 200 + (f * 7) % 140, 600 + (f * 13) % 200))
        if f % 5 == 0:
            key = KEYS[(f // 5) % len(KEYS)]
            lines.append("%d key %s %s" % (f, key, "down" if (f // 5) % 2 else "up"))
        if f % 11 == 0:
            lines.append("%d pad axis %.2f %.2f" % (f, ((f % 21) - 10) / 10, ((f % 17) - 8) / 8))
        if f % 3 == 0:
            lines.append("%d dt %s" % (f, ["0.0166666675", "0.0138888892", "0.0194444451"][f % 9 // 3]))
    lines.append("%d up" % frames)
    return "\n".join(lines) + "\n"


def last_frame(text):
    frame = 0
    for line in text.splitlines():
        words = line.split()
        if words and not words[0].startswith("#"):
            frame = max(frame, int(words[0]))
    return frame


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("game")
    ap.add_argument("--kills", type=int, default=30)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--window", action="store_true")
    ap.add_argument("--keep", help="keep every recording in this folder")
    a = ap.parse_args()
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="sv_kill_record_")
    script = os.path.join(work, "dense.txt")
    with open(script, "w") as f:
        f.write(dense_script(200000))
    print("kill_during_record: seed %d, %d kills, %s runs" % (seed, a.kills, "windowed" if a.window else "headless"))
    problems = 0
    replayed = 0
    sizes = []
    for k in range(a.kills):
        rec = os.path.join(a.keep or work, "rec%d.txt" % k)
        run_seed = rng.randrange(1000)
        cmd = [a.game, "--scene", "Main", "--seed", str(run_seed), "--script", script, "--record", rec,
               "--prefs", os.path.join(work, "prefs%d.json" % k)]
        if a.window:
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"] + cmd
        else:
            cmd.insert(1, "--headless")
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        time.sleep(rng.uniform(0.5 if a.window else 0.2, 5.0 if a.window else 2.0))
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        if not os.path.exists(rec):
            print("kill %d: no recording yet (killed before it opened)" % k)
            continue
        data = open(rec, "rb").read()
        sizes.append(len(data))
        if not data.startswith(MARK.encode()):
            print("kill %d: %s does not start with the recording's mark" % (k, rec))
            problems += 1
            continue
        if not data.endswith(b"\n"):
            print("kill %d: %s ends mid-line: %r" % (k, rec, data[-40:]))
            problems += 1
        text = data.decode("utf-8", "replace")
        want = last_frame(text)
        state = os.path.join(work, "state%d.json" % k)
        replay = [a.game, "--headless", "--scene", "Main", "--seed", str(run_seed), "--script", rec,
                  "--state", state, "--prefs", os.path.join(work, "replay-prefs%d.json" % k)]
        try:
            r = subprocess.run(replay, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600, text=True)
        except subprocess.TimeoutExpired:
            print("kill %d: the replay of %s did not end" % (k, rec))
            problems += 1
            continue
        if r.returncode != 0:
            print("kill %d: the replay of %s failed (%d): %s" % (k, rec, r.returncode, r.stderr.strip()[-300:]))
            problems += 1
            continue
        frame = json.load(open(state)).get("frame")
        if frame != want:
            print("kill %d: the replay of %s ended at frame %s, the recording holds %d" % (k, rec, frame, want))
            problems += 1
            continue
        replayed += 1
    if sizes:
        print("recordings: %d to %d bytes" % (min(sizes), max(sizes)))
    print("%d kills, %d recordings replayed to their end, %d problems" % (a.kills, replayed, problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
