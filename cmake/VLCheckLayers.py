#!/usr/bin/env python3
"""Checks that README's layer table, the CMake link graph and the sources' includes agree.

Usage: VLCheckLayers.py ROOT GRAPH
  ROOT   the source tree (README.md at its top)
  GRAPH  the link graph the configure step writes (VLLayers.txt in the build folder): one line
         per library, tab-separated: target, name shown in the table, folder, public links,
         private links (the links comma-separated, the tree's own libraries only), and
         "bundle" for a library whose users may include the headers of its public links too

Fails (exit status 1, one line per fault) when
  - the graph has a cycle;
  - the table lacks a library of the graph, names one it does not have, or lists links other
    than the library's own, or a library above one it links;
  - a library's source includes a header of a library it does not link itself (or through a
    bundle it links), another
    library's private header (<folder>/private), or a header by a path with a folder in it.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
# "    top     module     oxplugin64.so -> product, OndrixUI (note), plugin; private: Runner"
ROW = re.compile(r"^ {4}(?:top|bottom)?\s*(\S+)\s+(\S+)(?:\s+->\s+(.*))?$")


class Library:
    def __init__(self, target, name, folder, public, private, bundle):
        self.target = target
        self.name = name
        self.folder = folder
        self.public = public
        self.private = private
        self.bundle = bundle

    def links(self):
        return self.public | self.private


def split_links(text):
    links = set(item.strip() for item in text.split(",")) if text.strip() else set()
    return {link for link in links if link}


def read_graph(text):
    """Libraries by target name from the graph file's text."""
    libraries = {}
    for line in text.splitlines():
        if not line.strip():
            continue
        fields = line.split("\t")
        if len(fields) != 6:
            raise ValueError(f"graph line has {len(fields)} fields, not 6: {line!r}")
        target, name, folder, public, private, bundle = fields
        libraries[target] = Library(target, name, folder, split_links(public),
                                    split_links(private), bundle == "bundle")
    return libraries


def table_links(text):
    """The tree's libraries named in one side of a row: Qt's modules and notes left out."""
    text = re.sub(r"\([^)]*\)", "", text)
    names = set()
    for item in text.split(","):
        item = item.strip()
        if item and not item.startswith("Qt "):
            names.add(item)
    return names


def read_table(readme):
    """The rows of README's section "Layers", top first: (folder, name, public, private)."""
    rows = []
    in_section = False
    for line in readme.splitlines():
        if line.startswith("## "):
            in_section = line.strip() == "## Layers"
            continue
        if not in_section or not line.startswith("    "):
            continue
        match = ROW.match(line)
        if not match:
            continue
        folder, name, links = match.group(1), match.group(2), match.group(3) or ""
        public, _, private = links.partition("; private:")
        rows.append((folder, name, table_links(public), table_links(private)))
    return rows


def find_cycle(libraries):
    """One cycle of the link graph as a list of targets, or None."""
    state = {}
    stack = []

    def visit(target):
        state[target] = "open"
        stack.append(target)
        for link in sorted(libraries[target].links()):
            if link not in libraries:
                continue
            if state.get(link) == "open":
                return stack[stack.index(link):] + [link]
            if link not in state:
                cycle = visit(link)
                if cycle:
                    return cycle
        stack.pop()
        state[target] = "done"
        return None

    for target in sorted(libraries):
        if target not in state:
            cycle = visit(target)
            if cycle:
                return cycle
    return None


def check_table(libraries, rows):
    faults = []
    by_folder = {library.folder: library for library in libraries.values()}
    shown = {library.target: library.name for library in libraries.values()}
    position = {}
    for index, (folder, name, public, private) in enumerate(rows):
        library = by_folder.get(folder)
        if library is None:
            faults.append(f"README: the layer table names {folder} ({name}), which builds no library")
            continue
        position[library.target] = index
        if name != library.name:
            faults.append(f"README: the layer table calls {folder}'s library {name}, CMake {library.name}")
        for side, listed, linked in (("public", public, library.public),
                                     ("private", private, library.private)):
            linked = {shown.get(link, link) for link in linked}
            for link in sorted(linked - listed):
                faults.append(f"README: the layer table omits {library.name}'s {side} link to {link}")
            for link in sorted(listed - linked):
                faults.append(f"README: the layer table lists a {side} link {library.name} -> {link}"
                              " that CMake does not have")
    for library in sorted(libraries.values(), key=lambda library: library.folder):
        if library.target not in position:
            faults.append(f"README: the layer table lacks {library.folder} ({library.name})")
            continue
        for link in sorted(library.links()):
            if link in position and position[link] <= position[library.target]:
                faults.append(f"README: the layer table puts {shown[link]} above {library.name},"
                              " which links it")
    return faults


def own_files(root, folder):
    """The library's sources and headers: its folder and its private folder, no sub-library."""
    files = []
    for sub in (folder, os.path.join(folder, "private")):
        path = os.path.join(root, sub)
        if not os.path.isdir(path):
            continue
        for entry in sorted(os.listdir(path)):
            if entry.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(path, entry)):
                files.append(os.path.join(sub, entry))
    return files


def includable(libraries, library):
    """The libraries whose headers a library may include: itself, those it links, and the public
    links of the bundles among them (of bundles among those too)."""
    reachable = {library.target}
    pending = list(library.links())
    while pending:
        target = pending.pop()
        if target in reachable or target not in libraries:
            continue
        reachable.add(target)
        if libraries[target].bundle:
            pending.extend(libraries[target].public)
    return reachable


def check_includes(root, libraries):
    faults = []
    public_owner = {}
    private_owner = {}
    for library in libraries.values():
        for path in own_files(root, library.folder):
            header = os.path.basename(path)
            if not header.endswith((".h", ".hpp")):
                continue
            owners = private_owner if os.path.dirname(path).endswith("private") else public_owner
            owners.setdefault(header, set()).add(library.target)
    shown = {library.target: library.name for library in libraries.values()}
    for library in sorted(libraries.values(), key=lambda library: library.folder):
        reachable = includable(libraries, library)
        for path in own_files(root, library.folder):
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                text = source.read()
            for included in INCLUDE.findall(text):
                if "/" in included:
                    faults.append(f"{path}: includes \"{included}\" by a path: a library's headers"
                                  " are reached through its include folder only")
                    continue
                if included in private_owner and library.target not in private_owner[included]:
                    owners = ", ".join(sorted(shown[o] for o in private_owner[included]))
                    faults.append(f"{path}: includes {owners}'s private header {included}")
                    continue
                owners = public_owner.get(included, set())
                if owners and not owners & reachable:
                    names = ", ".join(sorted(shown[o] for o in owners))
                    faults.append(f"{path}: includes {included} of {names}, which "
                                  f"{library.name} does not link")
    return faults


def check(root, graph_text, readme_text):
    """Every fault found, as lines of text; none when the three agree."""
    libraries = read_graph(graph_text)
    faults = []
    cycle = find_cycle(libraries)
    if cycle:
        faults.append("CMake: the libraries link in a cycle: " + " -> ".join(cycle))
    faults += check_table(libraries, read_table(readme_text))
    faults += check_includes(root, libraries)
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    root, graph = argv[1], argv[2]
    with open(graph, encoding="utf-8") as file:
        graph_text = file.read()
    with open(os.path.join(root, "README.md"), encoding="utf-8") as file:
        readme_text = file.read()
    faults = check(root, graph_text, readme_text)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} disagreement(s) between README's layer table, the link graph and"
              " the includes")
        return 1
    print(f"{len(read_graph(graph_text))} libraries: the layer table, the link graph and the"
          " includes agree")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
