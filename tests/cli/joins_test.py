#!/usr/bin/env python3
"""rekuper-cli --join on a real folder: a genuine PNG whose chain broke into
a head and two pieces comes back byte for byte, in a copy and in a move
(which removes head and pieces); the report names the parts, read back with
Python's JSON reader; --help says what the option does.

Usage: joins_test.py PATH-TO-REKUPER-CLI SAMPLES-FOLDER
"""

import json
import os
import shutil
import sys
import tempfile
import unittest

import whole_files_test as whole

CLUSTER = whole.CLUSTER


def clusters(content, first, end):
    """Clusters [first, end) of content, the file's last one filled with zeros."""
    part = content[first * CLUSTER:end * CLUSTER]
    return part + b"\0" * (-len(part) % CLUSTER)


class Joins(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rekuper-joins-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.png = whole.sample("image-rose.png")
        self.jpeg = whole.sample("image-baseline.jpg")
        self.input = os.path.join(self.dir, "in")
        self.output = os.path.join(self.dir, "out")
        os.makedirs(self.input)
        os.makedirs(self.output)
        self.chains = {
            "FILE0000.CHK": whole.chain(self.jpeg),
            "FILE0003.CHK": clusters(self.png, 0, 5),
            "FILE0017.CHK": clusters(self.png, 5, 9),
            "FILE0018.CHK": clusters(self.png, 9, 14),
        }
        whole.write_files(self.input, self.chains)

    def out(self, name):
        return whole.read_file(self.output, name)

    def test_a_copy_joins_the_pieces_and_leaves_every_source(self):
        status, log = whole.run(["--join", self.input, self.output])
        self.assertEqual(status, 0)
        slack = -len(self.png) % CLUSTER
        self.assertEqual(whole.entry_lines(log), [
            " --> FILE0000.CHK als .jpg identifiziert",
            "     vollständig, 1164 Byte Clusterrest entfernt",
            " --> FILE0003.CHK als .png identifiziert",
            f"     zusammengesetzt aus FILE0003.CHK + FILE0017.CHK + FILE0018.CHK: vollständig, {slack} Byte "
            "Clusterrest entfernt",
            "     Teil von FILE0003.CHK",
            "     Teil von FILE0003.CHK",
        ])
        self.assertEqual(self.out("FILE0003.CHK.png"), self.png)
        self.assertEqual(sorted(os.listdir(self.output)), ["FILE0000.CHK.jpg", "FILE0003.CHK.png"])
        self.assertEqual(sorted(os.listdir(self.input)), sorted(self.chains))
        self.assertIn("davon identifiziert: 4", log)

    def test_a_move_removes_head_and_pieces_and_the_report_names_the_parts(self):
        report = os.path.join(self.dir, "report.json")
        status, log = whole.run(["--join", "--move", "--report", report, self.input, self.output])
        self.assertEqual(status, 0)
        self.assertEqual(os.listdir(self.input), [])
        self.assertEqual(self.out("FILE0003.CHK.png"), self.png)
        self.assertEqual(self.out("FILE0000.CHK.jpg"), self.jpeg)
        with open(report, encoding="utf-8") as f:
            document = json.load(f)
        self.assertTrue(document["options"]["join"] and document["options"]["verify"])
        rows = {row["filename"]: row for row in document["files"]}
        self.assertEqual(rows["FILE0003.CHK"]["parts"], ["FILE0003.CHK", "FILE0017.CHK", "FILE0018.CHK"])
        self.assertEqual(rows["FILE0003.CHK"]["action"], "moved")
        for piece in ("FILE0017.CHK", "FILE0018.CHK"):
            self.assertEqual((rows[piece]["action"], rows[piece]["joined_into"]), ("joined", "FILE0003.CHK"))
        self.assertIsNone(rows["FILE0000.CHK"]["parts"])

    def test_help_names_the_option(self):
        status, log = whole.run(["--help"])
        self.assertEqual(status, 0)
        self.assertTrue(any(line.lstrip().startswith("--join") for line in log), log)


if __name__ == "__main__":
    whole.CLI, whole.SAMPLES = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
