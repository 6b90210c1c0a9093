"""The figures table of bench/README.md: whole_run.py hands it the figures of
a benchmark run, and it rewrites the part of the file between its two
marker lines with the latest figures, the range of the last three runs and
the targets. The last three runs are kept in a comment inside that part;
nothing outside it is touched.
"""

import datetime
import json
import os
import platform
import re

BEGIN = "<!-- figures: written by scripts/bench.sh at every run; edits between these markers are lost -->"
END = "<!-- end of figures -->"
HISTORY = re.compile(r"<!-- history: (.*) -->")
KEPT_RUNS = 3

# key, comparison, how a value is shown, target
ROWS = [
    ("scan_vs_cat", "deep scan of the 1 GiB file: `rekuper-cli` against `cat FILE > /dev/null`",
     "{:.2f} ×", "at most 1.5 ×"),
    ("literal_vs_scan", "the literal block scan (scaled) against `rekuper-cli`", "{:.0f} × slower",
     "at least 100 ×"),
    ("file_vs_run", "a run over the 10,000 files, copying: `file -b --extension` against `rekuper-cli`",
     "{:.0f} × slower", "at least 10 ×"),
    ("run_vs_bare", "the same run against a bare open/read-128/close loop making the same copies", "{:.2f} ×",
     "at most 1.3 ×"),
    ("run_vs_as_run", "the same against the bare loop copying as a run does (mode and times kept)", "{:.2f} ×",
     ""),
    ("window_vs_run", "the window's run (offscreen, whole program) against `rekuper-cli`", "{:.2f} ×",
     "at most 1.3 ×"),
    ("recursive_vs_flat", "`--recursive` over the same files in 100 folders of 100 against one folder",
     "{:.2f} ×", "at most 1.2 ×"),
    ("report_vs_none", "the run over the 10,000 files with `--report FILE.json` against without", "{:.2f} ×",
     "at most 1.1 ×"),
    ("peak_mib", "peak memory of `rekuper-cli` on the 5 GiB sparse file", "{:.1f} MiB", "at most 32 MiB"),
    ("head_us", "one file's head identified (micro-benchmark)", "{:.2f} µs", ""),
    ("rules_one_by_one_us", "the same with the rules tried one by one on the text", "{:.1f} µs", ""),
    ("scan_slowest_gbs", "deep scan over 16 MiB, the slowest container list", "{:.1f} GB/s", ""),
    ("scan_fastest_gbs", "deep scan over 16 MiB, the fastest container list", "{:.1f} GB/s", ""),
    ("sha256_gbs", "SHA-256 over 16 MiB in memory, the kernel a run uses", "{:.2f} GB/s", "at least 1.2 GB/s"),
    ("sha256_portable_gbs", "the same in portable code", "{:.2f} GB/s", ""),
    ("hash_run_gbs", "`--hash --dry-run` over a 1 GiB file identified at its head, whole process", "{:.2f} GB/s",
     "at least 1.2 GB/s"),
    ("hash_vs_cat", "the same against `cat FILE > /dev/null`", "{:.1f} ×", ""),
    ("extended_vs_dry", "`--extended --dry-run` over the 10,000 files against `--dry-run`, the log into a file",
     "{:.2f} ×", "at most 1.1 ×"),
    ("peak_200k_mib", "peak memory of a dry run over 200,000 entries, no report", "{:.1f} MiB", "below 32 MiB"),
    ("peak_1m_report_mib", "peak memory of a dry run over 1,000,000 entries with `--report FILE.json`",
     "{:.0f} MiB", "below 200 MiB"),
    ("verify_vs_plain", "the run over the 10,000 files, copying, with `--verify` against without", "{:.2f} ×",
     "at most 1.2 ×"),
    ("walk_wav_vs_scan", "`--verify`'s walk of a WAV (RIFF chunks) against the deep scan of the same bytes",
     "{:.0f} ×", "at least 0.5 ×"),
    ("walk_mp4_vs_scan", "the same for an MP4 (boxes)", "{:.0f} ×", "at least 0.5 ×"),
    ("walk_mkv_vs_scan", "the same for a Matroska file (EBML)", "{:.0f} ×", "at least 0.5 ×"),
    ("walk_png_vs_scan", "the same for a PNG (chunks, each with its CRC-32)", "{:.2f} ×", "at least 0.5 ×"),
    ("check_zip_mbs", "`--verify`'s check of a ZIP of text (members inflated), compressed bytes per second, one core",
     "{:.0f} MB/s", "at least 150 MB/s"),
    ("check_zip_decoded_mbs", "the same, inflated bytes per second", "{:.0f} MB/s", "at least 150 MB/s"),
    ("check_jpeg_mbs", "the check of a JPEG (entropy-coded data to EOI), one core", "{:.0f} MB/s",
     "at least 150 MB/s"),
    ("check_flac_mbs", "the check of a FLAC (frames and their CRCs), one core", "{:.0f} MB/s", "at least 150 MB/s"),
    ("check_ogg_mbs", "the check of an Ogg Vorbis (page CRCs), one core", "{:.0f} MB/s", "at least 150 MB/s"),
]


