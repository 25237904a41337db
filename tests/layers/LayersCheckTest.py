#!/usr/bin/env python3
"""The layer check (cmake/VLCheckLayers.py) on small trees: it passes one whose table, links and
includes agree, and names each kind of disagreement planted in a copy of it."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
import VLCheckLayers  # noqa: E402

# Three libraries, one of them in a sub-folder of another's folder: top links mid publicly and
# base privately, mid links base; leaf links top only.
GRAPH = {
    "base": ("base", "base", "", "", ""),
    "mid": ("mid", "base/mid", "base", "", ""),
    "top": ("top", "top", "mid", "base", ""),
    "leaf": ("leaf", "leaf", "top", "", ""),
}
TABLE = [
    "    top     leaf                leaf -> top",
    "            top                 top -> mid; private: base",
    "            base/mid            mid -> base",
    "    bottom  base                base",
]
FILES = {
    "base/Base.h": "#pragma once\n",
    "base/private/Base_p.h": '#pragma once\n#include "Base.h"\n',
    "base/Base.cpp": '#include "Base.h"\n#include "Base_p.h"\n#include <vector>\n',
    "base/mid/Mid.h": '#pragma once\n#include "Base.h"\n',
    "base/mid/Mid.cpp": '#include "Mid.h"\n#include "ui_Generated.h"\n',
    "top/Top.h": '#pragma once\n#include "Mid.h"\n',
    "top/Top.cpp": '#include "Top.h"\n#include "Base.h"\n',
    "leaf/Leaf.cpp": '#include "Top.h"\n',
}


def graph_text(graph):
    return "".join("\t".join((target,) + fields) + "\n" for target, fields in graph.items())


def readme_text(table):
    return "# Tree\n\n## Layers\n\nBottom to top.\n\n" + "\n".join(table) + "\n\n## Next\n\n    x  y\n"


def with_links(target, public=None, private=None, bundle=None):
    """GRAPH with one library's links (or bundle mark) changed."""
    graph = dict(GRAPH)
    name, folder, old_public, old_private, old_bundle = graph[target]
    graph[target] = (name, folder,
                     old_public if public is None else public,
                     old_private if private is None else private,
                     old_bundle if bundle is None else bundle)
    return graph


def with_row(index, row):
    table = list(TABLE)
    table[index] = row
    return table


# name, graph, table, files changed, the faults expected (parts of their lines)
CASES = [
    ("agreeing tree", GRAPH, TABLE, {}, []),
    ("table omits a private link", GRAPH,
     with_row(1, "            top                 top -> mid"), {},
     ["omits top's private link to base"]),
    ("table lists a link CMake lacks", GRAPH,
     with_row(2, "            base/mid            mid -> base; private: leaf"), {},
     ["lists a private link mid -> leaf that CMake does not have"]),
    ("table names the wrong library", GRAPH,
     with_row(2, "            base/mid            middle -> base"), {},
     ["calls base/mid's library middle, CMake mid"]),
    ("table lists a library below one it links", GRAPH,
     [TABLE[0], TABLE[2], TABLE[1], TABLE[3]], {},
     ["puts mid above top, which links it"]),
    ("table lacks a library", GRAPH, TABLE[:3], {}, ["lacks base (base)"]),
    ("table names a folder that builds nothing", GRAPH,
     TABLE + ["            gone                gone -> base"], {},
     ["names gone (gone), which builds no library"]),
    ("links in a cycle", with_links("base", public="top"), TABLE, {},
     ["cycle: base -> top -> base", "omits base's public link to top",
      "puts top above base, which links it"]),
    ("include of a library not linked", GRAPH, TABLE,
     {"base/mid/Mid.cpp": '#include "Mid.h"\n#include "Top.h"\n'},
     ["base/mid/Mid.cpp: includes Top.h of top, which mid does not link"]),
    ("include reaching a library through another's link", GRAPH, TABLE,
     {"leaf/Leaf.cpp": '#include "Top.h"\n#include "Mid.h"\n'},
     ["leaf/Leaf.cpp: includes Mid.h of mid, which leaf does not link"]),
    ("another library's private header", GRAPH, TABLE,
     {"top/Top.cpp": '#include "Top.h"\n#include "Base_p.h"\n'},
     ["top/Top.cpp: includes base's private header Base_p.h"]),
    ("a header reached by a path", GRAPH, TABLE,
     {"top/Top.cpp": '#include "Top.h"\n#include "mid/Mid.h"\n'},
     ["top/Top.cpp: includes \"mid/Mid.h\" by a path"]),
    ("a bundle's public links are its users' to include",
     with_links("top", bundle="bundle"), TABLE,
     {"leaf/Leaf.cpp": '#include "Top.h"\n#include "Mid.h"\n'}, []),
    ("a bundle's private links are not",
     with_links("top", bundle="bundle"), TABLE,
     {"leaf/Leaf.cpp": '#include "Top.h"\n#include "Base.h"\n'},
     ["leaf/Leaf.cpp: includes Base.h of base, which leaf does not link"]),
]


class LayersCheckTest(unittest.TestCase):
    def run_check(self, graph, table, changed):
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**FILES, **changed}.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as file:
                    file.write(text)
            return VLCheckLayers.check(root, graph_text(graph), readme_text(table))

    def test_cases(self):
        for name, graph, table, changed, expected in CASES:
            with self.subTest(name):
                faults = self.run_check(graph, table, changed)
                if not expected:
                    self.assertEqual(faults, [])
                for part in expected:
                    self.assertTrue(any(part in fault for fault in faults),
                                    f"no fault says {part!r}: {faults}")
                self.assertEqual(len(faults), len(expected), faults)

    def test_command_fails_on_a_disagreement(self):
        with tempfile.TemporaryDirectory() as root:
            graph = os.path.join(root, "graph.txt")
            with open(graph, "w", encoding="utf-8") as file:
                file.write(graph_text(GRAPH))
            with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as file:
                file.write(readme_text(TABLE[:3]))
            output = io.StringIO()
            with contextlib.redirect_stdout(output):
                self.assertEqual(VLCheckLayers.main(["check", root, graph]), 1)
            self.assertIn("lacks base (base)", output.getvalue())
            with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as file:
                file.write(readme_text(TABLE))
            with contextlib.redirect_stdout(output):
                self.assertEqual(VLCheckLayers.main(["check", root, graph]), 0)


if __name__ == "__main__":
    unittest.main()
