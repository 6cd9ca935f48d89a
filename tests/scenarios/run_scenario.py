#!/usr/bin/env python3
"""Runs one headless scenario: the game with a script, then checks the log and snapshots.

A scenario file:

    options: --scene Start --seed 1 --frames 700     (always run with --headless)
    script:                                           (script lines, up to "end")
    1 click StartBtn
    120 state $TMP/mid.json
    end
    expect exit 0
    expect log 点击了再来一局                         (a log line, exactly)
    expect log-start ads: cannot start                (a log line starting so)
    expect no-log 平台对象为空
    expect order 点击了再来一局 | 归伶                (log lines in this order)
    expect stderr unknown scene                       (a substring of stderr)
    expect stderr-lines 1                             (error lines on stderr)
    expect state isDie == true                        (the snapshot at exit)
    expect state shipPosition.0 < 0                   (a number picks a list's item)
    expect file $TMP/mid.json panels.ProgressBar == true
    expect same $TMP/a.json $TMP/b.json               (two snapshots identical)
    expect match labels.ScoreText myScore             (two snapshot values, same text)
    run options...                                    (a further run; $TMP is shared)
    window options...                                 (a run in a window, under xvfb-run)
    nodisplay options...                              (a windowed run with no display at all)
    needs xvfb                                        (skipped, and passed, without an X server)
    expect differ $TMP/a.json $TMP/b.json             (two snapshots not identical)
    expect unchanged positions $TMP/a.json $TMP/b.json (one value, the same in two snapshots)
    expect png $TMP/shot.png 1280 720                 (a PNG of that width and height)
    file $TMP/prefs-high.json {"myScore": 99999}      (a file written before the runs, folders made)

Run i's snapshot at exit is $TMP/state<i>.json and its log $TMP/log<i>.txt. Each log entry
starts with its level ("INFO: ", "WARN: ", "ERROR: "); the checks see the text after it. An entry
whose text holds line breaks (a file's contents) goes on over lines of their own, seen as they are.
The first run (an "options:" or "window" line) gets the script. A window run opens a real window
on a virtual X server (`xvfb-run -a`, SDL's x11 driver); every other run is --headless.

Values are JSON literals; operators: == != < <= > >= contains.
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


LEVEL = re.compile(r"^(INFO|WARN|ERROR): ")


def read_log(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    if lines and not LEVEL.match(lines[0]):
        fail("%s: the log does not start with a level: %r" % (path, lines[0]))
    return [LEVEL.sub("", line, count=1) for line in lines]


def lookup(doc, path):
    """A dotted path; a number picks a list's item ("shipPosition.0")."""
    node = doc
    for part in path.split("."):
        if isinstance(node, list) and part.isdigit() and int(part) < len(node):
            node = node[int(part)]
        elif isinstance(node, dict) and part in node:
            node = node[part]
        else:
            return None, False
    return node, True


def compare(actual, op, expected):
    if op == "==":
        return actual == expected
    if op == "!=":
        return actual != expected
    if op == "contains":
        return isinstance(actual, str) and expected in actual
    if not isinstance(actual, (int, float)) or isinstance(actual, bool):
        return False
    return {"<": actual < expected, "<=": actual <= expected,
            ">": actual > expected, ">=": actual >= expected}[op]


def x_server_problem():
    """Why no virtual X server can be had here, or None when one can."""
    if not shutil.which("xvfb-run"):
        return "xvfb-run is not installed (Debian package xvfb)"
    try:
        probe = subprocess.run(["xvfb-run", "-a", "true"], capture_output=True, text=True,
                               timeout=60)
    except (OSError, subprocess.TimeoutExpired) as e:
        return "xvfb-run cannot start a server: %s" % e
    if probe.returncode != 0:
        return "xvfb-run cannot start a server: %s" % (probe.stderr.strip()[-300:] or probe.returncode)
    return None


