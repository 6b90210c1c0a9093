#!/usr/bin/python3
"""Runs a rekuper-cli over a stick's salvaged files into a fresh folder and
compares what comes out with the stick's truth. See README.md.

    score.py --cli build/plain/src/cli/rekuper-cli --stick STICK [--json FILE] [-- OPTIONS...]
"""

import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

IDENTIFIED = re.compile(r"^ --> (?:.*/)?(.+?) als (\.\S*) identifiziert$")
FURTHER = re.compile(r"^     weitere Datei (?:.*/)?(\S.*?): (.*)$")
REST = re.compile(r"^     danach \d+ Byte ohne erkannten Typ: (?:.*/)?(.+)$")
JOINED = re.compile(r"^     zusammengesetzt aus (.+?): (.*)$")
PART_OF = re.compile(r"^     Teil von (.+)$")
VERDICT = re.compile(r"^     (\S.*)$")


def arguments():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--cli", required=True, help="the rekuper-cli to run")
    p.add_argument("--stick", required=True, help="a folder made by make_stick.py")
    p.add_argument("--out", help="output folder (made; default: a temporary folder, removed)")
    p.add_argument("--json", help="write the figures as JSON to this file (- for stdout)")
    p.add_argument("options", nargs="*", help="options for rekuper-cli (after --)")
    return p.parse_args()


def source_of(output_name):
    """FILE0003.CHK.2.pdf -> FILE0003.CHK"""
    at = output_name.lower().find(".chk")
    return output_name[:at + 4] if at >= 0 else None


def read_log(log):
    """verdicts {output name: text}, joins {head: [names]}, pieces told as
    part of a join, and the names identified (source -> main output)."""
    verdicts, joins, parts, main = {}, {}, 0, {}
    current = None
    for line in log.splitlines():
        m = IDENTIFIED.match(line)
        if m:
            current = m.group(1) + m.group(2)
            main[m.group(1)] = current
            continue
        if PART_OF.match(line):
            parts += 1
            continue
        if not line.startswith("     ") or current is None:
            if not line.startswith("     "):
                current = None
            continue
        if m := FURTHER.match(line):
            verdicts[m.group(1)] = m.group(2)
        elif REST.match(line):
            pass
        elif m := JOINED.match(line):
            joins[current] = [n.strip() for n in m.group(1).split("+")]
            verdicts[current] = m.group(2)
        elif (m := VERDICT.match(line)) and current not in verdicts:
            verdicts[current] = m.group(1)
    return verdicts, joins, parts, main


def complete(verdict):
    return verdict is not None and verdict.startswith("vollständig")


class Stick:
    def __init__(self, folder):
        with open(os.path.join(folder, "truth.json")) as f:
            self.truth = json.load(f)
        self.chk_folder = os.path.join(folder, "chk")
        self._chk = {}

    def chk(self, name):
        if name not in self._chk:
            with open(os.path.join(self.chk_folder, name), "rb") as f:
                self._chk[name] = f.read()
        return self._chk[name]

    def piece_bytes(self, piece):
        return self.chk(piece["chk"])[piece["chk_offset"]:piece["chk_offset"] + piece["length"]]

    def original_bytes(self, o):
        """The original's bytes, from its pieces (None when some are lost)."""
        if o["missing_bytes"]:
            return None
        return b"".join(self.piece_bytes(p) for p in o["pieces"])


def run_cli(cli, options, chk_folder, out):
    started = time.monotonic()
    done = subprocess.run([cli, *options, chk_folder, out], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL)
    return done.stdout.decode("utf-8", "replace"), done.returncode, time.monotonic() - started


def list_outputs(out):
    found = {}
    for folder, _, files in os.walk(out):
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            found[name] = data
    return found


def aligned(output, content):
    n = min(len(output), len(content))
    return n > 0 and output[:n] == content[:n]


