#!/usr/bin/env python3
"""Writes a large, realistic Delphi project for the benchmarks.

The project is a layered business application: low layers hold types,
constants and helpers, middle layers data access and services, the top layer
the forms that the program file names. Every unit uses units of lower layers
in its interface and, for most units, in its implementation; a few units of
lower layers use a unit above them from their implementation, which closes a
cycle the way real code does. The standard library units are named but never
written: the benchmark passes them as basic units.

The unit table of the project holds exactly --units entries: the program,
the project's units and the basic units (the first --basic-units of the
standard library list). A project too small for the eight layers keeps one
unit per layer, from the types to the forms. Everything is drawn from one
seeded generator, so a seed always gives the same bytes.

With --in-clauses the program names its forms with their paths, as Delphi's
project files do (`uFoo in 'src\\f12\\uFoo.pas',`), and one unit with its path
in every folder that holds no form: the folders are then found through those
paths (args.txt names none), and every other unit through the locations they
add, as a large program finds its shared units.

Three more shapes, each from real code bases, leave the default project's
bytes as they are when they are not asked for:
  --long-interfaces   units of 3000 to 10000 lines whose interface's
                      declarations, documented at length as a framework's,
                      hold 60 to 80 % of them before the implementation's
                      uses clause;
  --shared-include N  most units include src/inc/OfficeSuite.inc (about N
                      directives: compiler versions, platforms, features,
                      nested {$IFDEF} blocks), as a component library's units
                      include its one .inc;
  --spread-folders N  the units planned for --folders, their texts unchanged,
                      spread over N folders (args.txt names N locations).

With --lazarus-packages N the project also comes as a Lazarus project,
BenchProject.lpi: its folders are shared between the project's own search
path and N packages (packages/BenchPkgK/BenchPkgK.lpk), which the project
requires, the first of them requiring the second as well, each found through
its DefaultFilename as the IDE finds a package it has no link for. The
project's bytes stay as they are; lpi-args.txt names the basic units only,
for `list BenchProject.lpi`, against args.txt's locations for the .dpr.

Usage: generate_project.py OUTDIR [--units 1000] [--folders 10] [--seed 1]
                          [--basic-units 10] [--in-clauses]
                          [--long-interfaces] [--shared-include N]
                          [--spread-folders N] [--lazarus-packages N]
"""

import argparse
import math
import os
import random
import sys
from dataclasses import dataclass, field

BASIC_UNITS = ("SysUtils", "Classes", "Windows", "Messages", "Graphics",
               "Controls", "Forms", "Dialogs", "Variants", "StdCtrls")

# What a form unit of the IDE's template starts with.
FORM_TEMPLATE_USES = ("Windows", "Messages", "SysUtils", "Variants", "Classes",
                      "Graphics", "Controls", "Forms", "Dialogs", "StdCtrls")

PROGRAM_NAME = "BenchProject"

LAYER_COUNT = 8
LAYER_WEIGHTS = (6, 9, 12, 15, 16, 15, 13, 14)
LAYER_ROLES = (
    ("Types", "Consts", "Intf", "Defs", "Errors", "Resources"),
    ("Utils", "Helpers", "Format", "Convert", "Validation"),
    ("Data", "Storage", "Dao", "Sql", "Cache"),
    ("Model", "Entity", "List", "Rules", "Items"),
    ("Service", "Manager", "Engine", "Calc", "Processor"),
    ("Controller", "Actions", "Commands", "Presenter"),
    ("Frame", "View", "Panel", "Dlg"),
    ("Form", "Wizard", "Editor", "Browser", "Main"),
)
LAYER_BASIC_USES = (
    ("SysUtils", "Classes"),
    ("SysUtils", "Classes", "Windows"),
    ("SysUtils", "Classes", "Variants", "Windows"),
    ("SysUtils", "Classes", "Variants"),
    ("SysUtils", "Classes", "Windows", "Messages"),
    ("SysUtils", "Classes", "Controls", "Forms"),
    ("Windows", "Messages", "SysUtils", "Classes", "Graphics", "Controls",
     "Forms", "StdCtrls"),
    FORM_TEMPLATE_USES,
)

DOMAINS = (
    "Customer", "Invoice", "Order", "Stock", "Ledger", "Payment", "Tax",
    "Shipping", "Supplier", "Product", "Price", "Discount", "Contract",
    "Employee", "Payroll", "Account", "Budget", "Warehouse", "Delivery",
    "Report", "Audit", "Currency", "Bank", "Vendor", "Quote", "Refund",
    "Asset", "Project", "Task", "Calendar", "Document", "Archive", "Mail",
    "Print", "Barcode", "Session", "User", "Role", "Permission", "Config",
    "Log", "Sync", "Query", "Batch", "Schedule", "Alert", "Dashboard",
    "Chart", "Search", "Address", "Contact", "Region", "Branch", "Vehicle",
    "Route", "Fuel", "Maintenance", "Inspection", "Claim", "Policy",
    "Premium", "Member", "Loan", "Interest", "Journal", "Voucher", "Receipt",
    "Cash", "Till", "Shift", "Recipe", "Booking", "Room", "Guest", "Patient",
    "Visit", "Sample", "Dose", "Tariff", "Meter", "Reading", "Ticket",
)
LAYER_NAME_PREFIXES = (("u", "", ""), ("u", "", ""), ("u", "", "Dm"),
                       ("u", "", "Dm"), ("u", ""), ("u", ""), ("fr", "u", ""),
                       ("Frm", "uFrm", "fm"))

VERBS = ("Load", "Save", "Apply", "Check", "Build", "Find", "Update",
         "Refresh", "Clear", "Validate", "Compute", "Post", "Cancel", "Open",
         "Close", "Prepare", "Export", "Import", "Print", "Assign", "Reset",
         "Merge", "Sort", "Lock", "Unlock", "Notify", "Fetch", "Store")
NOUNS = ("Item", "Line", "Total", "Header", "Detail", "Entry", "Field",
         "Value", "Status", "Summary", "Period", "Balance", "Amount", "Rate",
         "Code", "Key", "Name", "Date", "Flags", "Options", "Filter", "Page",
         "Row", "Column", "Count", "Limit", "Owner", "Source", "Target")
TYPES = ("Integer", "string", "Boolean", "Double", "TDateTime", "Currency",
         "Int64", "Cardinal", "Variant", "TStrings")
COMPONENTS = (("btn", "TButton"), ("edt", "TEdit"), ("lbl", "TLabel"),
              ("chk", "TCheckBox"), ("cbx", "TComboBox"), ("mem", "TMemo"),
              ("lst", "TListBox"), ("grp", "TGroupBox"))
