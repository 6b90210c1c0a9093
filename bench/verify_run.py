#!/usr/bin/env python3
"""Benchmark of "Dateien prüfen und kürzen" (--verify), side by side in one
run: the 10,000-file folder of whole_run.py (mixed small files, about 30 %
identified, none of them a whole file of a format with a validator: nothing
validates) copied into an empty folder with the option and without.

Medians of whole-process wall times, page cache hot. The folder is built
once in the data folder (folder/, if whole_run.py has not built it).
"""

import os
import shutil
import subprocess

from whole_run import empty_folder, log, measure, median_ms, run_arguments, warm


def compare(build, data, runs, out=None, settle=True):
    """Medians in ms of the run without and with --verify, and the verdict
    lines of a run with it; the copies go to out (default DATA/out-verify),
    emptied before each run (and the disk settled, unless not)."""
    cli = os.path.join(build, "src", "cli", "rekuper-cli")
    folder = os.path.join(data, "folder")
    out = out or os.path.join(data, "out-verify")
    if not os.path.isdir(folder):
        os.makedirs(data, exist_ok=True)
        subprocess.run([os.path.join(build, "bench", "rekuper_make_bench_data"), "folder", folder, "10000"],
                       check=True)
    warm([folder])

    empty_folder(out, settle)
    verdicts = subprocess.run([cli, "--verify", folder, out], stdout=subprocess.PIPE, text=True).stdout
    summary = ", ".join(line for line in verdicts.splitlines() if line.startswith("davon "))
    times = measure([("off", [cli, folder, out], lambda: empty_folder(out, settle)),
                     ("on", [cli, "--verify", folder, out], lambda: empty_folder(out, settle))], runs)
    shutil.rmtree(out, ignore_errors=True)
    return median_ms(times["off"]), median_ms(times["on"]), summary


def main():
    args = run_arguments(__doc__).parse_args()

    off, on, summary = compare(os.path.abspath(args.build), os.path.abspath(args.data), args.runs)
    log("")
    log(f"Run over 10,000 small files, copying into an empty folder ({summary})")
    log(f"  without --verify              {off:9.1f} ms")
    log(f"  with --verify                 {on:9.1f} ms   {on / off:5.2f} x without (target <= 1.2)")


if __name__ == "__main__":
    main()
