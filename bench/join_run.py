#!/usr/bin/env python3
"""Benchmark of "Teilstücke zusammensetzen" (--join) with a given rekuper-cli:

1. The cost where nothing is to be joined: the salvaged files of the given
   sticks that hold only files whose chains stayed whole (no truncated head,
   no piece of a cut file), gathered into one folder, copied into an empty
   folder with --verify --join and with --verify alone (target: no more).
   Medians of whole-process wall times, page cache hot.
2. The joins: scripts/damaged_sticks/score.py with -- --extended --join on
   each stick, and the figures over all of them: of the cut files of the
   formats with a join proof, those cut into 2 pieces given back byte for
   byte (target at least 95 %), into 3 or 4 pieces (at least 80 %); joined
   outputs that match no original (none for the formats proven by checksums
   and offsets, at most 1 in 100 in all); files that lost clusters called
   vollständig (none).

    /usr/bin/python3 bench/join_run.py --cli build/bench/src/cli/rekuper-cli \\
        --sticks /tmp/sticks/fat32-4k-cut /tmp/sticks/fat32-2k [--runs 11] [--work DIR]

It needs a rekuper-cli that has --join, and stops with exit status 2 where
it has not. It prints its figures without writing the table of README.md.
"""

import argparse
import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile

from whole_run import log, measure, median_ms, warm

LIBC = ctypes.CDLL(None, use_errno=True)

SCORER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "damaged_sticks", "score.py")

# The extensions of the formats whose joins a checksum or offsets prove:
# PNG, the ZIP family, gzip, Ogg, FLAC, PDF.
PROVEN_BY_CHECKSUMS = {".png", ".zip", ".jar", ".docx", ".xlsx", ".pptx", ".odt", ".ods", ".odp", ".epub",
                       ".gz", ".ogg", ".oga", ".opus", ".flac", ".pdf"}