DEFINES = ("DEBUG", "TRACE", "USE_CACHE", "MSWINDOWS", "LEGACY_DB", "DEMO")

# Comments written by hand in old projects are not all in English.
COMMENT_WORDS = (
    "the", "value", "is", "kept", "until", "the", "next", "refresh", "because",
    "the", "server", "may", "reject", "it", "see", "ticket", "old", "format",
    "déjà", "vérifié", "par", "l'appelant", "ne", "pas", "modifier", "après",
    "clôture", "Größe", "prüfen", "señal", "résumé", "cache", "locked",
    "order", "matters", "here", "totals", "rounded", "per", "line",
)
MESSAGES = (
    "Can''t save the record: %s", "The ''%s'' field is required",
    "Don''t close the period twice", "Record %d of %d",
    "Invalid date ''%s''", "Le montant doit être positif",
    "Unknown status code %d", "Operation cancelled by the user",
    "Connection lost, retrying", "Total: %.2f",
)

CRLF = "\r\n"


# --- Plan of the project --------------------------------------------------

@dataclass
class Shape:
    """What a project adds to the default one; every option off gives the
    default project's bytes."""
    long_interfaces: bool = False
    shared_include: int = 0      # directives of the shared include file; 0: none
    spread_folders: int = 0      # folders the units are spread over; 0: --folders

@dataclass
class UnitPlan:
    name: str
    domain: str
    layer: int           # place in the order: a unit uses lower layers
    kind: int            # its role: an index of LAYER_ROLES
    folder: int
    file_name: str
    interface_uses: list = field(default_factory=list)
    implementation_uses: list = None   # None: no implementation clause
    target_size: int = 0

    @property
    def is_form(self):
        return self.kind == LAYER_COUNT - 1

    @property
    def is_frame(self):
        return self.kind == LAYER_COUNT - 2

    def in_clause_path(self):
        return f"src\\f{self.folder}\\{self.file_name}"

    def path(self, outdir):
        return os.path.join(outdir, "src", f"f{self.folder}", self.file_name)


def small_project(total):
    return total < 4 * LAYER_COUNT


def layer_kinds(total):
    """The role of each layer. A small project keeps one layer per unit at
    most, its roles spread from the lowest to the forms."""
    if not small_project(total):
        return list(range(LAYER_COUNT))
    layers = min(LAYER_COUNT, total)
    if layers == 1:
        return [LAYER_COUNT - 1]
    return [round(k * (LAYER_COUNT - 1) / (layers - 1)) for k in range(layers)]


