#!/usr/bin/env python3
"""Whole-run benchmarks of rekuper-cli, side by side with what it is measured
against, in one run. Builds its data deterministically on first use:

  office/FILE0000.CHK   1 GiB that starts like a compound document and holds
                        none of the Office patterns (the whole file is scanned)
  folder/               10,000 mixed small *.CHK files, about 30 % with
                        common heads
  sparse/FILE0000.CHK   5 GiB sparse file with a compound-document head
  tree/                 the same 10,000 files in 100 folders of 100 (hard links)
  hashed/FILE0000.CHK   1 GiB with a JPEG head, pseudo-random after it (identified
                        at its head: its checksum is all a run reads it for)
  many-200000/, many-1000000/   that many tiny *.CHK files, a third with a JPEG
                        head (the memory a run's entries take)

Every comparison runs its commands in turn, again and again, and reports the
median wall time of the whole process (page cache hot: every file is read
once before). Output folders are emptied before each run, outside the time.
The figures, with those of the micro-benchmarks when --micro names their
JSON output, go into the figures table of bench/README.md (figures.py).
"""

import argparse
import ctypes
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

import figures

GIB = 1 << 30
DATA_VERSION = "1"  # bump when the generator changes


def run_arguments(doc):
    """The options of every comparison program of this folder."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the Release build folder")
    parser.add_argument("--data", required=True, help="where the benchmark data is kept")
    parser.add_argument("--runs", type=int, default=11, help="runs per command (default 11)")
    return parser


def log(text):
    print(text, flush=True)


def run_quiet(argv, **kw):
    return subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def make_data(bin_dir, data):
    stamp = os.path.join(data, "stamp")
    if os.path.exists(stamp) and open(stamp).read() == DATA_VERSION:
        return
    log(f"building the benchmark data in {data} ...")
    shutil.rmtree(data, ignore_errors=True)
    maker = os.path.join(bin_dir, "rekuper_make_bench_data")
    os.makedirs(os.path.join(data, "office"))
    subprocess.run([maker, "office", os.path.join(data, "office", "FILE0000.CHK"), str(GIB)], check=True)
    subprocess.run([maker, "folder", os.path.join(data, "folder"), "10000"], check=True)
    os.makedirs(os.path.join(data, "sparse"))
    with open(os.path.join(data, "sparse", "FILE0000.CHK"), "wb") as f:
        f.write(bytes.fromhex("D0CF11E0A1B11AE1"))
        f.truncate(5 * GIB)
    with open(stamp, "w") as f:
        f.write(DATA_VERSION)


def make_tree(folder, tree):
    """The files of folder in 100 subfolders of 100 each, as hard links."""
    stamp = os.path.join(tree, "stamp")
    if os.path.exists(stamp):
        return
    shutil.rmtree(tree, ignore_errors=True)
    names = sorted(os.listdir(folder))
    for i, name in enumerate(names):
        sub = os.path.join(tree, f"FOUND.{i // 100:03d}")
        os.makedirs(sub, exist_ok=True)
        os.link(os.path.join(folder, name), os.path.join(sub, name))
    with open(stamp, "w") as f:
        f.write(str(len(names)))


def make_hashed(folder):
    """A 1 GiB file identified at its head, the same bytes every time."""
    path = os.path.join(folder, "FILE0000.CHK")
    if os.path.exists(path) and os.path.getsize(path) == GIB:
        return path
    os.makedirs(folder, exist_ok=True)
    block = random.Random(25).randbytes(1 << 20)
    with open(path + ".part", "wb") as f:
        f.write(b"\xff\xd8\xff\xe0" + block[4:])
        for _ in range(GIB // len(block) - 1):
            f.write(block)
    os.rename(path + ".part", path)
    return path


def make_many(folder, count):
    """count tiny entries; a third of them identified."""
    stamp = os.path.join(folder, "stamp")
    if os.path.exists(stamp):
        return
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for i in range(count):
        with open(os.path.join(folder, f"FILE{i:07d}.CHK"), "wb") as f:
            f.write(b"\xff\xd8\xff\xe0" if i % 3 == 0 else b"xx")
    with open(stamp, "w") as f:
        f.write(str(count))


def warm(paths):
    for path in paths:
        if os.path.isdir(path):
            for name in os.listdir(path):
                with open(os.path.join(path, name), "rb") as f:
                    while f.read(1 << 20):
                        pass
        else:
            run_quiet(["cat", path])


def empty_folder(path, settle=True):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    # The runs flush their output at the end: what the one before left
    # unwritten is not theirs to write out. (Without settle, for an output
    # folder in memory on a machine whose disk others keep busy.) Only the
    # output's own file system is flushed: a sync of all of them waits on
    # whatever else the machine writes.
    if settle:
        fd = os.open(path, os.O_RDONLY)
        try:
            ctypes.CDLL(None, use_errno=True).syncfs(fd)
        finally:
            os.close(fd)


def measure(items, runs, outputs=None):
    """items: (label, argv, prepare or None). Returns label -> list of seconds.
    outputs, if given, collects label -> list of what each run printed."""
    times = {label: [] for label, _, _ in items}
    for _ in range(runs):
        for label, argv, prepare in items:
            if prepare:
                prepare()
            start = time.perf_counter()
            done = subprocess.run(argv, stdout=subprocess.PIPE if outputs is not None else subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, text=True)
            times[label].append(time.perf_counter() - start)
            if done.returncode not in (0, 1):
                sys.exit(f"{label}: exit status {done.returncode}")
            if outputs is not None:
                outputs.setdefault(label, []).append(done.stdout)
    return times


def median_ms(values):
    return statistics.median(values) * 1000


def peak_memory_kib(argv):
    pid = os.posix_spawnp(argv[0], argv, os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    start = time.perf_counter()
    _, status, usage = os.wait4(pid, 0)
    return usage.ru_maxrss, time.perf_counter() - start, os.waitstatus_to_exitcode(status)


def log_of(argv):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout


def main():
    parser = run_arguments(__doc__)
    parser.add_argument("--file-runs", type=int, default=3, help="runs of file(1) over the folder (default 3)")
    parser.add_argument("--literal-mib", type=int, default=16, help="prefix the literal scan reads (default 16)")
    parser.add_argument("--micro", help="the micro-benchmarks' JSON output, for the figures table")
    parser.add_argument("--figures", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "README.md"),
                        help="the file whose figures table is rewritten (default bench/README.md)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    data = os.path.abspath(args.data)
    bench_bin = os.path.join(build, "bench")
    cli = os.path.join(build, "src", "cli", "rekuper-cli")
    make_data(bench_bin, data)

    office_dir = os.path.join(data, "office")
    office = os.path.join(office_dir, "FILE0000.CHK")
    folder = os.path.join(data, "folder")
    sparse_dir = os.path.join(data, "sparse")
    out = os.path.join(data, "out")
    out_bare = os.path.join(data, "out-bare")
    empty_folder(out)

    machine = figures.machine()
    log(f"machine: {machine}; {args.runs} runs per command, medians of whole-process wall time")
    values = figures.micro_figures(args.micro) if args.micro else {}
    warm([office, folder])

    # The deep scan of the 1 GiB file.
    scan_log = log_of([cli, office_dir, out])
    if "davon identifiziert: 0" not in scan_log:
        sys.exit("the 1 GiB file was identified: it must hold no Office pattern")
    times = measure([("cat", ["cat", office], None),
                     ("rekuper-cli", [cli, office_dir, out], lambda: empty_folder(out))], args.runs)
    cat_ms = median_ms(times["cat"])
    cli_ms = median_ms(times["rekuper-cli"])
    prefix = args.literal_mib << 20
    literal = measure([("literal", [os.path.join(bench_bin, "rekuper_literal_scan"), office, str(prefix)], None)],
                      max(3, args.runs // 3))
    literal_ms = median_ms(literal["literal"]) * (GIB / prefix)
    values["scan_vs_cat"] = cli_ms / cat_ms
    values["literal_vs_scan"] = literal_ms / cli_ms
    log("")
    log("Deep scan of a 1 GiB file with the Office head and none of its patterns")
    log(f"  cat FILE > /dev/null          {cat_ms:9.1f} ms")
    log(f"  rekuper-cli (scans it all)    {cli_ms:9.1f} ms   {cli_ms / cat_ms:5.2f} x cat      (target <= 1.5)")
    log(f"  literal block scan, scaled    {literal_ms:9.1f} ms   {literal_ms / cli_ms:5.0f} x rekuper-cli (target >= 100)")
    log(f"    (the literal scan read the first {args.literal_mib} MiB: {median_ms(literal['literal']):.1f} ms, "
        f"times {GIB // prefix})")

    # The run over the folder, copying into an empty folder.
    empty_folder(out)
    run_log = log_of([cli, folder, out])
    copies = os.path.join(data, "copies.txt")
    with open(copies, "w") as f:
        for name in sorted(os.listdir(out)):
            cut = name.upper().rfind(".CHK") + 4
            f.write(f"{name[:cut]}\t{name[cut:]}\n")
    identified = next((line for line in run_log.splitlines() if line.startswith("davon identifiziert")), "?")
    names = os.path.join(data, "names.txt")
    with open(names, "w") as f:
        for name in sorted(os.listdir(folder)):
            f.write(os.path.join(folder, name) + "\n")
    bare = os.path.join(bench_bin, "rekuper_bare_loop")
    window = os.path.join(bench_bin, "rekuper_window_run")
    items = [("rekuper-cli", [cli, folder, out], lambda: empty_folder(out)),
             ("bare", [bare, folder, out_bare, copies], lambda: empty_folder(out_bare)),
             ("as-run", [bare, "--as-run", folder, out_bare, copies], lambda: empty_folder(out_bare))]
    if os.path.exists(window):
        os.environ["QT_QPA_PLATFORM"] = "offscreen"
        items.append(("window", [window, folder, out], lambda: empty_folder(out)))
    printed = {}
    times = measure(items, args.runs, printed)
    file_times = measure([("file", ["file", "-b", "--extension", "-f", names], None)], args.file_runs)
    run_ms = median_ms(times["rekuper-cli"])
    bare_ms = median_ms(times["bare"])
    as_run_ms = median_ms(times["as-run"])
    file_ms = median_ms(file_times["file"])
    values["file_vs_run"] = file_ms / run_ms
    values["run_vs_bare"] = run_ms / bare_ms
    values["run_vs_as_run"] = run_ms / as_run_ms
    log("")
    log(f"Run over 10,000 small files, copying into an empty folder ({identified}, "
        f"{sum(1 for _ in open(copies))} copies)")
    log(f"  rekuper-cli                   {run_ms:9.1f} ms   {run_ms / 10000 * 1000:6.1f} us per file")
    log(f"  bare open/read-128/close+copy {bare_ms:9.1f} ms   rekuper-cli is {run_ms / bare_ms:5.2f} x this (target <= 1.3)")
    log(f"    (every copy all-or-nothing, the output flushed once at the end)")
    log(f"    the same, copies made as a run makes them (mode and times kept):")
    log(f"                                {as_run_ms:9.1f} ms   rekuper-cli is {run_ms / as_run_ms:5.2f} x this")
    log(f"  file -b --extension           {file_ms:9.1f} ms   {file_ms / run_ms:5.1f} x rekuper-cli (target >= 10)")
    if "window" in times:
        window_ms = median_ms(times["window"])
        inside = statistics.median(float(text.split()[1]) for text in printed["window"])
        values["window_vs_run"] = window_ms / run_ms
        log(f"  the window's run (offscreen)  {window_ms:9.1f} ms   {window_ms / run_ms:5.2f} x rekuper-cli (target <= 1.3)")
        log(f"    (the whole program with Qt's start-up; its run alone, from the click on \"Los\" to the")
        log(f"    last line: {inside:.1f} ms, {inside / run_ms:.2f} x rekuper-cli)")
    else:
        log("  the window's run: not measured, the window program is not built")

    # The options of a real recovery: subfolders, and the report.
    tree = os.path.join(data, "tree")
    make_tree(folder, tree)
    warm([folder] + [os.path.join(tree, name) for name in sorted(os.listdir(tree)) if name != "stamp"])
    report = os.path.join(data, "report.json")
    times = measure([("flat", [cli, folder, out], lambda: empty_folder(out)),
                     ("recursive", [cli, "--recursive", tree, out], lambda: empty_folder(out)),
                     ("report", [cli, "--report", report, folder, out], lambda: empty_folder(out))], args.runs)
    flat_ms = median_ms(times["flat"])
    recursive_ms = median_ms(times["recursive"])
    report_ms = median_ms(times["report"])
    values["recursive_vs_flat"] = recursive_ms / flat_ms
    values["report_vs_none"] = report_ms / flat_ms
    log("")
    log("The same 10,000 files with the options of a real recovery, copying into an empty folder")
    log(f"  rekuper-cli over one folder   {flat_ms:9.1f} ms")
    log(f"  --recursive, 100 x 100 files  {recursive_ms:9.1f} ms   {recursive_ms / flat_ms:5.2f} x one folder "
        "(target <= 1.2)")
    log(f"  --report FILE.json            {report_ms:9.1f} ms   {report_ms / flat_ms:5.2f} x without "
        f"(target <= 1.1; {os.path.getsize(report) / 1024:.0f} KiB)")

    # Peak memory on a 5 GiB sparse file, scanned to its end.
    empty_folder(out)
    peak, seconds, status = peak_memory_kib([cli, sparse_dir, out])
    log("")
    log(f"Peak memory of rekuper-cli on a 5 GiB sparse file: {peak / 1024:.1f} MiB (target <= 32), "
        f"{seconds:.2f} s, exit status {status}")
    values["peak_mib"] = peak / 1024

    # Checksums of a 1 GiB file identified at its head.
    hashed = make_hashed(os.path.join(data, "hashed"))
    warm([hashed])
    hash_report = os.path.join(data, "hash-report.csv")
    times = measure([("cat", ["cat", hashed], None), ("sha256sum", ["sha256sum", hashed], None),
                     ("hash", [cli, "--dry-run", "--hash", "--report", hash_report, os.path.dirname(hashed), out],
                      None)], args.runs)
    cat_ms, sum_ms, hash_ms = (median_ms(times[k]) for k in ("cat", "sha256sum", "hash"))
    values["hash_vs_cat"] = hash_ms / cat_ms
    values["hash_run_gbs"] = GIB / (hash_ms / 1000) / 1e9
    log("")
    log("Checksums: --hash --dry-run over a 1 GiB file identified at its head")
    log(f"  cat FILE > /dev/null          {cat_ms:9.1f} ms")
    log(f"  sha256sum FILE                {sum_ms:9.1f} ms")
    log(f"  rekuper-cli --hash --dry-run  {hash_ms:9.1f} ms   {values['hash_run_gbs']:5.2f} GB/s (target >= 1.2)")

    # Extended identification against the default, the log into a file.
    log_file = os.path.join(data, "log.txt")
    with open(log_file, "w"):
        pass
    items = [(label, ["sh", "-c", f'exec "$0" "$@" > "{log_file}"', cli, *flags, "--dry-run", folder, out], None)
             for label, flags in (("default", []), ("extended", ["--extended"]))]
    times = measure(items, args.runs)
    dry_ms, extended_ms = median_ms(times["default"]), median_ms(times["extended"])
    values["extended_vs_dry"] = extended_ms / dry_ms
    log("")
    log("Dry runs over the 10,000 files, the log into a file")
    log(f"  --dry-run                     {dry_ms:9.1f} ms")
    log(f"  --extended --dry-run          {extended_ms:9.1f} ms   {extended_ms / dry_ms:5.2f} x (target <= 1.1)")

    # Peak memory over many entries.
    log("")
    for count, flags, key, target in ((200000, [], "peak_200k_mib", 32),
                                      (1000000, ["--report", os.path.join(data, "many-report.json")],
                                       "peak_1m_report_mib", 200)):
        many = os.path.join(data, f"many-{count}")
        make_many(many, count)
        peak, seconds, status = peak_memory_kib([cli, "--dry-run", *flags, many, out])
        values[key] = peak / 1024
        log(f"Peak memory of a dry run over {count:,} entries{' with --report FILE.json' if flags else ''}: "
            f"{peak / 1024:.1f} MiB (target < {target}), {seconds:.2f} s, exit status {status}")

    figures.write(args.figures, values, machine, args.runs)
    log("")
    log(f"The figures table of {os.path.relpath(args.figures)} is written.")


if __name__ == "__main__":
    main()