def has_join(cli):
    done = subprocess.run([cli, "--help"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          stdin=subprocess.DEVNULL)
    return done.returncode == 0 and "--join" in done.stdout


def whole_chains_folder(sticks, folder):
    """Links the salvaged files that hold only whole chains (or no
    original at all) into folder as FILE0000.CHK, FILE0001.CHK, ...;
    returns how many."""
    os.makedirs(folder)
    count = 0
    for stick in sticks:
        with open(os.path.join(stick, "truth.json")) as f:
            truth = json.load(f)
        originals = truth["originals"]
        for chk, info in sorted(truth["chk_files"].items()):
            if all(s["original"] is None or originals[s["original"]]["chain"] == "whole" for s in info["segments"]):
                source, target = os.path.join(stick, "chk", chk), os.path.join(folder, f"FILE{count:04d}.CHK")
                try:
                    os.link(source, target)
                except OSError:
                    shutil.copyfile(source, target)
                count += 1
    return count


def empty_output(path):
    """Empties the output folder and writes out what the run before left
    unwritten on its file system (syncfs: a sync of every file system
    waits for all the machine's mounts)."""
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    fd = os.open(path, os.O_RDONLY)
    try:
        LIBC.syncfs(fd)
    finally:
        os.close(fd)


def cost_without_heads(cli, sticks, work, runs):
    folder, out = os.path.join(work, "whole-chains"), os.path.join(work, "out")
    count = whole_chains_folder(sticks, folder)
    warm([folder])
    empty_output(out)
    told = subprocess.run([cli, "--verify", "--join", folder, out], stdout=subprocess.PIPE, text=True,
                          stdin=subprocess.DEVNULL).stdout
    truncated = sum(line.strip() == "unvollständig: das Ende fehlt" for line in told.splitlines())
    times = measure([("verify", [cli, "--verify", folder, out], lambda: empty_output(out)),
                     ("join", [cli, "--verify", "--join", folder, out], lambda: empty_output(out))], runs)
    verify, join = median_ms(times["verify"]), median_ms(times["join"])
    log(f"Run over {count} salvaged files of whole chains ({truncated} told cut off), copying, {runs} runs")
    log(f"  --verify                      {verify:9.1f} ms")
    log(f"  --verify --join               {join:9.1f} ms   {join / verify:5.2f} x --verify (target: no more)")


def score(cli, stick):
    done = subprocess.run([sys.executable, SCORER, "--cli", cli, "--stick", stick, "--json", "-", "--",
                           "--extended", "--join"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if done.returncode != 0:
        sys.exit(f"score.py failed on {stick} (exit status {done.returncode})")
    return json.loads(done.stdout)


def share(files_identical):
    files, identical = files_identical
    return f"{100 * identical / files:5.1f} %" if files else "    -  "


def joins(cli, sticks):
    total = {"2": [0, 0], "3 or 4": [0, 0], "joined": 0, "wrong": 0, "wrong_proven": 0, "missing": 0,
             "missing_complete": 0}
    log("")
    log("stick                          cut in 2: identical   in 3 or 4: identical   joined  no original "
        "(proven)  clusters missing: vollständig")
    for stick in sticks:
        result = score(cli, stick)
        figures, generator = result["figures"], result["run"]["stick"]
        cut = figures["cut_join_proof"]
        two = [cut.get("2_pieces", {}).get(k, 0) for k in ("files", "identical")]
        more = [sum(cut.get(f"{n}_pieces", {}).get(k, 0) for n in (3, 4)) for k in ("files", "identical")]
        joined = figures["joined"]
        proven_wrong = sum(f["matching_no_original"] for ext, f in joined["by_extension"].items()
                           if ext in PROVEN_BY_CHECKSUMS)
        missing = figures["clusters_missing"]
        name = f"{os.path.basename(os.path.normpath(stick))} ({generator['file_system']}, {generator['cluster_size']})"
        log(f"{name:30} {two[1]:4d} of {two[0]:4d} {share(two)}   {more[1]:4d} of {more[0]:4d} "
            f"{share(more)}  {joined['outputs']:6d} {joined['matching_no_original']:6d} ({proven_wrong:3d})"
            f"   {missing['called_complete']:4d} of {missing['files']:4d}")
        for key, got in (("2", two), ("3 or 4", more)):
            total[key][0] += got[0]
            total[key][1] += got[1]
        total["joined"] += joined["outputs"]
        total["wrong"] += joined["matching_no_original"]
        total["wrong_proven"] += proven_wrong
        total["missing"] += missing["files"]
        total["missing_complete"] += missing["called_complete"]
    log("")
    log(f"cut into 2 pieces, of a format with a join proof: {total['2'][1]} of {total['2'][0]} identical "
        f"({share(total['2']).strip()}, target at least 95 %)")
    log(f"cut into 3 or 4 pieces: {total['3 or 4'][1]} of {total['3 or 4'][0]} identical "
        f"({share(total['3 or 4']).strip()}, target at least 80 %)")
    log(f"joined outputs matching no original: {total['wrong']} of {total['joined']} "
        f"(target at most 1 in 100), of formats proven by checksums or offsets: {total['wrong_proven']} (target none)")
    log(f"files that lost clusters called vollständig: {total['missing_complete']} of {total['missing']} "
        "(target none)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True, help="the rekuper-cli to measure (a Release build)")
    parser.add_argument("--sticks", nargs="+", required=True, help="folders made by make_stick.py")
    parser.add_argument("--runs", type=int, default=11, help="runs per command (default 11)")
    parser.add_argument("--work", help="folder for the runs (made; kept; default: a temporary folder, removed)")
    args = parser.parse_args()

    cli = os.path.abspath(args.cli)
    if not has_join(cli):
        sys.stderr.write(f"{cli} has no --join (its --help does not name it): nothing to measure\n")
        sys.exit(2)
    work = args.work or tempfile.mkdtemp(prefix="rekuper-join-run-")
    if args.work:
        os.makedirs(work)
    try:
        cost_without_heads(cli, args.sticks, work, args.runs)
        joins(cli, args.sticks)
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
