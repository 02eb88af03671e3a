#!/usr/bin/env python3
"""Keeps the source folders layered.

Every folder under src/ is a layer. A file may include headers of its own
folder and of the folders below it, never of a folder above: the core
(platform, analysis, settings, project, model, word) never reaches a window, the
command line or the Qt renderer, and includes no Qt header at all. The front
ends (ui, cli, expert, install, bugreport) sit on top and may include
anything. The Qt renderer (render) draws for the front ends and may use the
core and Qt.

With --program, also checks that each named program loads no Qt library:
the command line starts without Qt and hands PNG and PDF to a second
program.

Usage: check_layers.py SRC_DIR [--program PATH]...
Prints each breach as "file:line: message" and exits 1 when there is one.
"""

import argparse
import os
import re
import subprocess
import sys

CORE = ("platform", "analysis", "settings", "project", "model", "word")
FRONT_ENDS = ("ui", "cli", "expert", "install", "bugreport")

# What each folder may include besides itself.
BELOW = {
    "platform": set(),
    "analysis": {"platform"},
    "settings": {"analysis", "platform"},
    "project": {"settings", "analysis", "platform"},
    "model": {"project", "settings", "analysis", "platform"},
    "word": {"model", "project", "settings", "analysis", "platform"},
    "render": set(CORE),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Qt\w*/)?Q[A-Za-z]\w*(\.h)?$")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def breaches_of_file(path, folder, known_folders):
    allowed = BELOW.get(folder)
    if allowed is None:
        return  # a front end, or a folder that is not layered
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(2)
            if folder != "render" and QT_HEADER.match(name):
                yield number, f"{folder}/ includes the Qt header <{name}>"
                continue
            top = name.split("/", 1)[0] if "/" in name else None
            if top in known_folders and top != folder and top not in allowed:
                yield number, f"{folder}/ includes {name}, a header of the layer {top}/ above it"


def layer_breaches(src_dir):
    known = set(CORE) | set(FRONT_ENDS) | {"render"}
    known |= {d for d in os.listdir(src_dir) if os.path.isdir(os.path.join(src_dir, d))}
    for folder in sorted(os.listdir(src_dir)):
        top = os.path.join(src_dir, folder)
        if not os.path.isdir(top):
            continue
        for root, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(root, name)
                for number, message in breaches_of_file(path, folder, known):
                    yield f"{os.path.relpath(path, os.path.dirname(src_dir))}:{number}: {message}"


def qt_libraries(program):
    """The Qt libraries among the program's direct dependencies."""
    result = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, check=True)
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", result.stdout)
    return [lib for lib in needed if lib.startswith("libQt")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("src_dir")
    parser.add_argument("--program", action="append", default=[])
    args = parser.parse_args()
    breaches = list(layer_breaches(os.path.abspath(args.src_dir)))
    for program in args.program:
        for lib in qt_libraries(program):
            breaches.append(f"{program}: loads {lib}; it must start without Qt")
    for breach in breaches:
        print(breach)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