def main():
    exe, scenario = sys.argv[1], sys.argv[2]
    tmp = tempfile.mkdtemp(prefix="scenario-")
    sub = lambda s: s.replace("$TMP", tmp)
    lines = open(scenario, encoding="utf-8").read().splitlines()
    runs, script, checks = [], [], []
    in_script = False
    for raw in lines:
        line = raw.strip()
        if in_script:
            if line == "end":
                in_script = False
            else:
                script.append(sub(raw))
            continue
        if not line or line.startswith("#"):
            continue
        if line.startswith("options:") or line.startswith("run "):
            runs.append((False, shlex.split(sub(line.split(":", 1)[1] if line.startswith("options:") else line[4:]))))
        elif line.startswith("window "):
            runs.append((True, shlex.split(sub(line[7:]))))
        elif line.startswith("nodisplay "):
            runs.append(("nodisplay", shlex.split(sub(line[10:]))))
        elif line == "needs xvfb":
            problem = x_server_problem()
            if problem:
                print("skipped: %s: %s" % (os.path.basename(scenario), problem))
                sys.exit(0)
        elif line.startswith("file "):
            path, content = line[5:].split(" ", 1)
            os.makedirs(os.path.dirname(sub(path)), exist_ok=True)
            with open(sub(path), "w", encoding="utf-8") as f:
                f.write(content)
        elif line == "script:":
            in_script = True
        elif line.startswith("expect "):
            checks.append((len(runs) - 1, sub(line[7:])))
        else:
            fail("%s: cannot read line: %s" % (scenario, line))

    results = []
    for i, (windowed, opts) in enumerate(runs):
        log, state = os.path.join(tmp, "log%d.txt" % i), os.path.join(tmp, "state%d.json" % i)
        env = None
        if windowed == "nodisplay":
            # A player's run on a machine without a display: no driver named, none to reach.
            args = [exe, "--log", log, "--state", state]
            env = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        elif windowed:
            args = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", exe, "--log", log, "--state", state]
            # Under a sanitizer, the window system's own libraries (D-Bus, the GL driver) leak
            # what they keep for the process; that is not the game's to report.
            asan = os.environ.get("ASAN_OPTIONS", "")
            env = dict(os.environ, SDL_VIDEODRIVER="x11",
                       ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0")
        else:
            args = [exe, "--headless", "--log", log, "--state", state]
        if "--prefs" not in opts:
            args += ["--prefs", os.path.join(tmp, "prefs.json")]
        if script and i == 0:
            path = os.path.join(tmp, "script.txt")
            open(path, "w", encoding="utf-8").write("\n".join(script) + "\n")
            args += ["--script", path]
        proc = subprocess.run(args + opts, capture_output=True, text=True, timeout=600, env=env)
        log_lines = read_log(log) if os.path.exists(log) else []
        results.append((proc, log_lines, state))

    for run, check in checks:
        proc, log_lines, state = results[run]
        kind, _, rest = check.partition(" ")
        if kind == "exit":
            if proc.returncode != int(rest):
                fail("exit %d, expected %s; stderr: %s" % (proc.returncode, rest, proc.stderr.strip()[-500:]))
        elif kind == "stderr":
            if rest not in proc.stderr:
                fail("stderr lacks %r: %s" % (rest, proc.stderr.strip()[-500:]))
        elif kind == "stderr-lines":
            lines = [l for l in proc.stderr.splitlines()
                     if l.startswith(("skyvolley:", "ERROR: ")) or "error" in l]
            if len(lines) != int(rest):
                fail("%d error line(s) on stderr, expected %s: %s" % (len(lines), rest, proc.stderr.strip()[-500:]))
        elif kind == "log":
            if rest not in log_lines:
                fail("log lacks the line %r" % rest)
        elif kind == "log-start":
            if not any(l.startswith(rest) for l in log_lines):
                fail("log lacks a line starting %r" % rest)
        elif kind == "no-log":
            if rest in log_lines:
                fail("log has the line %r" % rest)
        elif kind == "order":
            want, pos = [w.strip() for w in rest.split("|")], 0
            for w in want:
                try:
                    pos = log_lines.index(w, pos) + 1
                except ValueError:
                    fail("log lacks %r in the order %s" % (w, want))
        elif kind in ("state", "file"):
            if kind == "file":
                path, rest = rest.split(" ", 1)
            else:
                path = state
            if not os.path.exists(path):
                fail("no snapshot %s; stderr: %s" % (path, proc.stderr.strip()[-500:]))
            doc = json.load(open(path, encoding="utf-8"))
            key, op, value = rest.split(" ", 2)
            actual, found = lookup(doc, key)
            if not found:
                fail("%s: no %s in the snapshot" % (path, key))
            if not compare(actual, op, json.loads(value)):
                fail("%s: %s is %r, expected %s %s" % (os.path.basename(path), key, actual, op, value))
        elif kind == "match":
            a, b = rest.split()
            doc = json.load(open(state, encoding="utf-8"))
            (va, fa), (vb, fb) = lookup(doc, a), lookup(doc, b)
            if not (fa and fb) or str(va) != str(vb):
                fail("%s is %r but %s is %r" % (a, va, b, vb))
        elif kind == "png":
            path, w, h = rest.split()
            if not os.path.exists(path):
                fail("no screenshot %s; stderr: %s" % (path, proc.stderr.strip()[-500:]))
            head = open(path, "rb").read(24)
            if head[1:4] != b"PNG":
                fail("%s is not a PNG" % path)
            size = (int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big"))
            if size != (int(w), int(h)):
                fail("%s is %dx%d, expected %sx%s" % (path, size[0], size[1], w, h))
        elif kind == "unchanged":
            key, a, b = rest.split()
            values = []
            for path in (a, b):
                if not os.path.exists(path):
                    fail("no snapshot %s; stderr: %s" % (path, proc.stderr.strip()[-500:]))
                value, found = lookup(json.load(open(path, encoding="utf-8")), key)
                if not found:
                    fail("%s: no %s in the snapshot" % (path, key))
                values.append(value)
            if values[0] != values[1]:
                fail("%s changed from %r to %r" % (key, values[0], values[1]))
        elif kind in ("same", "differ"):
            a, b = rest.split()
            for path in (a, b):
                if not os.path.exists(path):
                    fail("no snapshot %s; stderr: %s" % (path, proc.stderr.strip()[-500:]))
            da, db = json.load(open(a)), json.load(open(b))
            if kind == "same" and da != db:
                keys = sorted(k for k in set(da) | set(db) if da.get(k) != db.get(k))
                fail("snapshots differ in %s: %s %s" % (", ".join(keys), a, b))
            if kind == "differ" and da == db:
                fail("snapshots are the same: %s %s" % (a, b))
        else:
            fail("unknown check: " + check)
    print("ok: %s (%d runs, %d checks)" % (os.path.basename(scenario), len(runs), len(checks)))


if __name__ == "__main__":
    main()