def layer_sizes(total, layers):
    if small_project(total):
        sizes = [total // layers] * layers
        for k in range(total % layers):
            sizes[-1 - k] += 1
        return sizes
    weight_sum = sum(LAYER_WEIGHTS)
    sizes = [total * w // weight_sum for w in LAYER_WEIGHTS]
    sizes[-1] += total - sum(sizes)
    return sizes


def make_unit_name(rng, kind, domain, taken):
    role = rng.choice(LAYER_ROLES[kind])
    prefix = rng.choice(LAYER_NAME_PREFIXES[kind])
    others = [d for d in DOMAINS if d != domain]
    for attempt in range(100):
        middle = domain if attempt == 0 else domain + rng.choice(others)
        name = prefix + middle + role
        if name.upper() not in taken:
            taken.add(name.upper())
            return name
    raise RuntimeError("no free unit name left for " + domain)


def plan_units(rng, count, folders):
    """Names, layers and folders. A domain mostly lives in one folder."""
    domain_folder = {d: rng.randrange(folders) for d in DOMAINS}
    taken = {b.upper() for b in BASIC_UNITS} | {PROGRAM_NAME.upper()}
    units = []
    kinds = layer_kinds(count)
    for layer, size in enumerate(layer_sizes(count, len(kinds))):
        for _ in range(size):
            domain = rng.choice(DOMAINS)
            folder = (domain_folder[domain] if rng.random() < 0.8
                      else rng.randrange(folders))
            name = make_unit_name(rng, kinds[layer], domain, taken)
            # A few files were saved with a lower-case name on disk.
            file_name = (name.lower() if rng.random() < 0.03 else name) + ".pas"
            units.append(UnitPlan(name, domain, layer, kinds[layer], folder, file_name))
    fill_empty_folders(units, folders)
    return units


def fill_empty_folders(units, folders):
    """With many folders for few domains some would stay empty: each gets
    the last unit of the fullest folder, so that every folder holds units.
    No draw: a project whose folders are all used keeps its plan."""
    count = [0] * folders
    for unit in units:
        count[unit.folder] += 1
    for empty in range(folders):
        if count[empty] or len(units) < folders:
            continue
        fullest = max(range(folders), key=lambda k: count[k])
        moved = [u for u in units if u.folder == fullest][-1]
        moved.folder = empty
        count[fullest] -= 1
        count[empty] += 1


def spread_units(units, folders):
    """The same units in more folders: the plan (drawn with --folders) and
    every unit's text stay as they are, only the folder holding each file
    changes. Each folder of the plan is cut into consecutive runs of units,
    so that a domain still lives in a few neighbouring folders, and every
    new folder holds units. No draw."""
    order = sorted(range(len(units)), key=lambda i: (units[i].folder, i))
    for rank, i in enumerate(order):
        units[i].folder = rank * folders // len(units)


def pick_lower_units(rng, unit, by_layer, count, exclude):
    """Units of lower layers, preferring the unit's own domain and the
    layers just below it."""
    chosen = []
    for _ in range(count * 4):
        if len(chosen) == count:
            break
        gap = min(unit.layer, 1 + int(rng.expovariate(0.8)))
        pool = by_layer[unit.layer - gap]
        same_domain = [u for u in pool if u.domain == unit.domain]
        candidate = rng.choice(same_domain if same_domain and rng.random() < 0.4
                               else pool)
        if candidate.name not in exclude and candidate.name not in chosen:
            chosen.append(candidate.name)
    return chosen


def basic_uses(rng, kind, basics):
    """Only the project's basic units: any other name would be a unit of
    the table that no file holds."""
    names = LAYER_BASIC_USES[kind]
    if kind == LAYER_COUNT - 1:
        return [n for n in names if n in basics]
    return [n for i, n in enumerate(names)
            if (i == 0 or rng.random() < 0.6) and n in basics]


def plan_dependencies(rng, units, by_layer, basics):
    for unit in units:
        unit.interface_uses = basic_uses(rng, unit.kind, basics)
        if unit.layer > 0:
            unit.interface_uses += pick_lower_units(
                rng, unit, by_layer, rng.randint(1, 6), unit.interface_uses)
        if rng.random() < 0.7:
            unit.implementation_uses = implementation_basics(rng, unit, basics)
            if unit.layer > 0:
                taken = unit.interface_uses + unit.implementation_uses
                unit.implementation_uses += pick_lower_units(
                    rng, unit, by_layer, rng.randint(0, 5), taken)


def implementation_basics(rng, unit, basics):
    candidates = [b for b in ("SysUtils", "Variants", "Windows", "Dialogs")
                  if b not in unit.interface_uses and b in basics]
    return [b for b in candidates if rng.random() < 0.4]


def add_implementation_use(unit, name):
    if unit.implementation_uses is None:
        unit.implementation_uses = []
    if name not in unit.implementation_uses and name not in unit.interface_uses:
        unit.implementation_uses.append(name)


def add_cycles(rng, units, by_name, count, layers):
    """A unit B used by A's interface uses A back from its implementation."""
    candidates = [u for u in units if 0 < u.layer < layers - 1]
    if not candidates:
        return
    added = 0
    while added < count:
        a = rng.choice(candidates)
        lower = [n for n in a.interface_uses if n in by_name]
        if lower:
            add_implementation_use(by_name[rng.choice(lower)], a.name)
            added += 1


def make_all_reachable(rng, units, by_layer, by_name):
    """Every unit below the top layer gets a user one layer up, so that the
    program's clause, which names the top layer, reaches every unit."""
    used = set()
    for unit in units:
        for name in unit.interface_uses + (unit.implementation_uses or []):
            if name in by_name and by_name[name].layer < unit.layer:
                used.add(name)
    for layer in range(len(by_layer) - 2, -1, -1):
        for unit in by_layer[layer]:
            if unit.name not in used:
                add_implementation_use(rng.choice(by_layer[layer + 1]), unit.name)


def complete_implementation_clauses(units, by_layer, basics):
    """A clause that came out empty still names something, as no one writes
    an empty one: a basic unit the interface lacks, else a lower unit."""
    for unit in units:
        if unit.implementation_uses == []:
            spare = [b for b in basics if b not in unit.interface_uses]
            unit.implementation_uses.append(spare[0] if spare else
                                            by_layer[unit.layer - 1][0].name)


def plan_sizes(rng, units):
    """Log-normal around 15 KB, kept between 3 KB and 80 KB."""
    for unit in units:
        size = rng.lognormvariate(math.log(15000), 0.7)
        unit.target_size = int(min(80000, max(3000, size)))


def basic_units(args):
    if not 1 <= args.basic_units <= len(BASIC_UNITS):
        sys.exit(f"--basic-units must be between 1 and {len(BASIC_UNITS)}")
    return BASIC_UNITS[:args.basic_units]


def plan_project(args, basics):
    rng = random.Random(args.seed)
    count = args.units - 1 - len(basics)
    if count < 1:
        sys.exit(f"--units must be at least {2 + len(basics)} "
                 f"with {len(basics)} basic units")
    units = plan_units(rng, count, args.folders)
    layers = 1 + max(u.layer for u in units)
    by_layer = [[u for u in units if u.layer == k] for k in range(layers)]
    by_name = {u.name: u for u in units}
    plan_dependencies(rng, units, by_layer, basics)
    add_cycles(rng, units, by_name, max(2, count // 100), layers)
    make_all_reachable(rng, units, by_layer, by_name)
    complete_implementation_clauses(units, by_layer, basics)
    plan_sizes(rng, units)
    if args.spread_folders:
        spread_units(units, args.spread_folders)
    return units, by_layer


# --- Pascal text ------------------------------------------------------------

class PascalText:
    """Source text of one unit, built line by line."""

    def __init__(self, rng, seed):
        self.rng = rng
        self.seed = seed
        self.lines = []
        self.size = 0

    def add(self, line=""):
        self.lines.append(line)
        self.size += len(line) + 2

    def text(self):
        return CRLF.join(self.lines) + CRLF

    def words(self, low, high):
        return " ".join(self.rng.choice(COMMENT_WORDS)
                        for _ in range(self.rng.randint(low, high)))

    def ident(self):
        return self.rng.choice(VERBS) + self.rng.choice(NOUNS)

    def message(self):
        return "'" + self.rng.choice(MESSAGES) + "'"


def write_header_comment(out, unit):
    rng = out.rng
    style = rng.randrange(3)
    body = [f"Unit {unit.name}: {unit.domain.lower()} "
            f"{LAYER_ROLES[unit.kind][0].lower()} of the application.",
            f"Copyright (c) {rng.randint(1998, 2012)} The Office Software Team.",
            out.words(6, 14)]
    if style == 0:
        out.add("{ " + body[0])
        for line in body[1:]:
            out.add("  " + line)
        out.add("}")
    elif style == 1:
        out.add("(* " + body[0])
        for line in body[1:]:
            out.add("   " + line)
        out.add("*)")
    else:
        for line in body:
            out.add("// " + line)


def uses_items(out, names):
    """Clause items, with some names in conditional blocks: both branches of
    an {$IFDEF} name a unit, as real code switching implementations does.
    The last name stays outside any block, so that the clause ends the same
    way whatever is defined."""
    rng = out.rng
    items = [n + "," for n in names]
    if len(items) >= 3 and rng.random() < 0.25:
        i = rng.randrange(len(items) - 2)
        items[i] = "{$IFDEF " + rng.choice(DEFINES) + "} " + items[i]
        items[i + 1] = "{$ELSE} " + items[i + 1] + " {$ENDIF}"
    elif "Windows," in items[:-1] and rng.random() < 0.3:
        i = items.index("Windows,")
        items[i] = "{$IFDEF MSWINDOWS} Windows, {$ENDIF}"
    if rng.random() < 0.05:
        items[0] = items[0].lower()
    items[-1] = items[-1][:-1] + ";"
    return items


def write_uses(out, names):
    if not names:
        return
    out.add("uses")
    line = " "
    for item in uses_items(out, names):
        if len(line) + len(item) + 1 > 78:
            out.add(line.rstrip())
            line = " "
        line += " " + item
    out.add(line.rstrip())
    out.add()


# --- Routines ---------------------------------------------------------------

@dataclass
class Routine:
    kind: str            # "procedure", "function", "constructor", "destructor"
    owner: str           # class name, or "" for a unit-level routine
    name: str
    params: str
    result: str = ""
    directive: str = ""
    body: list = field(default_factory=list)

    def heading(self, qualified):
        name = f"{self.owner}.{self.name}" if qualified and self.owner else self.name
        text = f"{self.kind} {name}{self.params}"
        if self.result:
            text += ": " + self.result
        return text + ";"


def class_name(unit):
    base = unit.name[1:] if unit.name.startswith("u") else unit.name
    return "T" + base


def exported_routines(seed, unit):
    """Unit-level routines a unit offers; other units call them by name."""
    rng = random.Random(f"{seed}/exports/{unit.name}")
    names = []
    for _ in range(rng.randint(1, 3)):
        names.append(rng.choice(VERBS) + unit.domain + rng.choice(NOUNS))
    return names


class BodyWriter:
    """Statements of a routine body, nested at most two levels deep."""

    def __init__(self, out, callable_names):
        self.out = out
        self.rng = out.rng
        self.callable_names = callable_names

    def call(self):
        name = (self.rng.choice(self.callable_names)
                if self.callable_names and self.rng.random() < 0.5
                else self.out.ident())
        return f"{name}(L{self.rng.choice(NOUNS)}, {self.rng.randint(0, 99)})"

    def simple(self, pad):
        rng = self.rng
        kind = rng.randrange(8)
        noun = rng.choice(NOUNS)
        if kind == 0:
            return [f"{pad}L{noun} := {self.call()};"]
        if kind == 1:
            return [f"{pad}F{noun} := {self.out.message()};"]
        if kind == 2:
            return [f"{pad}// {self.out.words(3, 10)}"]
        if kind == 3:
            return [f"{pad}{{ {self.out.words(4, 12)} }}",
                    f"{pad}{self.call()};"]
        if kind == 4:
            return [f"{pad}(* {self.out.words(4, 10)}",
                    f"{pad}   {self.out.words(3, 9)} *)",
                    f"{pad}Inc(L{noun}, {rng.randint(1, 9)});"]
        if kind == 5:
            return [f"{pad}{{$IFDEF {rng.choice(DEFINES)}}}",
                    f"{pad}OutputDebugString(PChar(Format({self.out.message()}, [L{noun}])));",
                    f"{pad}{{$ENDIF}}"]
        if kind == 6:
            return [f"{pad}LText := LText + 'Line ''' + L{noun} + '''' + #13#10;"]
        return [f"{pad}{self.call()};"]

    def compound(self, pad, depth):
        rng = self.rng
        inner = pad + "  "
        noun = rng.choice(NOUNS)
        kind = rng.randrange(5)
        if kind == 0:
            head = [f"{pad}if (L{noun} > {rng.randint(0, 9)}) and not F{rng.choice(NOUNS)}Locked then"]
            tail = [f"{pad}else", f"{inner}Exit;"]
        elif kind == 1:
            head = [f"{pad}for I := 0 to F{noun}List.Count - 1 do"]
            tail = []
        elif kind == 2:
            head = [f"{pad}while not Query.Eof do"]
            tail = []
        elif kind == 3:
            return ([f"{pad}try"] + self.block(inner, depth + 1, bare=True)
                    + [f"{pad}finally", f"{inner}F{noun}.Free;", f"{pad}end;"])
        else:
            return ([f"{pad}case F{noun}Status of"]
                    + [f"{inner}{i}: L{rng.choice(NOUNS)} := {self.call()};"
                       for i in range(rng.randint(2, 5))]
                    + [f"{pad}else", f"{inner}raise Exception.CreateFmt({self.out.message()}, [Ord(F{noun}Status)]);",
                       f"{pad}end;"])
        body = self.block(inner, depth + 1)
        if tail:
            body[-1] = body[-1].rstrip(";")
        return head + body + tail

    def block(self, pad, depth, bare=False):
        count = self.rng.randint(2, 6)
        lines = []
        for _ in range(count):
            if depth < 2 and self.rng.random() < 0.3:
                lines += self.compound(pad, depth)
            else:
                lines += self.simple(pad)
        if bare:
            return lines
        outer = pad[:-2]
        return [f"{outer}begin"] + lines + [f"{outer}end;"]


def routine_body(out, callable_names, routine):
    rng = out.rng
    lines = []
    if rng.random() < 0.6:
        lines.append("var")
        for _ in range(rng.randint(1, 4)):
            lines.append(f"  L{rng.choice(NOUNS)}: {rng.choice(TYPES)};")
        lines.append("  I: Integer;")
    block = BodyWriter(out, callable_names).block("  ", 0)
    if routine.kind == "constructor":
        block.insert(1, "  inherited Create(AOwner);")
    elif routine.kind == "destructor":
        block.insert(-1, "  inherited;")
    return lines + block


def plan_routines(out, unit, callable_names, budget):
    """Methods of the unit's class and unit-level routines, bodies included,
    until their text fills the budget."""
    rng = out.rng
    owner = class_name(unit)
    routines = [Routine("constructor", owner, "Create", "(AOwner: TComponent)",
                        directive=" override;"),
                Routine("destructor", owner, "Destroy", "", directive=" override;")]
    for name in exported_routines(out.seed, unit):
        routines.append(Routine("function", "", name, "(const AValue: string)",
                                "Boolean"))
    for routine in routines:
        routine.body = routine_body(out, callable_names, routine)
    used = sum(routine_size(r) for r in routines)
    while used < budget:
        kind = rng.choice(("procedure", "function"))
        params = (f"(const A{rng.choice(NOUNS)}: {rng.choice(TYPES)}; "
                  f"A{rng.choice(NOUNS)}: Integer)")
        result = rng.choice(TYPES) if kind == "function" else ""
        routine = Routine(kind, owner, out.ident() + str(len(routines)), params, result)
        routine.body = routine_body(out, callable_names, routine)
        routines.append(routine)
        used += routine_size(routine)
    return routines


def routine_size(routine):
    """Bytes of the body and of the two headings (declaration and definition)."""
    return 2 * (len(routine.heading(True)) + 6) + sum(len(l) + 2 for l in routine.body)


# --- Units ------------------------------------------------------------------

def write_constants(out, unit):
    rng = out.rng
    out.add("const")
    out.add(f"  C{unit.domain}MaxItems = {rng.choice((50, 100, 250, 1000))};")
    out.add(f"  C{unit.domain}Version = {rng.randint(1, 12)};")
    for _ in range(rng.randint(1, 4)):
        out.add(f"  S{unit.domain}{rng.choice(NOUNS)} = {out.message()};")
    out.add()


def write_class(out, unit, methods):
    rng = out.rng
    ancestor = "TForm" if unit.is_form else ("TFrame" if unit.is_frame
                                             else "TComponent")
    out.add(f"  {class_name(unit)} = class({ancestor})")
    if unit.is_form:
        for prefix, type_name in rng.sample(COMPONENTS, rng.randint(3, len(COMPONENTS))):
            out.add(f"    {prefix}{rng.choice(NOUNS)}: {type_name};")
    out.add("  private")
    fields = rng.sample(NOUNS, rng.randint(3, 8))
    for noun in fields:
        out.add(f"    F{noun}: {rng.choice(TYPES)};")
    out.add("  public")
    for routine in methods:
        out.add("    " + routine.heading(False) + routine.directive)
    for noun in fields[:3]:
        out.add(f"    property {noun}: Integer read F{noun} write F{noun};")
    out.add("  end;")
    out.add()


def write_interface_types(out, unit, routines):
    rng = out.rng
    tag = unit.domain[:2].lower()
    out.add("type")
    states = ", ".join(tag + s for s in ("None", "New", "Open", "Posted", "Closed"))
    out.add(f"  T{unit.domain}Status = ({states});")
    out.add()
    out.add(f"  T{unit.domain}Info = record")
    for noun in rng.sample(NOUNS, rng.randint(2, 5)):
        out.add(f"    {noun}: {rng.choice(TYPES)};")
    out.add("  end;")
    out.add()
    write_class(out, unit, [r for r in routines if r.owner])
    if unit.is_form:
        out.add("var")
        out.add(f"  {unit.name}: {class_name(unit)};")
        out.add()
    for routine in routines:
        if not routine.owner:
            out.add(routine.heading(False))
    out.add()


def write_implementation(out, unit, routines):
    rng = out.rng
    out.add("implementation")
    out.add()
    if unit.implementation_uses:
        write_uses(out, unit.implementation_uses)
    if unit.is_form or unit.is_frame:
        out.add("{$R *.dfm}")
        out.add()
    if rng.random() < 0.4:
        out.add("resourcestring")
        out.add(f"  SConfirm{unit.domain} = 'Do you want to save the ''%s'' {unit.domain.lower()}?';")
        out.add()
    for routine in routines:
        out.add(routine.heading(True))
        out.lines += routine.body
        out.size += sum(len(l) + 2 for l in routine.body)
        out.add()
    if rng.random() < 0.15:
        out.add("initialization")
        out.add(f"  RegisterClass({class_name(unit)});")
        out.add()
    out.add("end.")


# --- Long interfaces --------------------------------------------------------

# Lines of a unit of the long-interface shape, and the part of them that its
# interface holds before the implementation's uses clause, as in the large
# units of a framework: records, enumerations, classes and routines declared
# and documented at length, their code far below.
LONG_UNIT_LINES = (3000, 10000)
LONG_INTERFACE_SHARE = (0.6, 0.8)
# A line of routine bodies, on average: the implementation is planned in
# bytes, as the other shapes plan it.
BODY_LINE_BYTES = 29

PASCAL_TYPES = ("Integer", "Cardinal", "Int64", "QWord", "PtrInt", "PtrUInt",
                "RawUtf8", "RawByteString", "string", "Boolean", "Double",
                "TDateTime", "Currency", "Pointer", "PUtf8Char", "TObject")
DOC_TRAPS = (
    "the implementation section below keeps it thread-safe",
    "uses no lock: the caller does",
    "see the implementation for the details of the encoding",
    "do not call it from an initialization section",
    "a record, not a class: no uses of the heap",
)


def doc_comment(out, pad, low, high):
    """mORMot's documentation comments, now and then naming the words a
    scanner looking for the implementation must not stop at."""
    rng = out.rng
    lines = []
    for _ in range(rng.randint(low, high)):
        text = (rng.choice(DOC_TRAPS) if rng.random() < 0.08
                else out.words(5, 12))
        lines.append(f"{pad}/// {text}")
    if rng.random() < 0.2:
        lines.append(f"{pad}// - {out.words(4, 9)}")
    return lines


def long_record(out, name):
    rng = out.rng
    lines = doc_comment(out, "  ", 1, 4)
    packed = "packed " if rng.random() < 0.4 else ""
    lines.append(f"  T{name} = {packed}record")
    for noun in rng.sample(NOUNS, rng.randint(3, 12)):
        lines += doc_comment(out, "    ", 0, 1)
        lines.append(f"    {noun}: {rng.choice(PASCAL_TYPES)};")
    if rng.random() < 0.4:
        lines.append(f"    procedure Init(const A{rng.choice(NOUNS)}: {rng.choice(PASCAL_TYPES)});"
                     + (" {$ifdef HASINLINE}inline;{$endif}" if rng.random() < 0.5 else ""))
    lines.append("  end;")
    lines.append(f"  P{name} = ^T{name};")
    lines.append(f"  T{name}DynArray = array of T{name};")
    return lines


def long_enumeration(out, name):
    rng = out.rng
    tag = name[:2].lower()
    values = [tag + n for n in rng.sample(NOUNS, rng.randint(3, 10))]
    lines = doc_comment(out, "  ", 1, 3)
    lines.append(f"  T{name} = (")
    lines += [f"    {v}," for v in values[:-1]] + [f"    {values[-1]});"]
    lines.append(f"  T{name}s = set of T{name};")
    return lines


def long_class(out, name):
    rng = out.rng
    ancestor = rng.choice(("TObject", "TPersistent", "TSynPersistent", "TInterfacedObject"))
    lines = doc_comment(out, "  ", 2, 6)
    lines.append(f"  T{name} = class({ancestor})")
    lines.append("  protected")
    fields = rng.sample(NOUNS, rng.randint(2, 8))
    lines += [f"    f{noun}: {rng.choice(PASCAL_TYPES)};" for noun in fields]
    lines.append("  public")
    for _ in range(rng.randint(4, 18)):
        lines += doc_comment(out, "    ", 1, 3)
        kind = rng.choice(("procedure", "function", "function", "class function"))
        params = "; ".join(f"{rng.choice(('const ', 'var ', ''))}A{noun}: {rng.choice(PASCAL_TYPES)}"
                           for noun in rng.sample(NOUNS, rng.randint(0, 4)))
        heading = f"    {kind} {out.ident()}" + (f"({params})" if params else "")
        if "function" in kind:
            heading += ": " + rng.choice(PASCAL_TYPES)
        heading += ";" + rng.choice(("", "", " virtual;", " overload;", " {$ifdef HASINLINE}inline;{$endif}"))
        lines.append(heading)
    for noun in fields[:3]:
        lines.append(f"    property {noun}: {rng.choice(PASCAL_TYPES)} read f{noun} write f{noun};")
    lines.append("  end;")
    return lines


def long_routines(out, name):
    rng = out.rng
    lines = []
    conditional = rng.random() < 0.3
    if conditional:
        lines.append("{$ifdef CPU64}")
    for _ in range(rng.randint(2, 8)):
        lines += doc_comment(out, "", 1, 4)
        first, second = rng.sample(NOUNS, 2)
        lines.append(f"function {out.ident()}{name}(const A{first}: {rng.choice(PASCAL_TYPES)}; "
                     f"A{second}: {rng.choice(PASCAL_TYPES)}): {rng.choice(PASCAL_TYPES)};"
                     + (" overload;" if rng.random() < 0.3 else ""))
    if conditional:
        lines.append("{$endif CPU64}")
    return lines


def long_constants(out, name):
    rng = out.rng
    lines = ["const"]
    for _ in range(rng.randint(2, 8)):
        lines += doc_comment(out, "  ", 0, 2)
        noun = rng.choice(NOUNS)
        if rng.random() < 0.5:
            lines.append(f"  {name.upper()}_{noun.upper()} = {rng.randint(0, 65535)};")
        else:
            lines.append(f"  {name}{noun}Text = {out.message()};")
    if rng.random() < 0.3:
        lines.append(f"  {name}Keywords: array[0..2] of RawUtf8 = ('uses', 'interface', 'implementation');")
    return lines


def write_long_interface(out, unit, callable_names):
    """Declarations until the interface holds its share of the unit's lines,
    then the unit's own class and routines, whose bodies fill the rest."""
    rng = random.Random(f"{out.seed}/long/{unit.name}")
    lines = rng.randint(*LONG_UNIT_LINES)
    interface_lines = int(lines * rng.uniform(*LONG_INTERFACE_SHARE))
    block = 0
    while len(out.lines) < interface_lines:
        name = f"{unit.domain}{rng.choice(NOUNS)}{block}"
        block += 1
        kind = out.rng.randrange(5)
        if kind == 4:
            text = long_routines(out, name) + [""]
        elif kind == 3:
            text = long_constants(out, name) + [""]
        else:
            text = ["type"] + {0: long_record, 1: long_enumeration, 2: long_class}[kind](out, name) + [""]
        for line in text:
            out.add(line)
    budget = (lines - len(out.lines)) * BODY_LINE_BYTES
    return plan_routines(out, unit, callable_names, budget)


# --- Shared include file ----------------------------------------------------

# The include file most units of the shared-include shape read, as SynEdit's
# units read SynEdit.inc: compiler versions, platforms and features, in
# {$IFDEF} blocks nested a few levels deep.
SHARED_INCLUDE_NAME = "OfficeSuite.inc"
SHARED_INCLUDE_FOLDER = "inc"
SHARED_INCLUDE_SHARE = 0.85
INCLUDE_SWITCHES = ("OFFICE_NO_INLINE", "OFFICE_NO_THEMES", "OFFICE_LIGHT")
DELPHI_VERSIONS = tuple(range(80, 370, 10))   # VER80 (Delphi 1) to VER360 (Delphi 12)
FEATURES = ("UNICODE", "INLINE", "GENERICS", "ANONYMOUS_METHODS", "RTTI",
            "CLASS_HELPERS", "RECORD_METHODS", "STRICT_PRIVATE", "UINT64",
            "VARIANTS", "WIDESTRINGS", "THEMES", "STYLES", "TOUCH", "GESTURES",
            "DIRECTWRITE", "JSON", "REGEX", "ZLIB", "THREADS", "ATOMICS",
            "NAMESPACES", "DEPRECATED", "PLATFORM_WARNINGS", "ASM", "PUREPASCAL",
            "LARGE_FILES", "UTF8_RTL", "CODEPAGES", "MANAGED_RECORDS")


def count_directives(lines):
    return sum(line.count("{$") for line in lines)


def include_feature_block(rng, depth=0):
    """One feature switched on by compiler versions and other switches,
    nested up to three levels."""
    feature = rng.choice(FEATURES)
    symbol = f"OFFICE_HAS_{feature}"
    pad = "  " * depth
    condition = rng.randrange(4)
    if condition == 0:
        head = f"{{$IFDEF OFFICE_COMPILER_{rng.choice(DELPHI_VERSIONS) // 10}_UP}}"
    elif condition == 1:
        head = f"{{$IFNDEF OFFICE_NO_{feature}}}"
    elif condition == 2:
        head = f"{{$IFDEF {rng.choice(('FPC', 'CPU64', 'UNIX', 'MSWINDOWS', 'OFFICE_FPC'))}}}"
    else:
        head = (f"{{$IF defined(OFFICE_HAS_{rng.choice(FEATURES)}) and not defined(OFFICE_NO_{feature})}}")
    lines = [pad + head, f"{pad}  {{$DEFINE {symbol}}}"]
    if depth < 2 and rng.random() < 0.4:
        lines += include_feature_block(rng, depth + 1)
    if rng.random() < 0.5:
        lines += [f"{pad}{{$ELSE}}", f"{pad}  {{$UNDEF {symbol}}}"]
        if depth < 2 and rng.random() < 0.3:
            lines += include_feature_block(rng, depth + 1)
    lines.append(pad + ("{$IFEND}" if condition == 3 else "{$ENDIF}"))
    return lines


def shared_include_text(seed, directives):
    """About `directives` directives (each "{$...}" counted), balanced."""
    rng = random.Random(f"{seed}/include")
    lines = ["{------------------------------------------------------------------------------}",
             "{ OfficeSuite.inc: the compiler, platform and feature switches of the Office  }",
             "{ Suite. Every unit includes it before its interface. Do not edit the version }",
             "{ blocks by hand: the build scripts keep them.                                 }",
             "{------------------------------------------------------------------------------}",
             "", "{$IFNDEF OFFICE_INC}", "{$DEFINE OFFICE_INC}", "",
             "{ Compiler versions }", "{$IFDEF FPC}",
             "  {$MODE DELPHI}", "  {$H+}", "  {$DEFINE OFFICE_FPC}",
             "  {$IF FPC_FULLVERSION >= 30200}", "    {$DEFINE OFFICE_FPC_3_2_UP}", "  {$IFEND}",
             "  {$IFDEF CPU64} {$DEFINE OFFICE_CPU64} {$ELSE} {$DEFINE OFFICE_CPU32} {$ENDIF}",
             "  {$IFDEF UNIX}", "    {$DEFINE OFFICE_UNIX}",
             "    {$IFDEF LINUX} {$DEFINE OFFICE_LINUX} {$ENDIF}",
             "    {$UNDEF MSWINDOWS}", "  {$ENDIF}",
             "{$ELSE}"]
    for version in DELPHI_VERSIONS:
        number = version // 10
        lines += [f"  {{$IFDEF VER{version}}}", f"    {{$DEFINE OFFICE_COMPILER_{number}}}",
                  "    {$DEFINE OFFICE_DELPHI}", f"    {{$DEFINE OFFICE_VER{version}}}", "  {$ENDIF}"]
    lines += ["{$ENDIF}", "", "{ Each version and those after it }"]
    for version in reversed(DELPHI_VERSIONS):
        number = version // 10
        lines.append(f"{{$IFDEF OFFICE_COMPILER_{number}}} {{$DEFINE OFFICE_COMPILER_{number}_UP}} {{$ENDIF}}")
        if version != DELPHI_VERSIONS[-1]:
            lines.append(f"{{$IFDEF OFFICE_COMPILER_{number + 1}_UP}} {{$DEFINE OFFICE_COMPILER_{number}_UP}} {{$ENDIF}}")
    lines += ["", "{ The application's own switches }",
              "{$IFDEF OFFICE_RELEASE}", "  {$UNDEF DEBUG}", "  {$UNDEF TRACE}", "{$ELSE}",
              "  {$IFNDEF OFFICE_LIGHT} {$DEFINE TRACE} {$ENDIF}", "{$ENDIF}",
              "{$IFDEF OFFICE_FPC} {$DEFINE USE_CACHE} {$ENDIF}",
              "{$IFNDEF OFFICE_HAS_UNICODE} {$DEFINE LEGACY_DB} {$ENDIF}",
              "", "{ Features }"]
    closing = ["", "{$R-} {$Q-} {$B-} {$X+}", "{$ENDIF OFFICE_INC}"]
    while count_directives(lines) + count_directives(closing) < directives:
        lines += include_feature_block(rng)
    return CRLF.join(lines + closing) + CRLF


# --- Unit and program files -------------------------------------------------

def write_include(out, unit, shape):
    """The unit's include directive, before its interface. The draw of the
    default projects' own include comes first whatever the shape, so that
    what follows in the unit keeps its bytes."""
    has_own = out.rng.random() < 0.3
    if shape.shared_include:
        rng = random.Random(f"{out.seed}/include/{unit.name}")
        if rng.random() < SHARED_INCLUDE_SHARE:
            # A few units set a switch of the include file first, so that
            # it is not read from the same symbols everywhere.
            if rng.random() < 0.1:
                out.add("{$DEFINE " + rng.choice(INCLUDE_SWITCHES) + "}")
            out.add(f"{{$I ..\\{SHARED_INCLUDE_FOLDER}\\{SHARED_INCLUDE_NAME}}}")
            out.add()
    elif has_own:
        out.add(f"{{$I {PROGRAM_NAME}.inc}}")
        out.add()


def unit_text(seed, unit, exports, shape):
    out = PascalText(random.Random(f"{seed}/{unit.name}"), seed)
    write_header_comment(out, unit)
    out.add()
    out.add(f"unit {unit.name};")
    out.add()
    write_include(out, unit, shape)
    out.add("interface")
    out.add()
    write_uses(out, unit.interface_uses)
    write_constants(out, unit)
    callable_names = [r for n in unit.interface_uses + (unit.implementation_uses or [])
                      for r in exports.get(n, ())]
    if shape.long_interfaces:
        routines = write_long_interface(out, unit, callable_names)
    else:
        routines = plan_routines(out, unit, callable_names,
                                 unit.target_size - out.size - 1200)
    write_interface_types(out, unit, routines)
    write_implementation(out, unit, routines)
    return out.text()


def program_uses(units, by_layer, in_clauses):
    """The top layer, which reaches every unit; or, as Delphi keeps its
    project files, the forms with their paths and one unit with its path in
    each folder without a form, a form or a frame followed by the name of its
    designer object."""
    if not in_clauses:
        return [f"  {u.name}," for u in by_layer[-1]]
    named = list(by_layer[-1])
    folders = {u.folder for u in named}
    for u in units:
        if u.folder not in folders:
            folders.add(u.folder)
            named.append(u)
    lines = []
    for u in named:
        designer = (f" {{{u.name}}}" if u.is_form else
                    f" {{{u.name}: TFrame}}" if u.is_frame else "")
        lines.append(f"  {u.name} in '{u.in_clause_path()}'{designer},")
    return lines


def program_text(units, by_layer, basics, in_clauses):
    forms = by_layer[-1]
    lines = [f"program {PROGRAM_NAME};", "",
             "{ The office suite: customers, orders, stock, accounts and reports. }",
             "", "uses"]
    if "Forms" in basics:
        lines.append("  Forms,")
    lines += program_uses(units, by_layer, in_clauses)
    last = lines[-1]
    lines[-1] = last[:last.rindex(",")] + ";"
    lines += ["", "{$R *.res}", "", "begin", "  Application.Initialize;",
              "  Application.Title := 'Office Suite';"]
    lines += [f"  Application.CreateForm({class_name(u)}, {u.name});" for u in forms[:5]]
    lines += ["  Application.Run;", "end."]
    return CRLF.join(lines) + CRLF


# --- Output -----------------------------------------------------------------

def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = text.encode("cp1252")
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


def write_args(outdir, folders, basics, in_clauses):
    """The command line's locations and basic units; the folders named by
    in clauses are found by the program itself."""
    args = []
    for k in range(0 if in_clauses else folders):
        args += ["-L", os.path.abspath(os.path.join(outdir, "src", f"f{k}"))]
    for name in basics:
        args += ["-B", name]
    with open(os.path.join(outdir, "args.txt"), "w") as f:
        f.write("\n".join(args) + "\n")


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


def required_packages_xml(names, element, indent, relative_to, outdir):
    lines = [f"{indent}<{element}>"]
    for name in names:
        lpk = os.path.relpath(os.path.join(outdir, "packages", name, name + ".lpk"), relative_to)
        lines += [f"{indent}  <Item>",
                  f'{indent}    <PackageName Value="{xml_escape(name)}"/>',
                  f'{indent}    <DefaultFilename Value="{xml_escape(lpk)}"/>',
                  f"{indent}  </Item>"]
    lines.append(f"{indent}</{element}>")
    return lines


def write_lazarus_project(outdir, folders, packages, basics):
    """BenchProject.lpi and its packages: folder k belongs to the project's
    search path when k % (packages + 1) is 0, else to package k % (packages + 1)."""
    names = [f"BenchPkg{k}" for k in range(1, packages + 1)]
    groups = [[] for _ in range(packages + 1)]
    for k in range(folders):
        groups[k % (packages + 1)].append(f"src/f{k}")
    for i, name in enumerate(names, 1):
        here = os.path.join(outdir, "packages", name)
        paths = ";".join(os.path.relpath(os.path.join(outdir, f), here) for f in groups[i])
        lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<CONFIG>", '  <Package Version="5">',
                 f'    <Name Value="{name}"/>', '    <Type Value="RunTimeOnly"/>',
                 "    <CompilerOptions>", '      <Version Value="11"/>', "      <SearchPaths>",
                 f'        <OtherUnitFiles Value="{xml_escape(paths)}"/>',
                 '        <UnitOutputDirectory Value="lib/$(TargetCPU)-$(TargetOS)"/>',
                 "      </SearchPaths>", "    </CompilerOptions>"]
        if i == 1 and packages > 1:
            lines += required_packages_xml(names[1:2], "RequiredPkgs", "    ", here, outdir)
        lines += ["  </Package>", "</CONFIG>", ""]
        write_file(os.path.join(here, name + ".lpk"), "\n".join(lines))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<CONFIG>", "  <ProjectOptions>",
             '    <Version Value="12"/>', "    <General>", '      <SessionStorage Value="None"/>',
             f'      <Title Value="{PROGRAM_NAME}"/>', "    </General>", "    <BuildModes>",
             '      <Item Name="Default" Default="True"/>', "    </BuildModes>"]
    lines += required_packages_xml(names, "RequiredPackages", "    ", outdir, outdir)
    lines += ["    <Units>", "      <Unit>", f'        <Filename Value="{PROGRAM_NAME}.dpr"/>',
              '        <IsPartOfProject Value="True"/>', "      </Unit>", "    </Units>",
              "  </ProjectOptions>", "  <CompilerOptions>", '    <Version Value="11"/>', "    <SearchPaths>",
              f'      <OtherUnitFiles Value="{xml_escape(";".join(groups[0]))}"/>',
              '      <UnitOutputDirectory Value="lib/$(TargetCPU)-$(TargetOS)"/>', "    </SearchPaths>",
              "  </CompilerOptions>", "</CONFIG>", ""]
    write_file(os.path.join(outdir, PROGRAM_NAME + ".lpi"), "\n".join(lines))
    args = []
    for name in basics:
        args += ["-B", name]
    with open(os.path.join(outdir, "lpi-args.txt"), "w") as f:
        f.write("\n".join(args) + "\n")


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--units", type=int, default=1000,
                        help="entries of the unit table: program, units and basic units")
    parser.add_argument("--folders", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--basic-units", type=int, default=len(BASIC_UNITS),
                        help="how many of the standard library units the project uses")
    parser.add_argument("--in-clauses", action="store_true",
                        help="the program names its forms, and a unit of every other folder, with their paths")
    parser.add_argument("--long-interfaces", action="store_true",
                        help="units of 3000 to 10000 lines, most of them the interface's declarations")
    parser.add_argument("--shared-include", type=int, default=0, metavar="DIRECTIVES",
                        help=f"most units include src/{SHARED_INCLUDE_FOLDER}/{SHARED_INCLUDE_NAME}, "
                             "a file of about that many directives")
    parser.add_argument("--spread-folders", type=int, default=0, metavar="N",
                        help="the units of the --folders plan, the same texts, spread over N folders")
    parser.add_argument("--lazarus-packages", type=int, default=0, metavar="N",
                        help="the project also as BenchProject.lpi, its folders shared with N required packages")
    args = parser.parse_args()
    if args.folders < 1:
        sys.exit("--folders must be at least 1")
    if args.shared_include < 0 or args.spread_folders < 0 or args.lazarus_packages < 0:
        sys.exit("--shared-include, --spread-folders and --lazarus-packages take a positive number")
    if args.lazarus_packages and args.in_clauses:
        sys.exit("--lazarus-packages shares the folders of -L locations: not with --in-clauses")
    return args


def main():
    args = parse_args()
    shape = Shape(args.long_interfaces, args.shared_include, args.spread_folders)
    basics = basic_units(args)
    units, by_layer = plan_project(args, basics)
    folders = args.spread_folders or args.folders
    if folders > len(units):
        sys.exit(f"{len(units)} units cannot fill {folders} folders")
    exports = {u.name: exported_routines(args.seed, u) for u in units}
    program = os.path.join(args.outdir, PROGRAM_NAME + ".dpr")
    total = write_file(program, program_text(units, by_layer, basics, args.in_clauses))
    texts = [unit_text(args.seed, u, exports, shape) for u in units]
    sizes = [write_file(u.path(args.outdir), text) for u, text in zip(units, texts)]
    total += sum(sizes)
    if shape.shared_include:
        text = shared_include_text(args.seed, shape.shared_include)
        total += write_file(os.path.join(args.outdir, "src", SHARED_INCLUDE_FOLDER, SHARED_INCLUDE_NAME), text)
        including = sum(1 for t in texts if SHARED_INCLUDE_NAME in t)
        print(f"{SHARED_INCLUDE_NAME}: {text.count('{$')} directives, "
              f"{text.count(CRLF)} lines, included by {including} units")
    write_args(args.outdir, folders, basics, args.in_clauses)
    if args.lazarus_packages:
        write_lazarus_project(args.outdir, folders, args.lazarus_packages, basics)
    with_clause = sum(1 for u in units if u.implementation_uses)
    folders_used = len({u.folder for u in units})
    sizes.sort()
    print(f"{len(units) + 1} files ({PROGRAM_NAME}.dpr and {len(units)} units in "
          f"{folders_used} folders), {total} bytes")
    print(f"unit table: {len(units) + 1 + len(basics)} entries "
          f"(program, {len(units)} units, {len(basics)} basic units)")
    print(f"unit sizes: min {sizes[0]}, median {sizes[len(sizes) // 2]}, "
          f"max {sizes[-1]} bytes; {100 * with_clause // len(units)} % with an "
          f"implementation clause")
    if shape.long_interfaces:
        lines = sorted(t.count(CRLF) for t in texts)
        before = sorted(t[:t.index(CRLF + "implementation" + CRLF)].count(CRLF) for t in texts)
        print(f"unit lines: min {lines[0]}, median {lines[len(lines) // 2]}, max {lines[-1]}; "
              f"before the implementation: min {before[0]}, median {before[len(before) // 2]}, "
              f"max {before[-1]}")


if __name__ == "__main__":
    main()
