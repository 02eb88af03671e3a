#!/usr/bin/env python3
"""The report of bench/run: a table for the start-up, then one per project,
each figure against its goal, read from the measurements bench/run left in
WORK.

Usage: report.py [--baseline LABEL] [--books NAMES] WORK PROJECT...

With --baseline, a "Before" column shows the baseline's figure next to the
current one wherever the baseline measured it, and a last table compares
what a user sees from both builds (the list JSON, the draw JSON, the EMF),
byte for byte. Goals come from the environment (GOAL_*) and the system
calls counted as touching files from FS_CALLS, as bench/run sets them.
Fails when a measurement is missing or cannot be read: a figure is never
reported empty, save a baseline's window figures when its window_bench did
not end in time (the report says so).
"""

import argparse
import json
import os
import re
import struct
import sys

BUILDS = ("now", "before")


def fail(message):
    sys.exit(f"bench/report.py: {message}")


def read_text(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        fail(f"cannot read {path}: {e.strerror}")


def read_json(path):
    try:
        return json.loads(read_text(path))
    except json.JSONDecodeError as e:
        fail(f"{path} is not JSON: {e}")


def goal(name):
    value = os.environ.get(name)
    if value is None:
        fail(f"no goal {name} in the environment")
    return float(value)


def verdict(ok):
    return "PASS" if ok else "MISS"


def suffix(build):
    return "" if build == "now" else f" ({build})"


def milliseconds(seconds):
    value = seconds * 1e3
    return f"{value:.3f}" if value < 10 else f"{value:.1f}"


def ms(seconds):
    return milliseconds(seconds) + " ms"


def ratio_text(value):
    return f"{value:.2f}x"


# --- Rows and tables --------------------------------------------------------

class Row:
    """One figure: its value for each build (None where a build has none),
    its goal and, for the current build, the result."""

    def __init__(self, figure, values, goal_text="", passes=None):
        self.figure = figure
        self.values = values
        self.goal_text = goal_text
        self.passes = passes

    def cells(self, with_before):
        cells = [self.figure, self.values.get("now") or ""]
        if with_before:
            cells.append(self.values.get("before") or "")
        result = "" if self.passes is None else verdict(self.passes)
        return cells + [self.goal_text, result]


def per_build(function, builds):
    """{build: function(build)} for the builds it gives a value for."""
    values = {}
    for build in builds:
        value = function(build)
        if value is not None:
            values[build] = value
    return values


def print_table(title, rows, with_before):
    header = ["Figure", "Measured"] + (["Before"] if with_before else []) + ["Goal", "Result"]
    lines = [header] + [row.cells(with_before) for row in rows]
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    print()
    print(title)
    for line in lines:
        print("  ".join(cell.ljust(w) for cell, w in zip(line, widths)).rstrip())


# --- Measurements -----------------------------------------------------------

def hyperfine_results(path):
    """hyperfine's results by command name."""
    return {r["command"]: r for r in read_json(path)["results"]}


def wall(result):
    return f"{ms(result['mean'])} ± {milliseconds(result['stddev'] or 0.0)}"


def cpu(result):
    return result["user"] + result["system"]


def table_summary(path):
    table = read_json(path)
    units = table["units"]
    return {
        "entries": len(units),
        "missing": sum(1 for u in units if u["location"] == -1),
        "implicit": sum(1 for l in table["locations"] if l.get("implicit")),
        "restarted": bool(table.get("restarted")),
    }


def system_calls(path):
    """strace -c -U calls,name: {call: count}, without the total."""
    calls = {}
    for line in read_text(path).splitlines():
        fields = line.split()
        if len(fields) == 2 and fields[0].isdigit() and fields[1] != "total":
            calls[fields[1]] = calls.get(fields[1], 0) + int(fields[0])
    if not calls:
        fail(f"{path} holds no count of system calls")
    return calls


def figure_line(path, pattern):
    """The capture of the last line of a program's output matching pattern."""
    matches = re.findall(pattern, read_text(path), re.MULTILINE)
    if not matches:
        fail(f"{path} has no line matching {pattern!r}")
    return matches[-1]


def window_figures(path):
    number = r"([0-9.]+) ms"
    return {
        "list": float(figure_line(path, rf"^list: {number}$")),
        "window": float(figure_line(path, rf"^window: {number}, .*$")),
        "full": float(figure_line(path, rf"^window-full: {number}$")),
        "paint": float(figure_line(path, rf"^paint: {number}$")),
        "zoom": float(figure_line(path, rf"^paint-zoom-1024: {number}$")),
    }


# --- Tables -----------------------------------------------------------------

def startup_rows(work, builds):
    results = hyperfine_results(os.path.join(work, "startup.json"))
    empty = results.get("empty program") or fail("startup.json has no empty program")
    version = per_build(lambda b: results.get(f"quillmap-cli --version{suffix(b)}"), builds)
    if "now" not in version:
        fail("startup.json has no quillmap-cli --version")
    goal_cpu = goal("GOAL_STARTUP_CPU")
    cpu_ratio = {b: cpu(r) / cpu(empty) for b, r in version.items()}
    wall_ratio = {b: r["mean"] / empty["mean"] for b, r in version.items()}
    return [
        Row("empty program: wall", {"now": wall(empty)}),
        Row("empty program: CPU (user + system)", {"now": ms(cpu(empty))}),
        Row("quillmap-cli --version: wall", {b: wall(r) for b, r in version.items()}),
        Row("quillmap-cli --version: CPU (user + system)",
            {b: ms(cpu(r)) for b, r in version.items()}),
        Row("--version / empty program, wall", {b: ratio_text(v) for b, v in wall_ratio.items()}),
        Row("--version / empty program, CPU", {b: ratio_text(v) for b, v in cpu_ratio.items()},
            f"<= {goal_cpu:g}x", cpu_ratio["now"] <= goal_cpu),
    ]


def settings_rows(work):
    """The hive of one key: its parse should grow with its size, not faster."""
    path = os.path.join(work, "hive.txt")
    number = r"([0-9.]+) ms"
    figures = {(kind, n): float(figure_line(path, rf"^{kind} {n}: {number}$"))
               for kind in ("parse", "write") for n in (5000, 40000)}
    growth = (figures[("parse", 40000)] / 40000) / (figures[("parse", 5000)] / 5000)
    goal_growth = goal("GOAL_HIVE_GROWTH")
    return [
        Row("parse a hive of 5000 values in one key", {"now": f"{figures[('parse', 5000)]:.1f} ms"}),
        Row("parse a hive of 40000 values in one key", {"now": f"{figures[('parse', 40000)]:.1f} ms"}),
        Row("parse time per value, 40000 / 5000", {"now": ratio_text(growth)},
            f"<= {goal_growth:g}x", growth <= goal_growth),
        Row("write one value, 5000-value hive", {"now": f"{figures[('write', 5000)]:.1f} ms"}),
        Row("write one value, 40000-value hive", {"now": f"{figures[('write', 40000)]:.1f} ms"}),
    ]


def desktop_rows(work, builds):
    """The desktop program ready with the example against the empty Qt
    Widgets window, timed in one hyperfine invocation, and the shared
    libraries each mapped when it was ready."""
    data = os.path.join(work, "desktop")
    results = hyperfine_results(os.path.join(data, "timing.json"))
    empty = results.get("empty window") or fail("desktop timing has no empty window")
    ready = per_build(lambda b: results.get(f"quillmap FILE{suffix(b)}"), builds)
    if "now" not in ready:
        fail("desktop timing has no quillmap FILE")

    def libraries(name):
        return read_text(os.path.join(data, f"libraries-{name}.txt")).split()

    def answered(name):
        return int(read_text(os.path.join(data, f"{name}.answered")).strip() or 0)

    empty_libraries = libraries("empty")
    mapped = {b: libraries(b) for b in ready}
    ratios = {b: r["mean"] / empty["mean"] for b, r in ready.items()}
    goal_ready = goal("GOAL_DESKTOP_READY")
    rows = [
        Row("empty Qt Widgets window: ready", {"now": wall(empty)}),
        Row("  shared libraries mapped", {"now": str(len(empty_libraries))}),
        Row("quillmap FILE (the example): ready", {b: wall(r) for b, r in ready.items()}),
        Row("  shared libraries mapped", {b: str(len(m)) for b, m in mapped.items()}),
        Row("  beyond the empty window's", {b: str(len(set(m) - set(empty_libraries)))
                                            for b, m in mapped.items()}),
        Row("  messages answered by script", {b: str(answered(b)) for b in ready}),
        Row("ready / empty window", {b: ratio_text(v) for b, v in ratios.items()},
            f"<= {goal_ready:g}x", ratios["now"] <= goal_ready),
    ]
    extra = sorted(os.path.basename(l) for l in set(mapped["now"]) - set(empty_libraries))
    return rows, extra


def print_names(title, names, width=100):
    """A list of names after a table, wrapped."""
    if not names:
        return
    line = "  " + title + ":"
    for name in names:
        if len(line) + len(name) + 1 > width:
            print(line)
            line = "   "
        line += " " + name
    print(line)


def png_size(path):
    """The width and height in a PNG file's header."""
    with open(path, "rb") as f:
        header = f.read(24)
    if len(header) < 24 or header[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is not a PNG file")
    return struct.unpack(">II", header[16:24])


class Project:
    """What bench/run measured on one generated project."""

    def __init__(self, work, name, builds):
        self.name = name
        self.data = os.path.join(work, name)
        self.builds = builds
        self.generator = self.generator_options()

    def path(self, file_name):
        return os.path.join(self.data, file_name)

    def has(self, file_name):
        return os.path.exists(self.path(file_name))

    def generator_options(self):
        words = read_text(self.path("generator-args")).split()
        options = {"--units": 1000, "--folders": 10, "--shared-include": 0, "--spread-folders": 0,
                   "--lazarus-packages": 0}
        for i, word in enumerate(words):
            if word in options and i + 1 < len(words):
                options[word] = int(words[i + 1])
        return {"units": options["--units"],
                "folders": options["--spread-folders"] or options["--folders"],
                "in_clauses": "--in-clauses" in words,
                "long_interfaces": "--long-interfaces" in words,
                "shared_include": options["--shared-include"],
                "spread": options["--spread-folders"] > 0,
                "packages": options["--lazarus-packages"]}

    def title(self):
        g = self.generator
        files = int(read_text(self.path("files")))
        size = int(read_text(self.path("bytes"))) / 1e6
        how = "named by the program's in clauses" if g["in_clauses"] else "given with -L"
        folders = f"{g['folders']} folder" + ("s" if g["folders"] > 1 else "")
        shape = ""
        if g["long_interfaces"]:
            shape = "; units of 3000 to 10000 lines, mostly interface"
        if g["shared_include"]:
            shape = f"; most units include one file of {g['shared_include']} directives"
        if g["spread"] and self.has("same-units"):
            other = read_text(self.path("same-units")).strip()
            shape = f"; the units of '{other}'"
        if g["packages"]:
            shape = f"; also a Lazarus project, its folders shared with {g['packages']} required packages"
        return (f"Project '{self.name}': {g['units']}-entry unit table, {files} files "
                f"({size:.1f} MB) in {folders} {how}{shape}")

    def rows(self):
        rows = self.table_rows() + self.list_rows()
        if self.has("lexer.txt"):
            rows = self.analyser_rows() + rows
        if self.has("strace-now.txt"):
            rows += self.system_call_rows()
        if self.has("diagram.txt"):
            rows += self.diagram_rows()
        if self.has("graph.json"):
            rows += self.graph_rows()
        if self.has("window-now.txt"):
            rows += self.window_rows()
        if self.has("draw.json"):
            rows += self.draw_rows()
        return rows

    def table_rows(self):
        tables = per_build(lambda b: table_summary(self.path(f"table-{b}.json"))
                           if self.has(f"table-{b}.json") else None, self.builds)
        expected = self.generator["units"]
        now = tables["now"]
        rows = [Row("unit table",
                    {b: f"{t['entries']} entries, {t['missing']} not found"
                     for b, t in tables.items()},
                    f"{expected} entries, 0 not found",
                    now["entries"] == expected and now["missing"] == 0)]
        if self.generator["in_clauses"]:
            folders = self.generator["folders"]
            rows.append(Row("locations added from in clauses",
                            {b: f"{t['implicit']}" + (", restarted" if t["restarted"] else "")
                             for b, t in tables.items()},
                            f"{folders}, restarted",
                            now["implicit"] == folders and now["restarted"]))
        return rows

    def list_rows(self):
        results = hyperfine_results(self.path("timing.json"))
        floor = results.get("floor") or fail(f"{self.name}: no floor in timing.json")
        lists = per_build(lambda b: results.get(f"list{suffix(b)}"), self.builds)
        goal_ratio = goal("GOAL_LIST_OVER_FLOOR")
        ratios = {b: r["mean"] / floor["mean"] for b, r in lists.items()}
        files = int(read_text(self.path("files")))
        rows = [
            Row("quillmap-cli list", {b: wall(r) for b, r in lists.items()}),
            Row(f"floor: cat of the {files} files", {"now": wall(floor)}),
            Row("list / floor", {b: ratio_text(v) for b, v in ratios.items()},
                f"<= {goal_ratio:g}x", ratios["now"] <= goal_ratio),
        ]
        evaluated = per_build(lambda b: results.get(f"list with directives{suffix(b)}"), self.builds)
        if evaluated:
            goal_directives = goal("GOAL_DIRECTIVES_OVER_OFF")
            ratios = {b: r["mean"] / lists[b]["mean"] for b, r in evaluated.items()}
            tables = {b: table_summary(self.path("table-directives.json" if b == "now"
                                                 else f"table-directives-{b}.json"))
                      for b in evaluated}
            rows += [
                Row("list --target fpc-linux-x64", {b: wall(r) for b, r in evaluated.items()}),
                Row("  its table", {b: f"{t['entries']} entries, {t['missing']} not found"
                                    for b, t in tables.items()}),
                Row("directives evaluated / every branch", {b: ratio_text(v) for b, v in ratios.items()},
                    f"<= {goal_directives:g}x", ratios["now"] <= goal_directives),
            ]
        if self.has("same-units"):
            other = read_text(self.path("same-units")).strip()
            others = per_build(lambda b: results.get(f"list of {other}{suffix(b)}"), self.builds)
            if "now" not in others:
                fail(f"{self.name}: no list of {other} in timing.json")
            goal_many = goal("GOAL_MANY_LOCATIONS")
            ratios = {b: lists[b]["mean"] / r["mean"] for b, r in others.items()}
            rows += [
                Row(f"list of '{other}' (the same units)", {b: wall(r) for b, r in others.items()}),
                Row(f"list / list of '{other}'", {b: ratio_text(v) for b, v in ratios.items()},
                    f"<= {goal_many:g}x", ratios["now"] <= goal_many),
            ]
        if self.has("lpi"):
            lpi = results.get("list of the .lpi") or fail(f"{self.name}: no list of the .lpi in timing.json")
            if "now" not in evaluated:
                fail(f"{self.name}: no list with directives in timing.json")
            goal_lpi = goal("GOAL_LPI_OVER_LIST")
            ratio = lpi["mean"] / evaluated["now"]["mean"]
            mine = read_json(self.path("table-lpi.json"))
            theirs = read_json(self.path("table-directives.json"))
            found = lambda t: {(u["name"].upper(), u.get("file")) for u in t["units"] if u["found"]}
            same = found(mine) == found(theirs)
            rows += [
                Row("list BenchProject.lpi (3 packages, fpc.cfg)", {"now": wall(lpi)}),
                Row("  its units against list -L --target", {"now": "the same" if same else "DIFFERENT"},
                    "the same", same),
                Row(".lpi / list -L --target", {"now": ratio_text(ratio)}, f"<= {goal_lpi:g}x", ratio <= goal_lpi),
            ]
        return rows

    def system_call_rows(self):
        fs_names = set(os.environ.get("FS_CALLS", "").split(","))
        if not fs_names - {""}:
            fail("no FS_CALLS in the environment")
        counts = per_build(lambda b: system_calls(self.path(f"strace-{b}.txt"))
                           if self.has(f"strace-{b}.txt") else None, self.builds)
        units = {b: len(read_json(self.path(f"strace-table-{b}.json"))["units"]) for b in counts}
        fs = {b: sum(n for call, n in c.items() if call in fs_names) / units[b]
              for b, c in counts.items()}
        total = {b: sum(c.values()) / units[b] for b, c in counts.items()}
        goal_fs = goal("GOAL_FS_CALLS_PER_UNIT")
        rows = [
            Row("file-system calls per unit",
                {b: f"{v:.2f} ({round(v * units[b])} / {units[b]})" for b, v in fs.items()},
                f"<= {goal_fs:g}", fs["now"] <= goal_fs),
            Row("all system calls per unit",
                {b: f"{v:.2f} ({round(v * units[b])})" for b, v in total.items()}),
        ]
        top = {b: sorted(c.items(), key=lambda item: (-item[1], item[0]))[:5]
               for b, c in counts.items()}
        for rank in range(5):
            figure = "  most frequent, per unit" if rank == 0 else ""
            rows.append(Row(figure, {b: f"{rank + 1}. {calls[rank][0]} {calls[rank][1] / units[b]:.2f}"
                                     for b, calls in top.items() if rank < len(calls)}))
        return rows

    def analyser_rows(self):
        mbs = float(figure_line(self.path("lexer.txt"), r"^analyser: .*: ([0-9.]+) MB/s$"))
        evaluated = float(figure_line(self.path("lexer.txt"), r"^analyser with directives: .*: ([0-9.]+) MB/s$"))
        goal_mbs = goal("GOAL_ANALYSER_MBS")
        goal_directives = goal("GOAL_DIRECTIVES_OVER_OFF")
        return [Row("analyser throughput", {"now": f"{mbs:.1f} MB/s"},
                    f">= {goal_mbs:g} MB/s", mbs >= goal_mbs),
                Row("analyser throughput, directives evaluated", {"now": f"{evaluated:.1f} MB/s"}),
                Row("analyser: directives evaluated / every branch", {"now": ratio_text(mbs / evaluated)},
                    f"<= {goal_directives:g}x", mbs / evaluated <= goal_directives)]

    def diagram_rows(self):
        path = self.path("diagram.txt")
        number = r"([0-9.]+) ms"
        compose = float(figure_line(path, rf"^compose: {number} \(cold .*$"))
        cold = float(figure_line(path, rf"^compose: .*\(cold {number}\).*$"))
        list_ms = hyperfine_results(self.path("timing.json"))["list"]["mean"] * 1e3
        goal_compose = goal("GOAL_COMPOSE_OVER_LIST")

        def write(kind):
            line = figure_line(path, rf"^({kind}: .*)$")
            write_ms = float(figure_line(path, rf"^{kind}: {number}, .*$"))
            size = line.rsplit(", ", 1)[1]
            if size.endswith(" bytes"):
                size = f"{int(size.split()[0]) / 1e6:.1f} MB"
            return Row(f"write {kind.upper()}", {"now": f"{write_ms:.1f} ms ({size})"})

        return [
            Row("compose the diagram (warm)", {"now": f"{compose:.1f} ms"}),
            Row("compose the diagram (cold)", {"now": f"{cold:.1f} ms"}),
            Row("compose / list", {"now": ratio_text(compose / list_ms)},
                f"< {goal_compose:g}x", compose / list_ms < goal_compose),
            Row("compose (cold) / list", {"now": ratio_text(cold / list_ms)}),
            write("emf"), write("svg"), write("png"),
        ]

    def graph_rows(self):
        """The questions to the uses graph against list, timed together."""
        results = hyperfine_results(self.path("graph.json"))
        base = results.get("list") or fail(f"{self.name}: no list in graph.json")
        goal_ratio = goal("GOAL_GRAPH_OVER_LIST")
        rows = [Row("list (with the graph commands)", {"now": wall(base)})]
        for command in ("cycles", "path", "export dot"):
            result = results.get(command) or fail(f"{self.name}: no {command} in graph.json")
            ratio = result["mean"] / base["mean"]
            rows.append(Row(f"quillmap-cli {command}", {"now": wall(result)}))
            rows.append(Row(f"{command} / list", {"now": ratio_text(ratio)},
                            f"<= {goal_ratio:g}x", ratio <= goal_ratio))
        return rows

    def window_rows(self):
        figures = per_build(lambda b: window_figures(self.path(f"window-{b}.txt"))
                            if self.has(f"window-{b}.txt") else None, self.builds)
        ratios = {b: f["window"] / f["list"] for b, f in figures.items()}
        goal_window = goal("GOAL_WINDOW_OVER_LIST")
        answered = per_build(lambda b: read_text(self.path(f"window-{b}.answered")).strip() or "0"
                             if self.has(f"window-{b}.answered") else None, self.builds)
        timed_out = per_build(lambda b: "did not end in time"
                              if self.has(f"window-{b}.timeout") else None, self.builds)

        def row(figure, key):
            return Row(figure, {b: f"{f[key]:.1f} ms" for b, f in figures.items()})

        rows = [
            row("load under list's hooks", "list"),
            row("load in the window", "window"),
            Row("window load / list load", {b: ratio_text(v) for b, v in ratios.items()},
                f"<= {goal_window:g}x", ratios["now"] <= goal_window),
            row("window: load, draw, show", "full"),
            row("paint the view (fitted)", "paint"),
            row("paint the view (x1024)", "zoom"),
            Row("window_bench: messages answered by script", {**answered, **timed_out}),
        ]
        return rows

    def draw_rows(self):
        """draw to PNG and to PDF against list, timed together."""
        results = hyperfine_results(self.path("draw.json"))
        lists = per_build(lambda b: results.get(f"list{suffix(b)}"), self.builds)
        png = per_build(lambda b: results.get(f"draw png{suffix(b)}"), self.builds)
        pdf = per_build(lambda b: results.get(f"draw pdf{suffix(b)}"), self.builds)
        if not all("now" in r for r in (lists, png, pdf)):
            fail(f"{self.name}: draw.json lacks list, draw png or draw pdf")
        goal_png = goal("GOAL_PNG_OVER_LIST")
        png_ratio = {b: r["mean"] / lists[b]["mean"] for b, r in png.items()}
        pdf_ratio = {b: r["mean"] / lists[b]["mean"] for b, r in pdf.items()}

        def described(b, kind):
            path = self.path(f"draw-{b}.{kind}")
            if kind == "png":
                width, height = png_size(path)
                return f"{wall(png[b])} ({width}x{height})"
            return f"{wall(pdf[b])} ({os.path.getsize(path) / 1e6:.1f} MB)"

        return [
            Row("list (with draw)", {b: wall(r) for b, r in lists.items()}),
            Row("draw -o x.png", {b: described(b, "png") for b in png}),
            Row("draw PNG / list", {b: ratio_text(v) for b, v in png_ratio.items()},
                f"<= {goal_png:g}x", png_ratio["now"] <= goal_png),
            Row("draw -o x.pdf", {b: described(b, "pdf") for b in pdf}),
            Row("draw PDF / list", {b: ratio_text(v) for b, v in pdf_ratio.items()}),
        ]


def book_rows(work, books):
    """The book of each generated project in both forms, then how the time a
    page adds grows: from the middle project to the largest against from the
    smallest to the middle (the office's start cancels out; pages, not
    chapters, as the generated units grow with the project)."""
    rows = []
    figures = {}
    for name in books:
        data = os.path.join(work, name)
        table = read_json(os.path.join(data, "table.json"))
        chapters = sum(1 for u in table["units"] if u["location"] >= 0)
        for form in ("word95", "word97"):
            result = hyperfine_results(os.path.join(data, f"book-{form}.json"))[f"doc --{form}"]
            pages = int(read_text(os.path.join(data, f"pages-{form}")).strip())
            seconds = result["mean"]
            figures[(name, form)] = (pages, seconds)
            rows.append(Row(f"{name}, {form}: {chapters} chapters, {pages} pages",
                            {"now": f"{seconds:.1f} s, {seconds / chapters * 1e3:.0f} ms per chapter"}))
    if len(books) < 3:
        return rows
    goal_growth = goal("GOAL_BOOK_GROWTH")
    small, middle, large = books[0], books[len(books) // 2], books[-1]

    def added(form, a, b):
        (ca, ta), (cb, tb) = figures[(a, form)], figures[(b, form)]
        return (tb - ta) / (cb - ca)

    for form in ("word95", "word97"):
        low, high = added(form, small, middle), added(form, middle, large)
        rows.append(Row(f"{form}: a page adds, {small} to {middle}", {"now": f"{low * 1e3:.0f} ms"}))
        rows.append(Row(f"{form}: a page adds, {middle} to {large}", {"now": f"{high * 1e3:.0f} ms"}))
        rows.append(Row(f"{form}: growth of a page's cost", {"now": ratio_text(high / low)},
                        f"<= {goal_growth:g}x", high / low <= goal_growth))
    return rows


def chain_rows(work):
    """graph_bench: the graph's questions on chains of 5000 and 50000 units,
    and what a unit costs in the long chain against the short one."""
    path = os.path.join(work, "graph-chains.txt")
    times = {int(n): float(ms) for n, ms in
             re.findall(r"^chain-([0-9]+): ([0-9.]+) ms$", read_text(path), re.MULTILINE)}
    if sorted(times) != [5000, 50000]:
        fail(f"{path} does not time the chains of 5000 and 50000 units")
    growth = (times[50000] / 50000) / (times[5000] / 5000)
    goal_growth = goal("GOAL_CHAIN_GROWTH")
    return [
        Row("cycles, path, users, DOT of a 5000-unit chain", {"now": f"{times[5000]:.2f} ms"}),
        Row("the same, 50000-unit chain", {"now": f"{times[50000]:.2f} ms"}),
        Row("per unit, 50000 against 5000", {"now": ratio_text(growth)},
            f"<= {goal_growth:g}x", growth <= goal_growth),
    ]


def json_differences(a, b, path="$", found=None, limit=5):
    """The JSON paths where two documents differ, the first few."""
    found = [] if found is None else found
    if len(found) >= limit:
        return found
    if isinstance(a, dict) and isinstance(b, dict):
        for key in list(a) + [k for k in b if k not in a]:
            if key not in a or key not in b:
                found.append(f"{path}.{key} only {'before' if key not in a else 'now'}")
            else:
                json_differences(a[key], b[key], f"{path}.{key}", found, limit)
            if len(found) >= limit:
                break
    elif isinstance(a, list) and isinstance(b, list):
        for i, (x, y) in enumerate(zip(a, b)):
            json_differences(x, y, f"{path}[{i}]", found, limit)
            if len(found) >= limit:
                break
        if len(a) != len(b) and len(found) < limit:
            found.append(f"{path}: {len(a)} items now, {len(b)} before")
    elif a != b or type(a) is not type(b):
        found.append(f"{path}: {json.dumps(a)[:60]} now, {json.dumps(b)[:60]} before")
    return found


def byte_difference(now, before):
    """Where two byte strings first differ, and a few bytes of each from there."""
    for i, (x, y) in enumerate(zip(now, before)):
        if x != y:
            break
    else:
        i = min(len(now), len(before))
    return (f"first difference at byte {i} of {len(now)} (before: {len(before)}): "
            f"now {now[i:i + 8].hex(' ') or 'end'}, before {before[i:i + 8].hex(' ') or 'end'}")


def compare_file(path_now, path_before, is_json):
    """None when the two files hold the same bytes, else what differs."""
    with open(path_now, "rb") as f:
        now = f.read()
    with open(path_before, "rb") as f:
        before = f.read()
    if now == before:
        return None
    if is_json:
        try:
            paths = json_differences(json.loads(now), json.loads(before))
        except json.JSONDecodeError:
            paths = []
        if paths:
            return "; ".join(paths)
    return byte_difference(now, before)


def sameness_rows(work):
    """What a user sees, from both builds: one PASS row per project when its
    three outputs are byte-identical, else one MISS row per file that
    differs, saying where."""
    same = os.path.join(work, "same")
    names = read_text(os.path.join(same, "order")).split()
    outputs = (("list JSON", "list", "json"), ("draw --json", "draw", "json"), ("EMF", "draw", "emf"))
    rows = []
    differences = 0
    for name in names:
        misses = []
        for what, stem, extension in outputs:
            now = os.path.join(same, name, f"{stem}-now.{extension}")
            before = os.path.join(same, name, f"{stem}-before.{extension}")
            for path in (now, before):
                if not os.path.exists(path):
                    fail(f"no {path}")
            difference = compare_file(now, before, extension == "json")
            if difference:
                misses.append(Row(f"{name}: {what} ({stem}-now.{extension}) differs", {"now": difference},
                                  "identical", False))
        if misses:
            rows += misses
            differences += len(misses)
        else:
            size = os.path.getsize(os.path.join(same, name, "draw-now.emf"))
            rows.append(Row(f"{name}: list JSON, draw --json, EMF",
                            {"now": f"identical (EMF {size / 1e3:.0f} KB)"}, "identical", True))
    return rows, differences


def machine_load(work):
    """How busy other programs kept the cores just before and just after the
    measurements: they shared the cores with the figures."""
    def busy(name):
        path = os.path.join(work, name)
        return read_text(path).strip() + " %" if os.path.exists(path) else "?"
    return (f"{os.cpu_count()} cores, busy with other work {busy('busy-start')} in the "
            f"second before the measurements, {busy('busy-end')} in the second after")


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--baseline", help="the baseline's name, for the Before column")
    parser.add_argument("work")
    parser.add_argument("--books", default="", help="the projects whose book was written, smallest first")
    parser.add_argument("projects", nargs="*")
    return parser.parse_args()


def main():
    args = parse_args()
    builds = BUILDS if args.baseline else BUILDS[:1]
    with_before = args.baseline is not None
    print()
    print("Report" + (f": Before is {args.baseline}" if with_before else ""))
    print(machine_load(args.work))
    print_table("Start-up", startup_rows(args.work, builds), with_before)
    if os.path.exists(os.path.join(args.work, "desktop", "timing.json")):
        rows, extra = desktop_rows(args.work, builds)
        print_table("Desktop start (quillmap FILE on the example, offscreen, until \"Ready\")", rows, with_before)
        print_names("libraries it maps beyond the empty window's", extra)
    print_table("Settings (hive_bench)", settings_rows(args.work), False)
    for name in args.projects:
        project = Project(args.work, name, builds)
        print_table(project.title(), project.rows(), with_before)
    if os.path.exists(os.path.join(args.work, "graph-chains.txt")):
        print_table("Uses graph on long chains (graph_bench)", chain_rows(args.work), False)
    books = args.books.split()
    if books:
        print_table("Documentation book (quillmap-cli doc, LibreOffice Writer)", book_rows(args.work, books), False)
    if with_before:
        rows, differences = sameness_rows(args.work)
        print_table(f"Nothing a user sees changes: each output against {args.baseline}'s, byte for byte",
                    rows, False)
        if differences:
            print(f"\n{differences} output(s) DIFFER from the baseline's: see the MISS rows above.")
            print(f"bench/report.py: {differences} output(s) differ from the baseline's", file=sys.stderr)


if __name__ == "__main__":
    main()
