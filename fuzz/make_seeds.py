#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora into OUTDIR/<fuzzer>/, from the example
project, the test fixtures and fuzz/seeds/: every Pascal file for the lexer
(once at the start of the file, once across the window's seam), units and
include files of the fixtures and fuzz/seeds/conditional-*.txt for the
analyser of the directives, each project tree packed for the load, the
example settings for the hive, fuzz/seeds/*.ini for the profile, the
Lazarus fixtures, a configuration and build conditionals for the readers of
project files."""

import hashlib
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def write(outdir: pathlib.Path, data: bytes) -> None:
    outdir.mkdir(parents=True, exist_ok=True)
    (outdir / hashlib.sha1(data).hexdigest()).write_bytes(data)


def fdp_string(text: bytes) -> bytes:
    """A string as FuzzedDataProvider.ConsumeRandomLengthString reads it."""
    return text.replace(b"\\", b"\\\\") + b"\\ "


def pascal_files():
    for folder in (ROOT / "examples", ROOT / "tests" / "fixtures" / "cli", ROOT / "tests" / "fixtures" / "fpc"):
        for path in sorted(folder.rglob("*")):
            if path.suffix.lower() in (".pas", ".dpr", ".lpr", ".inc"):
                yield path


def pack(project: pathlib.Path, folder: pathlib.Path, lib: pathlib.Path | None) -> bytes:
    """A project tree as the load harness reads it: P.dpr, then "%%name"."""
    data = project.read_bytes()
    for path in sorted(folder.rglob("*")):
        if path.is_file() and path != project and path.suffix.lower() in (".pas", ".inc"):
            data += b"\n%%" + str(path.relative_to(folder)).encode() + b"\n" + path.read_bytes()
    if lib:
        for path in sorted(lib.glob("*.pas")):
            data += b"\n%%lib/" + path.name.encode() + b"\n" + path.read_bytes()
    return data


def main() -> None:
    out = pathlib.Path(sys.argv[1])
    for path in pascal_files():
        text = path.read_bytes()[:4096]
        write(out / "lexer", b"\x00" + text)
        write(out / "lexer", b"\x01" + text)

    # The analyser of the directives: two units and three include files, as
    # conditional_fuzz.cpp unpacks them; the include files named a.inc,
    # b.inc and c.inc in the units.
    for case in sorted((ROOT / "tests/fixtures/fpc/cases").iterdir()):
        units = sorted(case.glob("*.pas"))[:2]
        incs = sorted(case.rglob("*.inc"))[:3]
        if not units:
            continue
        names = {inc.name.encode(): f"{chr(97 + i)}.inc".encode() for i, inc in enumerate(incs)}
        parts = [u.read_bytes() for u in units] + [b""] * (2 - len(units)) + [i.read_bytes() for i in incs]
        packed = b"\n%%".join(parts)
        for old, new in names.items():
            packed = packed.replace(old, new)
        for choice in (b"\x00", b"\x05"):
            write(out / "conditional", choice + packed[:8192])
    for path in sorted((ROOT / "fuzz/seeds").glob("conditional-*.txt")):
        for choice in (b"\x00", b"\x03", b"\x0c"):
            write(out / "conditional", choice + path.read_bytes())

    write(out / "load", pack(ROOT / "examples/demo/Demo.dpr", ROOT / "examples/demo", ROOT / "examples/lib"))
    fixtures = list((ROOT / "tests/fixtures/cli").iterdir()) + list((ROOT / "tests/fixtures/fpc/cases").iterdir())
    for fixture in sorted(fixtures):
        programs = sorted(fixture.glob("*.dpr")) + sorted(fixture.glob("*.lpr"))
        if programs:
            write(out / "load", pack(programs[0], fixture, None)[:65536])

    hive = (ROOT / "examples/settings/HKEY_CURRENT_USER.reg").read_bytes()
    for key, name, value in ((rb"Software\Brannoch\Quillmap\Localisations", b"Localisation 0", b"/home/u/lib"),
                             (rb"Software\Test", b"", b'a "quoted" \\ value\r\nwith a line break')):
        tail = b"\x00\x2a\x00\x00\x00"  # the number, then the flag: a string
        write(out / "hive", fdp_string(key) + fdp_string(name) + fdp_string(value) + hive + tail)

    for path in sorted((ROOT / "fuzz/seeds").glob("*.ini")):
        for section, key, value in ((b"Transfer", b"Path0", b" 'c:\\tools\\grep.exe' "), (b"New", b"K", b"v")):
            write(out / "profile", fdp_string(section) + fdp_string(key) + fdp_string(value) +
                  fdp_string(b"Transfer") + fdp_string(b"Count") + path.read_bytes())

    # The project readers' harness takes its choice from the last byte:
    # 0 a .lpi, 1 an fpc.cfg, 2 a build conditionals script.
    for path in sorted((ROOT / "tests/fixtures/lazarus").rglob("*.lp[ik]")):
        write(out / "project", path.read_bytes() + b"\x00")
    write(out / "project", b"#IFDEF CPUX86_64\n-Fusrc\n#ELSE\n-Fuinc\n#ENDIF\n-Fi$FPCTARGET-inc\n#INCLUDE x.cfg\n-dA\n\x01")
    write(out / "project", b"if SrcOS<>'win' then begin\n  UnitPath += 'nonwin32';\nend else X := #65 + 'b';\n\x02")


if __name__ == "__main__":
    main()
