#!/usr/bin/env python3
"""Benchmarks of extended identification, side by side in one run:

  the 10,000-file folder of whole_run.py identified without any transfer,
  with extended identification on and off (rekuper_identify_run);
  the refinement of a 1 GiB ZIP package whose members give no answer
  (stored members with data descriptors, so that the walk over the local
  headers searches the whole package) against cat;
  crafted packages against one read of them, in one process
  (rekuper_crafted_zip): 64 MiB of empty local headers, and 8 MiB of
  content-type bombs (members named [Content_Types].xml whose data, sized
  after it, inflates to 64 KiB that name no content type).

Medians of whole-process wall times, page cache hot. The data is built once
in the data folder (zip/FILE0000.CHK, and folder/ if whole_run.py has not
built it).
"""

import os
import statistics
import struct
import subprocess
import sys
import time
import zlib

from whole_run import run_arguments

GIB = 1 << 30
ZIP_VERSION = "1"  # bump when the generator changes
CRAFTED_VERSION = "1"
MIB = 1 << 20


def log(text):
    print(text, flush=True)


def measure(items, runs):
    times = {label: [] for label, _ in items}
    for _ in range(runs):
        for label, argv in items:
            start = time.perf_counter()
            done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[label].append(time.perf_counter() - start)
            if done.returncode != 0:
                sys.exit(f"{label}: exit status {done.returncode}")
    return {label: statistics.median(values) * 1000 for label, values in times.items()}


def make_crafted(folder):
    """The two crafted packages, each in a folder of its own."""
    stamp = os.path.join(folder, "stamp")
    if os.path.exists(stamp) and open(stamp).read() == CRAFTED_VERSION:
        return
    log(f"building the crafted packages in {folder} ...")
    headers = os.path.join(folder, "headers")
    bombs = os.path.join(folder, "bombs")
    os.makedirs(headers, exist_ok=True)
    os.makedirs(bombs, exist_ok=True)
    empty_header = b"PK\x03\x04" + bytes(26)  # no name, no data
    with open(os.path.join(headers, "FILE0000.CHK"), "wb") as f:
        f.write(empty_header * (64 * MIB // len(empty_header)))
    name = b"[Content_Types].xml"
    data = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = data.compress(b"<Types>" + b"x" * (64 * 1024)) + data.flush()
    member = (b"PK\x03\x04" + struct.pack("<HHHHHIIIHH", 20, 0x08, 8, 0, 0, 0, 0, 0, len(name), 0) + name + data +
              b"PK\x07\x08" + struct.pack("<III", 0, len(data), 64 * 1024 + 7))
    with open(os.path.join(bombs, "FILE0000.CHK"), "wb") as f:
        f.write(member * (8 * MIB // len(member)))
    with open(stamp, "w") as f:
        f.write(CRAFTED_VERSION)


def counts(argv):
    return subprocess.run(argv, stdout=subprocess.PIPE, text=True, check=True).stdout.split()


def main():
    args = run_arguments(__doc__).parse_args()

    bench_bin = os.path.join(os.path.abspath(args.build), "bench")
    maker = os.path.join(bench_bin, "rekuper_make_bench_data")
    identify = os.path.join(bench_bin, "rekuper_identify_run")
    data = os.path.abspath(args.data)
    folder = os.path.join(data, "folder")
    zip_dir = os.path.join(data, "zip")
    package = os.path.join(zip_dir, "FILE0000.CHK")
    stamp = os.path.join(zip_dir, "stamp")
    if not os.path.isdir(folder):
        os.makedirs(data, exist_ok=True)
        subprocess.run([maker, "folder", folder, "10000"], check=True)
    if not (os.path.exists(stamp) and open(stamp).read() == ZIP_VERSION):
        log(f"building the 1 GiB package in {zip_dir} ...")
        os.makedirs(zip_dir, exist_ok=True)
        subprocess.run([maker, "zip", package, str(GIB)], check=True)
        with open(stamp, "w") as f:
            f.write(ZIP_VERSION)

    for name in os.listdir(folder):  # page cache hot
        with open(os.path.join(folder, name), "rb") as f:
            f.read()
    subprocess.run(["cat", package], stdout=subprocess.DEVNULL, check=True)

    entries, standard = counts([identify, folder])
    _, extended = counts([identify, "--extended", folder])
    times = measure([("off", [identify, folder]), ("on", [identify, "--extended", folder])], args.runs)
    log("")
    log(f"Identification of {entries} small files, nothing transferred ({standard} identified by default, "
        f"{extended} with extended identification)")
    log(f"  extended identification off   {times['off']:9.1f} ms")
    log(f"  extended identification on    {times['on']:9.1f} ms   {times['on'] / times['off']:5.2f} x off (target <= 1.1)")

    _, refined = counts([identify, "--extended", zip_dir])
    if refined != "1":
        sys.exit("the package was not identified in extended mode: it must stay .zip")
    times = measure([("cat", ["cat", package]), ("default", [identify, zip_dir]),
                     ("extended", [identify, "--extended", zip_dir])], args.runs)
    log("")
    log("Refinement of a 1 GiB ZIP package whose members give no answer (sizes after the data)")
    log(f"  cat FILE > /dev/null          {times['cat']:9.1f} ms")
    log(f"  default rules (.zip at once)  {times['default']:9.1f} ms")
    log(f"  extended: walks every member  {times['extended']:9.1f} ms   "
        f"{times['extended'] / times['cat']:5.2f} x cat (target <= 1.5)")

    crafted = os.path.join(data, "crafted")
    make_crafted(crafted)
    crafted_zip = os.path.join(bench_bin, "rekuper_crafted_zip")
    log("")
    log("Crafted packages, in one process: extended identification against one read of the file")
    for kind, what in (("headers", "64 MiB of empty local headers"), ("bombs", "8 MiB of content-type bombs")):
        crafted_file = os.path.join(crafted, kind, "FILE0000.CHK")
        subprocess.run(["cat", crafted_file], stdout=subprocess.DEVNULL, check=True)
        _, answer, read_ms, identify_ms, ratio = subprocess.run(
            [crafted_zip, "--rounds", str(args.runs), crafted_file], stdout=subprocess.PIPE, text=True,
            check=True).stdout.split()
        if answer != ".zip":
            sys.exit(f"the package of {what} was identified as {answer!r}: it must stay .zip")
        log(f"  {what:32} read {float(read_ms):8.2f} ms, identified {float(identify_ms):8.2f} ms   "
            f"{float(ratio):5.2f} x (target <= 2)")

if __name__ == "__main__":
    main()
