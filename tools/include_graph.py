#!/usr/bin/env python3
"""tools/include_graph.py: the include graph between the source folders, and the check that it points one way.

Prints a matrix: the row folder's sources include the column folder's headers that many times. With
--check it exits 1, naming each offending line, when

  - a folder includes a folder at its own layer or above it (an upward edge, or an edge between siblings),
  - the folders form a cycle,
  - a game folder includes an engine backend's header (engine/<backend>/...): only the program (app/),
    the tests and the benchmarks pick backends.

The layers, top to bottom (siblings share a line):

    app, tools
    content
    match
    screens, bots
    combat
    services
    game
    engine

tests/ and bench/ stand above all of them and are not checked. Usage:

    tools/include_graph.py [--check] [--root DIR]
"""

import argparse
import pathlib
import re
import sys

LAYERS = [
    ["app", "tools"],
    ["content"],
    ["match"],
    ["screens", "bots"],
    ["combat"],
    ["services"],
    ["game"],
    ["engine"],
]
UNCHECKED = ["tests", "bench"]
# Folders allowed to name an engine backend's header.
BACKEND_PICKERS = {"app", "tests", "bench", "engine"}

RANK = {folder: len(LAYERS) - i for i, layer in enumerate(LAYERS) for folder in layer}
FOLDERS = [folder for layer in LAYERS for folder in layer]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def includes(root):
    """Yields (from_folder, to_folder, include_path, file, line_number) for every quoted include that names
    a folder of the tree."""
    known = set(FOLDERS) | set(UNCHECKED)
    for folder in FOLDERS + UNCHECKED:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, text in enumerate(source, 1):
                    match = INCLUDE.match(text)
                    if not match:
                        continue
                    target = match.group(1)
                    head = target.split("/", 1)[0]
                    if "/" in target and head in known:
                        yield folder, head, target, path.relative_to(root), number


def find_cycle(edges):
    """One cycle of the folder graph as a list of folders, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def problems(found):
    """The offending includes, one line each, and the folder graph's edges."""
    lines = []
    edges = {}
    for source, target, path, file, number in found:
        if source not in UNCHECKED and source != target:
            edges.setdefault(source, set()).add(target)
            if target in UNCHECKED or RANK[target] >= RANK[source]:
                lines.append(f'{file}:{number}: {source}/ includes "{path}", which is not below it')
        is_backend = target == "engine" and path.count("/") >= 2
        if is_backend and source not in BACKEND_PICKERS:
            lines.append(f'{file}:{number}: {source}/ includes the engine backend header "{path}"')
    return lines, edges


def print_matrix(found):
    counts = {}
    for source, target, *_ in found:
        if source in UNCHECKED:
            continue
        counts[(source, target)] = counts.get((source, target), 0) + 1
    width = max(len(folder) for folder in FOLDERS) + 1
    print("includes".ljust(width) + "".join(folder[:8].rjust(9) for folder in FOLDERS))
    for source in FOLDERS:
        cells = []
        for target in FOLDERS:
            count = counts.get((source, target), 0)
            cells.append(("." if count == 0 else str(count)).rjust(9))
        print(source.ljust(width) + "".join(cells))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="exit 1 on an upward edge, a cycle or a backend include")
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    args = parser.parse_args()

    found = list(includes(args.root))
    print_matrix(found)
    lines, edges = problems(found)
    cycle = find_cycle(edges)
    if cycle:
        lines.append("cycle: " + " -> ".join(cycle))
    if lines:
        print(f"\n{len(lines)} include(s) break the layers:")
        for line in lines:
            print("  " + line)
    else:
        print("\nno upward edge, no cycle, no backend header outside app/, tests/ and bench/")
    return 1 if args.check and lines else 0


if __name__ == "__main__":
    sys.exit(main())
