#!/usr/bin/env python3
"""The build's font step: the game's face cut down to the characters the game can draw.

Usage: font_subset.py PYFTSUBSET FONT OUTPUT RECORD SOURCE_DIR...

The characters are every printable ASCII one and the Latin-1 and punctuation blocks (numbers,
names and messages of any kind in the game's own words), and whatever else the string literals
of SOURCE_DIR's C++ files hold outside log lines (the ad overlay's star, its middle dot and times
sign, the ellipsis of the boot screen, ...). A character the subset lacks draws as the atlas's
fallback, as one missing from the full face does. Outlines, hinting, metrics and kerning of the
kept glyphs stay as they are, so every text looks the same.

The build runs this whenever a source file changes; when the characters, the face and this
script are what the last subset was made from (RECORD holds them, and the file made), OUTPUT is left as it
is, untouched.
"""

import pathlib
import re
import subprocess
import sys

BASE = [(0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x2027), (0x2030, 0x203A), (0x2190, 0x2193),
        (0x2212, 0x2212), (0xFFFD, 0xFFFD)]
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r"\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})")


def literal_chars(root):
    found = set()
    for path in sorted(pathlib.Path(root).rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for line in path.read_text(encoding="utf-8").splitlines():
            code = line.split("//", 1)[0] if not line.lstrip().startswith("#") else ""
            if "Log::" in code:
                continue
            for text in LITERAL.findall(code):
                for m in ESCAPE.finditer(text):
                    found.add(int(m.group(1) or m.group(2), 16))
                found.update(ord(c) for c in ESCAPE.sub("", text) if ord(c) >= 0x80)
    return found


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    tool, font, output, record, roots = argv[0], argv[1], argv[2], argv[3], argv[4:]
    codes = {c for lo, hi in BASE for c in range(lo, hi + 1)}
    for root in roots:
        codes |= literal_chars(root)
    unicodes = ",".join("U+%04X" % c for c in sorted(codes))
    face = pathlib.Path(font).stat()
    made_from = "%s\n%s %d %d\n%s\n" % (unicodes, font, face.st_size, face.st_mtime_ns,
                                         pathlib.Path(__file__).read_text(encoding="utf-8"))
    record, out = pathlib.Path(record), pathlib.Path(output)

    def made(path):  # what the subset was made from, and the file it made
        st = path.stat()
        return made_from + "%d %d\n" % (st.st_size, st.st_mtime_ns)

    if out.exists() and record.exists() and record.read_text() == made(out):
        return 0
    done = subprocess.run([tool, font, "--output-file=" + output, "--unicodes=" + unicodes,
                           "--notdef-outline", "--name-IDs=*", "--name-languages=*",
                           "--drop-tables+=FFTM", "--legacy-kern"]).returncode
    if done == 0:
        record.write_text(made(out))
    return done


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