def machine():
    """The machine a run's figures come from, as the table names it."""
    return f"{os.cpu_count()} cores, {platform.processor() or platform.machine()}, Linux {platform.release()}"


def micro_figures(path):
    """The micro-benchmark figures from Google Benchmark's JSON output."""
    with open(path) as f:
        results = json.load(f)["benchmarks"]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    out = {}
    scans = []
    for r in results:
        if r.get("run_type") == "aggregate":
            continue
        micros = r["real_time"] * scale[r["time_unit"]]
        if r["name"] == "BM_IdentifyHead":
            out["head_us"] = micros
        elif r["name"] == "BM_HeadRulesOneByOne":
            out["rules_one_by_one_us"] = micros
        elif r["name"].startswith("BM_DeepScan/") and "bytes_per_second" in r:
            scans.append(r["bytes_per_second"] / 1e9)
        elif r["name"].startswith("BM_Sha256/") and "bytes_per_second" in r:
            out.setdefault("sha256_gbs", 0.0)
            out["sha256_gbs"] = max(out["sha256_gbs"], r["bytes_per_second"] / 1e9)
            if r["name"] == "BM_Sha256/portable":
                out["sha256_portable_gbs"] = r["bytes_per_second"] / 1e9
    if scans:
        out["scan_slowest_gbs"] = min(scans)
        out["scan_fastest_gbs"] = max(scans)
    return out


def _history(text):
    found = HISTORY.search(text)
    if not found:
        return []
    try:
        return json.loads(found.group(1))
    except ValueError:
        return []


def table(history):
    """The block between the markers for the runs in history, latest last."""
    latest = history[-1]
    lines = [BEGIN, "",
             f"Latest run: {latest['when']}, {latest['machine']}; {latest['runs']} runs per command.", "",
             "| comparison | latest | last three runs | target |", "|---|---|---|---|"]
    for key, label, shown, target in ROWS:
        values = [run["values"][key] for run in history if key in run["values"]]
        if key not in latest["values"]:
            lines.append(f"| {label} | not measured | | {target} |")
            continue
        low, high = shown.format(min(values)), shown.format(max(values))
        spread = low if low == high else f"{low.split(' ')[0]} to {high}"
        lines.append(f"| {label} | {shown.format(latest['values'][key])} | {spread} | {target} |")
    lines += ["", f"<!-- history: {json.dumps(history, ensure_ascii=False)} -->", END]
    return "\n".join(lines)


def write(path, values, machine, runs):
    """Adds a run to the figures of the file at path and rewrites its table."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start, end = text.find(BEGIN), text.find(END)
    block = text[start:end] if 0 <= start < end else ""
    rounded = {key: round(value, 4) for key, value in values.items()}
    run = {"when": datetime.date.today().isoformat(), "machine": machine, "runs": runs, "values": rounded}
    history = (_history(block) + [run])[-KEPT_RUNS:]
    if block:
        text = text[:start] + table(history) + text[end + len(END):]
    else:
        text = text.rstrip("\n") + "\n\n" + table(history) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def add_to_latest(path, values, machine, runs):
    """Adds figures measured apart (the whole-file checks) to the latest run
    of the table, or makes a run of them where the table has none of this
    day and machine; then rewrites the table."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start, end = text.find(BEGIN), text.find(END)
    history = _history(text[start:end]) if 0 <= start < end else []
    today = datetime.date.today().isoformat()
    rounded = {key: round(value, 4) for key, value in values.items()}
    if history and history[-1]["when"] == today and history[-1]["machine"] == machine:
        history[-1]["values"].update(rounded)
    else:
        history = (history + [{"when": today, "machine": machine, "runs": runs, "values": rounded}])[-KEPT_RUNS:]
    block = table(history)
    text = text[:start] + block + text[end + len(END):] if 0 <= start < end else text.rstrip("\n") + "\n\n" + block + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
