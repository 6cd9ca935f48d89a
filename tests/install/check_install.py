#!/usr/bin/env python3
"""Installs the build under a scratch prefix and plays the installed game as a player would.

Usage: check_install.py BUILD_DIR CMAKE

Checks that the install tree holds the game, its assets (with the font), the menu entry and a
256 x 256 PNG icon, then runs bin/skyvolley headless from another folder with no --assets: it
must find share/skyvolley by itself, read its ad-unit file and font, and reach the "Start" menu.
The .deb built from the same tree is checked by hand (README: "Installing").
"""
import json
import os
import struct
import subprocess
import sys
import tempfile


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def main():
    build, cmake = sys.argv[1], sys.argv[2]
    root = tempfile.mkdtemp(prefix="skyvolley-install-")
    prefix = os.path.join(root, "usr")
    proc = subprocess.run([cmake, "--install", build, "--prefix", prefix],
                          capture_output=True, text=True)
    if proc.returncode != 0:
        fail("cmake --install: " + proc.stderr.strip()[-500:])

    for rel in ["bin/skyvolley",
                "share/skyvolley/AdIDText/AndroidAdID.json",
                "share/skyvolley/fonts/DejaVuSans.ttf",
                "share/skyvolley/fonts/DejaVuSans-Bold.ttf",
                "share/applications/skyvolley.desktop",
                "share/icons/hicolor/256x256/apps/skyvolley.png"]:
        if not os.path.isfile(os.path.join(prefix, rel)):
            fail("the install tree lacks " + rel)

    desktop = open(os.path.join(prefix, "share/applications/skyvolley.desktop")).read()
    for line in ["[Desktop Entry]", "Type=Application", "Exec=skyvolley", "Icon=skyvolley"]:
        if line not in desktop.splitlines():
            fail("skyvolley.desktop lacks the line " + line)

    png = open(os.path.join(prefix, "share/icons/hicolor/256x256/apps/skyvolley.png"), "rb").read(32)
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        fail("the icon is not a PNG")
    size = struct.unpack(">II", png[16:24])
    if size != (256, 256):
        fail("the icon is %dx%d, not 256x256" % size)

    # From an unrelated folder, so nothing is found by the current directory.
    run = os.path.join(root, "elsewhere")
    os.makedirs(run)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    proc = subprocess.run([os.path.join(prefix, "bin/skyvolley"), "--headless", "--frames", "5",
                           "--state", "s.json", "--log", "log.txt", "--prefs", "prefs.json"],
                          cwd=run, env=env, capture_output=True, text=True, timeout=120)
    if proc.returncode != 0:
        fail("the installed game exited %d: %s" % (proc.returncode, proc.stderr.strip()[-500:]))
    log = open(os.path.join(run, "log.txt"), encoding="utf-8").read()
    for bad in ["cannot read", "cannot load font"]:
        if bad in log:
            fail("the installed game logged %r:\n%s" % (bad, log[-800:]))
    if "json内容：" not in log:
        fail("the installed game did not read its ad-unit file:\n" + log[-800:])
    state = json.load(open(os.path.join(run, "s.json"), encoding="utf-8"))
    if state.get("scene") != "Start":
        fail("the installed game is in scene %r after 5 frames, not Start" % state.get("scene"))
    print("ok: installed under %s and reached the Start menu" % prefix)
    subprocess.run(["rm", "-rf", root])


if __name__ == "__main__":
    main()
