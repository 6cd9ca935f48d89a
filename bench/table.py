#!/usr/bin/env python3
"""Runs the benchmarks and prints one table: each measure, its goal, the figure measured and,
where there is one, the bare reference beside it (and the ratio).

Usage: table.py BUILD_DIR

The windowed start-up and memory rows need an X display; without DISPLAY an Xvfb server is
started for them (its own start is not timed) when Xvfb is installed, else they are skipped.
Nothing here asserts: a figure past its goal is marked, not failed.
"""

import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time


def run(cmd, env=None):
    out = subprocess.run(cmd, capture_output=True, text=True, env=env)
    if out.returncode != 0:
        sys.stderr.write("%s failed:\n%s\n" % (" ".join(map(str, cmd)), out.stderr[-2000:]))
        return None
    return out.stdout


def start_xvfb():
    """A private X server for the windowed rows; returns (process, display) or (None, None)."""
    for n in range(90, 100):
        if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
            continue
        try:
            proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        except FileNotFoundError:
            return None, None
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                return proc, ":%d" % n
            time.sleep(0.05)
        proc.kill()
        return None, None
    return None, None


def google_medians(cmd):
    """name -> (median real time, counters) from a Google Benchmark run with repetitions."""
    text = run(cmd + ["--benchmark_format=json", "--benchmark_repetitions=7",
                      "--benchmark_enable_random_interleaving=true",
                      "--benchmark_report_aggregates_only=true"])
    if text is None:
        return {}
    found = {}
    for b in json.loads(text)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        found[b["run_name"].split("/iterations")[0]] = b
    return found


