#!/usr/bin/env python3
"""Checks the include layering that the folders' READMEs state.

Usage: check_includes.py SOURCE_ROOT

- Each top-level folder includes only the folders it builds on ("platform/…" from game/,
  never "content/…"); content/ wires everything together.
- Outside platform/ (and its own tests and benchmarks), nothing includes SDL, Box2D or
  nlohmann: the game sees only the runtime's types. The one exception is SDL_main.h in
  content/main.cpp: the entry point is SDL's.
- Within the runtime, drawing does not reach up into the app loop or input, and compat/ (the
  standard library's gaps) includes no other folder of the runtime.
- No two folders of the runtime include each other: when they do, one is part of the other or
  a small unit is missing between them (a cycle is reported once, by its two folders).

Prints one line per offending include (FILE:LINE: what) and exits 1 if there is any.
"""

import pathlib
import re
import sys

# Folder -> the top-level folders its files may include.
ALLOWED = {
    "platform": {"platform"},
    "game": {"platform", "ads", "social", "game"},
    "screens": {"platform", "game", "ads", "social", "screens"},
    "ads": {"platform", "ads"},
    "social": {"platform", "social"},
    "content": {"platform", "game", "screens", "ads", "social", "content"},
}
# Sub-folders of platform/ and the platform folders they must not include (their own files aside).
PLATFORM_FORBIDDEN = {
    "platform/render": ("platform/app/", "platform/input/"),
    "platform/compat": ("platform/",),
}
# Folders that may see the libraries behind the runtime.
THIRD_PARTY_OK = ("platform/", "tests/platform/", "tests/support/", "bench/", "tools/")
# Single files outside them that need one header: the entry point must be SDL's.
THIRD_PARTY_FILES = {"content/main.cpp": ("SDL_main.h",)}
THIRD_PARTY = re.compile(r"^(SDL[^/]*\.h|SDL2/|box2d/|nlohmann/|png\.h)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = ("*.h", "*.hpp", "*.cpp")


def check(root: pathlib.Path):
    problems = []
    folders = list(ALLOWED) + ["tests", "bench", "tools"]
    # (including folder, included folder) -> the first include that makes the edge
    edges = {}
    for folder in folders:
        for pattern in SOURCES:
            for path in sorted((root / folder).rglob(pattern)):
                rel = path.relative_to(root).as_posix()
                if rel.startswith(("build", "tests/layering/")):
                    continue
                problems += check_file(root, rel, edges)
    problems += cycles(edges)
    return problems


def platform_folder(path):
    """platform/core/x.h -> "platform/core"; None outside a folder of the runtime."""
    parts = path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 and parts[0] == "platform" else None


def cycles(edges):
    problems = []
    for (a, b), where in sorted(edges.items()):
        if a < b and (b, a) in edges:
            problems.append(f"{where}: {a}/ and {b}/ include each other (also {edges[(b, a)]})")
    return problems


def check_file(root, rel, edges):
    problems = []
    top = rel.split("/", 1)[0]
    with open(root / rel, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, target = m.groups()
            where = f"{rel}:{number}: "
            source_folder, target_folder = platform_folder(rel), platform_folder(target)
            if kind == '"' and source_folder and target_folder and source_folder != target_folder:
                edges.setdefault((source_folder, target_folder), f"{rel}:{number}")
            if kind == "<" and THIRD_PARTY.match(target):
                allowed = rel.startswith(THIRD_PARTY_OK) or target in THIRD_PARTY_FILES.get(rel, ())
                if not allowed:
                    problems.append(where + f"includes <{target}>; only platform/ may see it")
                continue
            if kind != '"':
                continue
            target_top = target.split("/", 1)[0]
            if target_top not in ALLOWED:
                continue  # a header next to the file, or a test's support header
            if top in ALLOWED and target_top not in ALLOWED[top]:
                problems.append(where + f'includes "{target}"; {top}/ may include only '
                                + ", ".join(sorted(ALLOWED[top])))
            for sub, forbidden in PLATFORM_FORBIDDEN.items():
                if (rel.startswith(sub + "/") and target.startswith(forbidden)
                        and not target.startswith(sub + "/")):
                    problems.append(where + f'includes "{target}"; {sub}/ must not reach '
                                    + " or ".join(forbidden))
    return problems


def main():
    if len(sys.argv) != 2:
        print("usage: check_includes.py SOURCE_ROOT", file=sys.stderr)
        return 2
    problems = check(pathlib.Path(sys.argv[1]))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layering", file=sys.stderr)
        return 1
    print("layering: every include keeps to its folder's rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
