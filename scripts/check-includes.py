#!/usr/bin/env python3
"""Fails when two folders of the programs include each other's headers.

Headers are included by bare name, so each include is mapped to the folder that holds the header.
Folders named together in GROUPS would count as one folder here; every other pair of folders must
depend one way only. The pages are checked once
more as one folder, so that no other area of the client and the pages include each other."""
import os
import re
import sys
from collections import defaultdict

ROOTS = ["zv4classes", "zv4database", "zv4editor", "zv4build"]
# Folders that form one library whose parts depend on each other: none at present (the screen object
# knows its views through the item interface and the table of kinds, so object/, items/ and answers/
# depend one way).
GROUPS = {}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    os.chdir(top)
    home = {}  # header name -> folders holding one of that name
    sources = []
    for root in ROOTS:
        for folder, _, files in os.walk(root):
            for name in files:
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(folder, name)
                    sources.append(path)
                    if name.endswith(".h"):
                        home.setdefault(name, []).append(folder)

    # zv4editor and zv4build each see their own headers and the shared ones.
    def folder_of(name, source):
        places = home.get(name, [])
        program = source.split(os.sep)[0]
        own = [p for p in places if p.split(os.sep)[0] == program]
        shared = [p for p in places if p.split(os.sep)[0] in ("zv4classes", "zv4database")]
        found = own or shared
        return found[0] if found else None

    pages = os.path.join("zv4editor", "units", "pages")
    levels = [lambda folder: GROUPS.get(folder, folder),
              lambda folder: pages if folder.startswith(pages + os.sep) else GROUPS.get(folder, folder)]
    faults = 0
    for unit in levels:
        faults += check(sources, folder_of, unit, "--graph" in sys.argv and unit is levels[0])
    return 1 if faults else 0


def check(sources, folder_of, unit, graph):
    edges = defaultdict(lambda: defaultdict(list))
    for path in sources:
        here = unit(os.path.dirname(path))
        with open(path, encoding="utf-8", errors="replace") as f:
            for name in INCLUDE.findall(f.read()):
                there = folder_of(os.path.basename(name), path)
                if there and unit(there) != here:
                    edges[here][unit(there)].append(f"{path} includes {name}")
    faults = []
    for a in sorted(edges):
        for b in sorted(edges[a]):
            if a < b and a in edges[b]:
                faults.append((a, b))
    for a, b in faults:
        print(f"error: {a} and {b} include each other:")
        for line in (edges[a][b][:3] + edges[b][a][:3]):
            print(f"    {line}")
    if graph:
        for a in sorted(edges):
            print(a, "->", ", ".join(sorted(edges[a])))
    return len(faults)


if __name__ == "__main__":
    sys.exit(main())
