#!/usr/bin/env python3
"""Prints the unit table of `quillmap-cli list` JSON as a readable table."""
import json
import sys


def place(unit, locations):
    n = unit["location"]
    if n == -2:
        return "basic unit"
    if n == -1:
        return "not found"
    path = locations[n]["path"]
    return path + (" (implicit)" if locations[n]["implicit"] else "")


def main(path):
    with open(path, encoding="utf-8") as f:
        table = json.load(f)
    locations = table["locations"]
    print(f"{table['file']}{'  (restarted once for implicit locations)' if table['restarted'] else ''}")
    print(f"{'#':>4}  {'unit':<16} {'level':>5}  {'location':<40} uses")
    for u in table["units"]:
        uses = ", ".join(u["interface"])
        if u["implementation"]:
            uses += (" | " if uses else "| ") + ", ".join(u["implementation"])
        print(f"{u['index']:>4}  {u['name']:<16} {u['level']:>5}  {place(u, locations):<40} {uses}")


if __name__ == "__main__":
    main(sys.argv[1])
