#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a higher layer.

The layers, lowest first. A folder may include its own layer and any lower
one; the formats share one layer, so the page may draw on the roll. The
score's actions sit below the parse, which runs them by rule name.
"""
import pathlib
import re
import sys

LAYERS = [
    ("io",),
    ("core",),
    ("scan",),
    ("score",),
    ("parse",),
    ("events",),
    ("formats",),
    ("compile",),
    ("piece",),
    ("outputs",),
    ("live",),
    ("lsp",),
    ("programs",),
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    top = path.split("/", 1)[0]
    return RANK.get(top)


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    faults = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".cpp", ".hpp", ".inc"):
            continue
        own_path = file.relative_to(src).as_posix()
        own = layer_of(own_path)
        if own is None:
            faults.append(f"{own_path}: its folder belongs to no layer (scripts/check_layers.py)")
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = layer_of(match.group(1))
            if target is None:
                faults.append(f"{own_path}:{number}: includes {match.group(1)}, which lies in no layer")
            elif target > own:
                faults.append(
                    f"{own_path}:{number}: includes {match.group(1)}, "
                    f"a layer above {own_path.split('/', 1)[0]}/"
                )
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