def paired_medians(cmd, repetitions):
    """name -> the repetition of a paired run whose ratio is the median one: its two costs
    belong together (a shared machine moves both between repetitions, not their ratio)."""
    text = run(cmd + ["--benchmark_format=json", "--benchmark_repetitions=%d" % repetitions,
                      "--benchmark_enable_random_interleaving=true"])
    if text is None:
        return {}
    runs = {}
    for b in json.loads(text)["benchmarks"]:
        if b.get("run_type") == "iteration" and "ratio" in b:
            runs.setdefault(b["run_name"].split("/iterations")[0], []).append(b)
    return {name: sorted(reps, key=lambda b: b["ratio"])[len(reps) // 2]
            for name, reps in runs.items()}


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    bench = build / "bench"
    rows = []  # (measure, goal, figure, reference, ratio, met)

    def row(measure, goal, figure, reference="", ratio="", met=None):
        rows.append((measure, goal, figure, reference, ratio, met))

    # --- start-up and memory (whole processes) ---
    env = dict(os.environ)
    xvfb = None
    if not env.get("DISPLAY"):
        xvfb, display = start_xvfb()
        if display:
            env["DISPLAY"] = display
    frames = {}
    try:
        text = run([str(bench / "bench_startup"), "--json"], env=env)
        if env.get("DISPLAY"):
            # The main thread's CPU a frame in a window (software renderer, 60 fps), the bare
            # program measured before and after the game's phases, in the same server.
            soft = dict(env, SDL_RENDER_DRIVER="software", SDL_FRAMEBUFFER_ACCELERATION="0",
                        SDL_AUDIODRIVER="dummy")
            bare = []
            for step in ("bare", "live", "paused", "menu", "bare"):
                cmd = ([str(bench / "sv_bare_frames")] if step == "bare" else
                       [str(bench / "sv_frame_cpu"), "--phase", step])
                out = run(cmd, env=soft)
                if out:
                    got = json.loads(out.strip().splitlines()[-1])
                    if step == "bare":
                        bare.append(got["cpuMsMedian"])
                    else:
                        frames[step] = got
            if bare:
                frames["bare"] = sorted(bare)[len(bare) // 2]
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    if text:
        s = json.loads(text)
        for f in s["frames"]:
            where = "windowed" if f["windowed"] else "headless"
            ratio = f["ms"] / f["bareMs"]
            if f["until"] == "menu":
                limit = 1.25 if f["windowed"] else 1.5
                row("first menu frame on screen, %s (ms)" % where, "<= %gx bare" % limit,
                    "%.1f" % f["ms"], "%.1f" % f["bareMs"], "%.2fx" % ratio,
                    f["ok"] and ratio <= limit)
            else:
                row("first frame on screen, %s (ms)" % where, "(shown for reference)",
                    "%.1f" % f["ms"], "%.1f" % f["bareMs"], "%.2fx" % ratio)
        for g in s["games"]:
            where = "windowed" if g["windowed"] else "headless"
            limit = 30 if g["windowed"] else 16
            row("peak RSS over a whole game, %s (MiB)" % where, "<= %d MiB" % limit,
                "%.1f" % g["peakMiB"], met=g["ok"] and g["peakMiB"] <= limit)
        if not s["display"]:
            row("windowed rows", "", "skipped: no X display")

    if frames.get("live"):
        live, bare = frames["live"]["cpuMsMedian"], frames.get("bare", 0)
        row("windowed CPU a frame, live play (ms, software renderer)", "<= 1.0 ms",
            "%.2f" % live, "%.2f" % bare if bare else "", "%.2fx" % (live / bare) if bare else "",
            live <= 1.0)
        for phase, what in (("paused", "a paused game"), ("menu", "the still menu")):
            if frames.get(phase):
                ms = frames[phase]["cpuMsMedian"]
                row("windowed CPU a frame, %s (ms)" % what, "<= 25% of live play",
                    "%.2f (%.0f%%)" % (ms, 100 * ms / live), met=ms <= 0.25 * live)
        worst = frames["live"]
        row("worst frame after the first menu frame (ms CPU)", "<= 16 ms",
            "%.1f (frame %d, %s)" % (worst["worstMs"], worst["worstFrame"], worst["worstScene"]),
            met=worst["worstMs"] <= 16)

    # --- play: allocations and speed ---
    text = run([str(bench / "bench_play"), "--json"])
    if text:
        p = json.loads(text)
        row("heap allocations per live frame (frames 2000-4000)", "0",
            "%.3f" % p["allocsPerFrame"], met=p["allocsPerFrame"] < 0.01)
        row("headless play, median x real time (live phase)", ">= 1000x",
            "%.0f (min %.0f, max %.0f)" % (p["realTimeMedian"], p["realTimeMin"],
                                           p["realTimeMax"]),
            met=p["realTimeMedian"] >= 1000)

    # --- difficulty: how long a game lasts, five seeds ---
    text = run([str(bench / "bench_game_length"), "--json"])
    if text:
        g = json.loads(text)
        idle, bot = g["noInput"]["median"], g["bot"]["median"]
        row("game length without input, median of 5 seeds (s)", "about 60 s", "%.0f" % idle,
            met=45 <= idle <= 80)
        row("game length of the autoplay bot, median of 5 seeds (s)", "180-300 s", "%.0f" % bot,
            met=180 <= bot <= 300)

    # --- sound: the loudest stretch of play through the real mixer (about 25 s) ---
    text = run([str(bench / "bench_mix"), "--json"])
    if text:
        m = json.loads(text)
        row("boss fight mix, clipped samples (20 s, disk audio)", "0", "%d" % m["clipped"],
            met=m["clipped"] == 0)
        row("boss fight mix, peak (dBFS)", "<= -1 dBFS", "%.2f (RMS %.1f)" % (m["peakDb"], m["rmsDb"]),
            met=m["peakDb"] <= -0.99)

    # --- physics: the engine's frame against the bare Box2D step ---
    # The paired runs: both worlds in one process, in alternating turns, so the ratio is taken
    # on the same machine state (separate runs of each swing more than the margin measured);
    # each row shows the repetition with the median ratio.
    phys = paired_medians([str(bench / "bench_physics"), "--benchmark_filter=BM_Paired"],
                          repetitions=5)
    for load, name in (("idle", "BM_PairedIdle"), ("game", "BM_PairedGame")):
        found = {n: phys.get("%s/%d" % (name, n)) for n in (1000, 10000)}
        for n, b in found.items():
            if not b:
                continue
            extra = ", %.0f contacts" % b["contacts"] if "contacts" in b else ""
            row("physics frame, %s load, %d bodies (us)%s" % (load, n, extra),
                "<= 1.1x bare Box2D",
                "%.0f" % b["engine_us"], "%.0f" % b["bare_us"], "%.2fx" % b["ratio"],
                b["ratio"] <= 1.1)
        if found[1000] and found[10000]:
            # The engine's growth over Box2D's is the ratio at 10,000 over the ratio at 1,000.
            e = found[10000]["engine_us"] / found[1000]["engine_us"]
            b = found[10000]["bare_us"] / found[1000]["bare_us"]
            growth = found[10000]["ratio"] / found[1000]["ratio"]
            row("physics cost growth 1,000 -> 10,000, %s load" % load,
                "no faster than Box2D's", "%.1fx" % e, "%.1fx" % b, "%.2f" % growth,
                growth <= 1.1)

    # --- rendering: the software path against bare SDL_RenderGeometry ---
    rend = google_medians([str(bench / "bench_render"),
                           "--benchmark_filter=BM_SoftwareFrame/|BM_BareGeometry"])
    for args, what in (("2000/1", "some turned"), ("2000/0", "upright"),
                       ("2000/2", "turned, over a background")):
        e, b = rend.get("BM_SoftwareFrame/" + args), rend.get("BM_BareGeometry/" + args)
        if e and b:
            ratio = e["real_time"] / b["real_time"]
            row("2,000 sprites, software path, %s (ms)" % what, "<= 0.30x bare geometry",
                "%.1f" % e["real_time"], "%.1f" % b["real_time"], "%.2fx" % ratio,
                ratio <= 0.30)

    # --- size: what a player downloads ---
    mb = 1e6
    assets = build / "assets"
    if assets.is_dir():
        total = sum(f.stat().st_size for f in assets.rglob("*") if f.is_file())
        row("baked assets (MB)", "<= 3 MB", "%.2f" % (total / mb), met=total <= 3 * mb)
    game = build / "skyvolley"
    if game.is_file():
        stripped = pathlib.Path(tempfile.mkdtemp()) / "skyvolley"
        if run(["strip", "-o", str(stripped), str(game)]) is not None:
            size = stripped.stat().st_size
            row("stripped binary (MB)", "<= 1.5 MB", "%.2f" % (size / mb), met=size <= 1.5 * mb)
            stripped.unlink()
        stripped.parent.rmdir()
    debs = sorted((build.parent / "build-package").glob("skyvolley_*.deb"),
                  key=lambda f: f.stat().st_mtime)
    if debs:
        size = debs[-1].stat().st_size
        row(".deb (MB, %s)" % debs[-1].name, "<= 3 MB", "%.2f" % (size / mb), met=size <= 3 * mb)
    else:
        row(".deb (MB)", "<= 3 MB", "no package: make package")

    # --- the web build in Chromium (tests/web/bench.sh), when it has been built ---
    site = pathlib.Path(os.environ.get("SKYVOLLEY_WEB_BUILD", build.parent / "build-web"))
    web_bench = pathlib.Path(__file__).resolve().parent.parent / "tests" / "web" / "bench.sh"
    text = run([str(web_bench), str(site), "--json"]) if (site / "index.html").exists() else None
    if text:
        w = json.loads(text)
        gzip_mb = w["weight"]["gzip"] / 1e6
        row("web: page weight of the first visit, gzip (MB)", "<= 3 MB", "%.2f" % gzip_mb,
            met=gzip_mb <= 3)
        f = w["firstMenuFrame"]
        if f["bareMs"]:
            row("web: first menu frame after navigation (ms)", "<= 2x bare SDL page",
                "%.0f" % f["ms"], "%.0f" % f["bareMs"], "%.2fx" % f["ratio"], f["ratio"] <= 2)
        else:
            row("web: first menu frame after navigation (ms)", "(no bare page)", "%.0f" % f["ms"])
        for p in (w["play"], w["play1x"]):
            at = "%gx" % p["deviceScaleFactor"]
            row("web: main-thread time per live frame at %s, median (ms)" % at, "<= 2 ms",
                "%.2f (p95 %.2f, %d fps)" % (p["medianMs"], p["p95Ms"], p["fps"]),
                met=p["medianMs"] <= 2)
            row("web: long tasks (> 50 ms) after the first menu frame at %s" % at, "0",
                "%d" % p["longTasksAfterMenu"] +
                (" (longest %.0f ms)" % p["longestTaskMs"] if p["longTasksAfterMenu"] else ""),
                met=p["longTasksAfterMenu"] == 0)
    elif not (site / "index.html").exists():
        row("web rows", "", "skipped: no site at %s (make web-build)" % site)

    headers = ("measure", "goal", "figure", "bare", "ratio", "")
    table = [headers] + [(m, g, f, r, q, "" if ok is None else ("met" if ok else "NOT MET"))
                         for m, g, f, r, q, ok in rows]
    widths = [max(len(str(line[i])) for line in table) for i in range(len(headers))]
    for i, line in enumerate(table):
        print("  ".join(str(c).ljust(w) for c, w in zip(line, widths)).rstrip())
        if i == 0:
            print("  ".join("-" * w for w in widths).rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