def score(stick, outputs, verdicts, joins):
    by_source = {}
    for name, data in outputs.items():
        by_source.setdefault(source_of(name), []).append((name, data))
    digests = {hashlib.sha256(d).hexdigest(): n for n, d in outputs.items()}
    known = {o["sha256"] for o in stick.truth["originals"]}
    figures = {
        "whole": {k: 0 for k in ("files", "identical", "cut_short", "longer", "inside_another_output",
                                 "not_identified", "other", "called_complete_not_identical")},
        "whole_other_formats": {"files": 0, "identical": 0},
        "cut": {}, "cut_join_proof": {}, "clusters_missing": {"files": 0, "called_complete": 0, "cut_short": 0},
        "outputs": {"files": len(outputs), "called_complete": 0, "called_complete_matching_no_original": 0},
        "joined": {"outputs": len(joins), "identical": 0, "matching_no_original": 0, "by_extension": {}},
        "by_group": {}, "cut_short_files": [], "falsely_complete_files": [],
    }
    for name, verdict in verdicts.items():
        if complete(verdict) and name in outputs:
            figures["outputs"]["called_complete"] += 1
            if hashlib.sha256(outputs[name]).hexdigest() not in known:
                figures["outputs"]["called_complete_matching_no_original"] += 1
    for head in joins:
        if head in outputs:
            matched = hashlib.sha256(outputs[head]).hexdigest() in known
            by_extension = figures["joined"]["by_extension"].setdefault(
                os.path.splitext(head)[1].lower(), {"outputs": 0, "identical": 0, "matching_no_original": 0})
            by_extension["outputs"] += 1
            for f in (figures["joined"], by_extension):
                f["identical" if matched else "matching_no_original"] += 1

    for o in stick.truth["originals"]:
        identical = o["sha256"] in digests
        if o["chain"] == "whole" and not o["validated"]:
            figures["whole_other_formats"]["files"] += 1
            figures["whole_other_formats"]["identical"] += identical
            continue
        if not o["validated"]:
            continue
        piece_outputs = [(p, n, d) for p in o["pieces"] for n, d in by_source.get(p["chk"], [])
                         if aligned(d, stick.piece_bytes(p))]
        falsely_complete = [n for p, n, d in piece_outputs
                            if complete(verdicts.get(n)) and hashlib.sha256(d).hexdigest() != o["sha256"]]
        lost_bytes = [n for p, n, d in piece_outputs if len(d) < p["length"]]
        if falsely_complete:
            figures["falsely_complete_files"].append({"original": o["name"], "chain": o["chain"],
                                                      "outputs": falsely_complete})
        if lost_bytes:
            figures["cut_short_files"].append({"original": o["name"], "chain": o["chain"], "outputs": lost_bytes})
        group = figures["by_group"].setdefault(o["format_group"], {"whole": 0, "identical": 0, "longer": 0})
        if o["chain"] == "whole":
            f = figures["whole"]
            f["files"] += 1
            group["whole"] += 1
            content = stick.original_bytes(o)
            f["called_complete_not_identical"] += bool(falsely_complete)
            mine = [d for p, n, d in piece_outputs]
            piece = o["pieces"][0]
            if identical:
                f["identical"] += 1
                group["identical"] += 1
            elif any(len(d) < len(content) for d in mine):
                f["cut_short"] += 1
            elif any(len(d) > len(content) for d in mine):
                f["longer"] += 1
                group["longer"] += 1
            elif any(len(d) >= piece["chk_offset"] + o["size"]
                     and d[piece["chk_offset"]:piece["chk_offset"] + o["size"]] == content
                     for n, d in by_source.get(piece["chk"], [])):
                f["inside_another_output"] += 1
            elif not by_source.get(piece["chk"]):
                f["not_identified"] += 1
            else:
                f["other"] += 1
        elif o["chain"] == "pieces":
            key = f"{len(o['pieces'])}_pieces"
            for kind in ("cut", "cut_join_proof") if o.get("join_proof") else ("cut",):
                f = figures[kind].setdefault(key, {"files": 0, "identical": 0, "called_complete": 0, "cut_short": 0})
                f["files"] += 1
                f["identical"] += identical
                f["called_complete"] += bool(falsely_complete)
                f["cut_short"] += bool(lost_bytes)
        else:
            f = figures["clusters_missing"]
            f["files"] += 1
            f["called_complete"] += bool(falsely_complete)
            f["cut_short"] += bool(lost_bytes)
    return figures


def table(figures, run):
    w = figures["whole"]
    lines = [
        f"rekuper-cli {' '.join(run['options']) or '(no options)'}: exit {run['exit_status']}, "
        f"{run['seconds']:.1f} s, {figures['outputs']['files']} outputs",
        f"files with a whole chain, format validated: {w['files']}",
        f"  identical (SHA-256)            {w['identical']:6d}",
        f"  cut short (data lost)          {w['cut_short']:6d}",
        f"  longer (slack kept)            {w['longer']:6d}",
        f"  inside another file's output   {w['inside_another_output']:6d}",
        f"  not identified                 {w['not_identified']:6d}",
        f"  other                          {w['other']:6d}",
        f"  called vollständig, not identical {w['called_complete_not_identical']:3d}",
    ]
    for kind, label in (("cut", ""), ("cut_join_proof", ", of a format with a join proof")):
        for key in sorted(figures[kind]):
            c = figures[kind][key]
            lines.append(f"files cut into {key.replace('_', ' ')}{label}: {c['files']}, identical {c['identical']}, "
                         f"called vollständig {c['called_complete']}, a piece cut short {c['cut_short']}")
    m = figures["clusters_missing"]
    lines.append(f"files with clusters missing: {m['files']}, called vollständig {m['called_complete']}, "
                 f"a piece cut short {m['cut_short']}")
    j = figures["joined"]
    lines.append(f"joined outputs: {j['outputs']}, identical {j['identical']}, matching no original "
                 f"{j['matching_no_original']}")
    o = figures["outputs"]
    lines.append(f"outputs called vollständig: {o['called_complete']}, of them matching no original "
                 f"{o['called_complete_matching_no_original']}")
    x = figures["whole_other_formats"]
    lines.append(f"whole chains of formats without a validator: {x['files']}, identical {x['identical']}")
    return "\n".join(lines)


def main():
    args = arguments()
    stick = Stick(args.stick)
    out = args.out or tempfile.mkdtemp(prefix="rekuper-score-")
    if args.out:
        os.makedirs(out)
    try:
        log, status, seconds = run_cli(args.cli, args.options, stick.chk_folder, out)
        outputs = list_outputs(out)
    finally:
        if not args.out:
            shutil.rmtree(out)
    verdicts, joins, parts, _ = read_log(log)
    figures = score(stick, outputs, verdicts, joins)
    generator = stick.truth["generator"]
    run = {"options": args.options, "exit_status": status, "seconds": round(seconds, 2),
           "verdict_lines": len(verdicts), "parts_told": parts,
           "stick": {k: generator[k] for k in ("file_system", "cluster_size", "slack", "seed")}}
    print(f"{generator['file_system']}, {generator['cluster_size']}-byte clusters, slack: {generator['slack']}, "
          f"seed {generator['seed']}", file=sys.stderr if args.json == "-" else sys.stdout)
    print(table(figures, run), file=sys.stderr if args.json == "-" else sys.stdout)
    if args.json:
        text = json.dumps({"run": run, "figures": figures}, indent=1, ensure_ascii=False)
        if args.json == "-":
            print(text)
        else:
            with open(args.json, "w") as f:
                f.write(text + "\n")


if __name__ == "__main__":
    main()
