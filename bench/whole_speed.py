#!/usr/bin/env python3
"""Speed of "Dateien prüfen und kürzen" (--verify), into the figures table
of bench/README.md (added to its latest run):

- on genuine files made once by real tools in DATA/whole-speed (a WAV,
  FLAC, MP3, Ogg Vorbis, MP4 and Matroska file by
  scripts/whole_samples/media.sh --bench, a PNG and a JPEG by ImageMagick,
  a ZIP of text by python3's zipfile), each validator's walk against the
  deep scan of the same bytes with the slowest container list that reads
  them all (whole_against_scan.cpp), one core;
- the run over the 10,000 files with --verify against without
  (verify_run.py).
"""

import json
import os
import random
import subprocess
import zipfile

import figures
from verify_run import compare
from whole_run import log, run_arguments

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
IMAGEMAGICK = "/usr/bin/convert"  # ImageMagick's own, whatever else is on the PATH


def make_files(folder):
    """The genuine files, made once; their paths."""
    if not os.path.exists(os.path.join(folder, "bench.wav")):
        subprocess.run([os.path.join(ROOT, "scripts", "whole_samples", "media.sh"), "--bench", folder], check=True,
                       stdout=subprocess.DEVNULL)
    png, jpeg, package = (os.path.join(folder, name) for name in ("bench.png", "bench.jpg", "bench.zip"))
    if not os.path.exists(png):
        subprocess.run([IMAGEMAGICK, "rose:", "-resize", "3000%", png], check=True)
    if not os.path.exists(jpeg):
        subprocess.run([IMAGEMAGICK, "-size", "2400x1600", "xc:gray", "+noise", "Gaussian", "-quality", "90", jpeg],
                       check=True)
    if not os.path.exists(package):
        rng = random.Random(1)
        words = "Datei Cluster verloren Prüfung Sektor Ende Länge Zeichen Block Daten".split()
        text = "".join(f"{i:06d} " + " ".join(rng.choice(words) for _ in range(10)) + "\n" for i in range(200000))
        with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("text.txt", text.encode("utf-8"))
    return sorted(os.path.join(folder, name) for name in os.listdir(folder) if name.startswith("bench."))


def rates(program, files, min_time):
    """Bytes per second of each benchmark of the program over the files."""
    out = subprocess.run([program, f"--benchmark_min_time={min_time}", "--benchmark_format=json"] + files,
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    found = {}
    for r in json.loads(out)["benchmarks"]:
        if "bytes_per_second" in r and not r.get("error_occurred"):
            found[r["name"]] = r["bytes_per_second"]
    return found


def main():
    parser = run_arguments(__doc__)
    parser.add_argument("--min-time", default="0.5", help="seconds per micro-benchmark (default 0.5)")
    parser.add_argument("--figures", default=os.path.join(HERE, "README.md"), help="the file with the table")
    parser.add_argument("--out", help="where the runs copy to (default DATA/out-verify)")
    parser.add_argument("--no-settle", action="store_true",
                        help="no sync(2) before each run (with --out in memory, where others keep the disk busy)")
    args = parser.parse_args()
    build, data = os.path.abspath(args.build), os.path.abspath(args.data)

    files = make_files(os.path.join(data, "whole-speed"))
    found = rates(os.path.join(build, "bench", "rekuper_whole_against_scan"), files, args.min_time)
    values = {}
    log("Whole-file checks on genuine files, one core (MB/s of the file's bytes)")
    for path in files:
        name = os.path.basename(path)
        walk, scan = found.get(f"BM_Walk/{name}"), found.get(f"BM_DeepScan/{name}")
        size = os.path.getsize(path) / 2**20
        shown = f"{walk / 1e6:10.0f}" if walk else "    failed"
        against = f"   deep scan {scan / 1e6:8.0f}   {walk / scan:7.2f} x" if walk and scan else ""
        log(f"  {name:12} {size:6.1f} MiB  walk {shown}{against}")
        kind = name.split(".")[1]
        if walk and scan and kind in ("wav", "mp4", "mkv", "png"):
            values[f"walk_{kind}_vs_scan"] = walk / scan
        if walk and kind in ("zip", "jpg", "flac", "ogg"):
            values[f"check_{'jpeg' if kind == 'jpg' else kind}_mbs"] = walk / 1e6
        if walk and kind == "zip":
            with zipfile.ZipFile(path) as z:
                inflated = sum(member.file_size for member in z.infolist())
            values["check_zip_decoded_mbs"] = walk * inflated / os.path.getsize(path) / 1e6
            log(f"  {'':12} {inflated / 2**20:6.1f} MiB inflated: {values['check_zip_decoded_mbs']:.0f} MB/s")

    off, on, summary = compare(build, data, args.runs, args.out, not args.no_settle)
    values["verify_vs_plain"] = on / off
    log(f"Run over the 10,000 files, copying ({summary}): {off:.1f} ms without --verify, {on:.1f} ms with "
        f"({on / off:.2f} x)")
    figures.add_to_latest(args.figures, values, figures.machine(), args.runs)


if __name__ == "__main__":
    main()
