#!/usr/bin/env python3
"""rekuper-cli --verify on a real folder of lost chains made here from
genuine sample files: each followed by the slack a driver leaves (zeros to
the end of its sector, old data to the end of its cluster), two files in
one chain, a chain cut short, data kept after an end. The outputs are
compared with the originals byte for byte; the report is read back with
Python's CSV and JSON readers.

Usage: whole_files_test.py PATH-TO-REKUPER-CLI SAMPLES-FOLDER
"""

import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI = None
SAMPLES = None
CLUSTER = 4096
OLD = b"\xa5"


def sample(name):
    with open(os.path.join(SAMPLES, name), "rb") as f:
        return f.read()


def chain(*files):
    """Files one after another as a disk check saves a lost chain."""
    out = b""
    for content in files:
        out += content
        out += b"\0" * (-len(out) % 512)
        out += OLD * (-len(out) % CLUSTER)
    return out


def write_files(folder, files):
    for name, content in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)


def read_file(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def run(args):
    env = {"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}
    done = subprocess.run([CLI] + args, stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=120)
    return done.returncode, done.stdout.decode("utf-8").split("\n")[:-1]


def entry_lines(log):
    start = next(i for i, line in enumerate(log) if line.endswith(" .CHK Dateien im VZ gefunden!")) + 1
    return log[start:log.index("-" * 26, start)]


class WholeFiles(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rekuper-whole-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.jpeg = sample("image-baseline.jpg")
        self.png = sample("image-rose.png")
        self.gif = sample("image-rose.gif")
        self.input = os.path.join(self.dir, "in")
        self.output = os.path.join(self.dir, "out")
        os.makedirs(self.input)
        os.makedirs(self.output)
        with_tag = bytearray(chain(self.jpeg))
        with_tag[len(self.jpeg)] = 0x01
        self.chains = {
            "FILE0000.CHK": chain(self.jpeg),
            "FILE0001.CHK": chain(self.png, self.gif),
            "FILE0002.CHK": chain(self.jpeg)[:CLUSTER],
            "FILE0003.CHK": bytes(with_tag),
            "FILE0004.CHK": b"x" * (3 * CLUSTER),
        }
        write_files(self.input, self.chains)

    def out(self, name):
        return read_file(self.output, name)

    def test_copies_come_back_as_the_files_were_before_they_were_lost(self):
        report = os.path.join(self.dir, "report.csv")
        status, log = run(["--verify", "--report", report, self.input, self.output])
        self.assertEqual(status, 0)
        self.assertEqual(entry_lines(log), [
            " --> FILE0000.CHK als .jpg identifiziert",
            "     vollständig, 1164 Byte Clusterrest entfernt",
            " --> FILE0001.CHK als .png identifiziert",
            "     vollständig, 885 Byte Clusterrest entfernt",
            "     weitere Datei FILE0001.CHK.2.gif: vollständig, 4039 Byte Clusterrest entfernt",
            " --> FILE0002.CHK als .jpg identifiziert",
            "     unvollständig: das Ende fehlt",
            " --> FILE0003.CHK als .jpg identifiziert",
            "     vollständig, danach 1164 Byte weitere Daten (behalten)",
        ])
        statistics = log[log.index("Statistik"):]
        self.assertEqual(statistics[:6], ["Statistik", "CHK-Dateien: 5", "davon identifiziert: 4",
                                          "davon vollständig: 3", "davon unvollständig oder beschädigt: 1",
                                          "Quote: 80.00 %"])
        self.assertEqual(self.out("FILE0000.CHK.jpg"), self.jpeg)
        self.assertEqual(self.out("FILE0001.CHK.png"), self.png)
        self.assertEqual(self.out("FILE0001.CHK.2.gif"), self.gif)
        self.assertEqual(self.out("FILE0002.CHK.jpg"), self.chains["FILE0002.CHK"])
        self.assertEqual(self.out("FILE0003.CHK.jpg"), self.chains["FILE0003.CHK"])
        self.assertEqual(sorted(os.listdir(self.output)), ["FILE0000.CHK.jpg", "FILE0001.CHK.2.gif",
                                                           "FILE0001.CHK.png", "FILE0002.CHK.jpg",
                                                           "FILE0003.CHK.jpg"])
        for name, content in self.chains.items():
            with open(os.path.join(self.input, name), "rb") as f:
                self.assertEqual(f.read(), content, name)

        with open(report, newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(list(rows[0].keys())[8:], ["state", "logical_size", "slack_bytes", "detail",
                                                    "cluster_size", "further_files", "part", "split_from",
                                                    "filename_bytes", "target_bytes", "run_state"])
        by_output = {row["target"]: row for row in rows if row["target"]}
        self.assertEqual(by_output["FILE0000.CHK.jpg"]["state"], "trimmed")
        self.assertEqual(by_output["FILE0000.CHK.jpg"]["logical_size"], str(len(self.jpeg)))
        self.assertEqual(by_output["FILE0000.CHK.jpg"]["cluster_size"], "4096")
        self.assertEqual(by_output["FILE0001.CHK.png"]["further_files"], "1")
        further = by_output["FILE0001.CHK.2.gif"]
        self.assertEqual((further["filename"], further["part"], further["split_from"], further["ext"]),
                         ("FILE0001.CHK", "2", "FILE0001.CHK", "gif"))
        self.assertEqual(by_output["FILE0002.CHK.jpg"]["state"], "truncated")
        self.assertEqual(by_output["FILE0003.CHK.jpg"]["state"], "trailing_data")

    def test_a_move_leaves_nothing_behind_but_what_was_not_identified(self):
        report = os.path.join(self.dir, "report.json")
        status, log = run(["--verify", "--move", "--report", report, self.input, self.output])
        self.assertEqual(status, 0)
        self.assertEqual(os.listdir(self.input), ["FILE0004.CHK"])
        self.assertEqual(self.out("FILE0000.CHK.jpg"), self.jpeg)
        self.assertEqual(self.out("FILE0001.CHK.png"), self.png)
        self.assertEqual(self.out("FILE0001.CHK.2.gif"), self.gif)
        self.assertEqual(self.out("FILE0003.CHK.jpg"), self.chains["FILE0003.CHK"])
        with open(report, encoding="utf-8") as f:
            document = json.load(f)
        self.assertTrue(document["options"]["verify"])
        self.assertEqual((document["statistics"]["complete"], document["statistics"]["incomplete"]), (3, 1))
        self.assertEqual([row["action"] for row in document["files"]],
                         ["moved", "moved", "moved", "moved", "moved", "not_identified"])

    def test_a_dry_run_tells_what_would_be_cut_and_touches_nothing(self):
        status, log = run(["--verify", "--dry-run", self.input, self.output])
        self.assertEqual(status, 0)
        self.assertIn("     vollständig, 1164 Byte Clusterrest würden entfernt", log)
        self.assertEqual(os.listdir(self.output), [])

    def test_without_the_option_every_chain_is_copied_whole(self):
        report = os.path.join(self.dir, "report.csv")
        status, log = run(["--report", report, self.input, self.output])
        self.assertEqual(status, 0)
        self.assertFalse(any(line.startswith("     ") for line in log))
        self.assertEqual(self.out("FILE0000.CHK.jpg"), self.chains["FILE0000.CHK"])
        self.assertEqual(sorted(os.listdir(self.output)), ["FILE0000.CHK.jpg", "FILE0001.CHK.png",
                                                           "FILE0002.CHK.jpg", "FILE0003.CHK.jpg"])
        with open(report, encoding="utf-8") as f:
            self.assertEqual(f.readline().strip(),
                             "filename,filesize,modified,ext,basis,action,target,error,filename_bytes,target_bytes,"
                             "run_state")


if __name__ == "__main__":
    CLI, SAMPLES = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
