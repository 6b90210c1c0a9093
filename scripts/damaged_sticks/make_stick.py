#!/usr/bin/python3
"""Makes a damaged stick: genuine files of many formats written onto a FAT
or exFAT image between filler files (deleted afterwards), made lost, some
chains cut or clusters lost, salvaged by the file system's own disk check,
and the salvaged files copied out as FILEnnnn.CHK with a truth file saying
which byte ranges of which original each holds. See README.md."""

import argparse
import concurrent.futures
import json
import math
import os
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import formats  # noqa: E402
import makers  # noqa: E402
import stick_exfat  # noqa: E402
import stick_fat  # noqa: E402
import truth  # noqa: E402
import words  # noqa: E402

LOST_FOLDER = "Urlaub 2023"


class Item:
    """A file written to the stick: an original or a filler."""

    def __init__(self, path, name, folder, size, filler):
        self.path, self.name, self.folder, self.size, self.filler = path, name, folder, size, filler
        self.cut_points, self.clusters = [], []


def arguments():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--out", required=True, help="folder for the stick (made; must not exist)")
    p.add_argument("--cluster", type=int, default=4096, help="cluster size in bytes (default 4096)")
    p.add_argument("--exfat", action="store_true", help="exFAT (needs root, a loop device and /dev/fuse)")
    p.add_argument("--fat", type=int, choices=(12, 16, 32), default=32, help="FAT type (default 32)")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--per-format", type=int, default=8, help="files of each kind (default 8)")
    p.add_argument("--kinds", help="only these kinds, comma-separated (see formats.py)")
    p.add_argument("--clusters-per-file", default="3:12", help="range of a file's size in clusters (3:12)")
    p.add_argument("--slack", choices=("drivers", "mtools"), default="drivers",
                   help="drivers: zeros to the sector end, old data after (default); "
                        "mtools: as mtools left it, old bytes in the sector")
    p.add_argument("--cut-share", type=float, default=0.2, help="share of files whose chain is cut (default 0.2)")
    p.add_argument("--join-proof-cut-share", type=float,
                   help="share of the files of kinds with a join proof whose chain is cut (default: --cut-share)")
    p.add_argument("--cuts", default="1:3", help="range of the cuts in a cut file's chain (1:3)")
    p.add_argument("--zeroed-sectors", type=int, default=2, help="FAT sectors zeroed (FAT only)")
    p.add_argument("--lost-share", type=float, default=0.1, help="share of files in the lost folder")
    p.add_argument("--filler-share", type=float, default=0.8, help="share of files with a filler before")
    p.add_argument("--jobs", type=int, default=4, help="files made at once")
    p.add_argument("--keep-image", action="store_true", help="keep stick.img after the salvage")
    args = p.parse_args()
    try:
        args.cut_range = tuple(int(x) for x in args.cuts.split(":"))
    except ValueError:
        args.cut_range = ()
    if len(args.cut_range) != 2 or not 1 <= args.cut_range[0] <= args.cut_range[1]:
        p.error(f"--cuts {args.cuts}: want LOW:HIGH with 1 <= LOW <= HIGH")
    return args


class Stick:
    def __init__(self, args, work):
        self.cluster_size = args.cluster
        self.fat_bits = args.fat
        self.slack = args.slack
        self.zeroed_sectors = 0 if args.exfat else args.zeroed_sectors
        self.lost_folder = LOST_FOLDER
        self.rng = random.Random(f"stick:{args.seed}")
        self.chk_folder = os.path.join(args.out, "chk")
        self.work = work
        self.originals, self.sequence, self.old_files = [], [], []

    def region_clusters(self):
        """Clusters the earlier files and the files take, with room to spare."""
        cs = self.cluster_size
        used = sum((i.size + cs - 1) // cs for i in self.sequence)
        return used * 115 // 100 + 64


def make_originals(args, stick):
    """Makes every original with its tool; a file's bytes depend only on
    the seed, its kind and its number."""
    rows = [r for r in formats.FORMATS if not args.kinds or r[0] in args.kinds.split(",")]
    low, high = (float(x) for x in args.clusters_per_file.split(":"))
    jobs = []
    for kind, ext, group, make, stem in rows:
        for n in range(args.per_format):
            rng = random.Random(f"{args.seed}:{kind}:{n}")
            target = args.cluster * math.exp(rng.uniform(math.log(low), math.log(high)))
            jobs.append((kind, ext, group, make, stem, n, rng, target))
    staging = os.path.join(stick.work, "files")
    os.makedirs(staging)

    def one(job):
        kind, ext, group, make, stem, n, rng, target = job
        scratch = tempfile.mkdtemp(dir=stick.work)
        try:
            data = make(makers.Context(rng, scratch), target)
        finally:
            shutil.rmtree(scratch)
        path = os.path.join(staging, f"{kind}-{n}.{ext}")
        with open(path, "wb") as f:
            f.write(data)
        return {"kind": kind, "extension": ext, "format_group": group, "name": f"{stem}{n + 1:03d}.{ext}",
                "size": len(data), "sha256": truth.sha256(data), "path": path}

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        made = list(pool.map(one, jobs))
    names = set()
    for m in made:
        while m["name"].lower() in names:
            m["name"] = "Kopie von " + m["name"]
        names.add(m["name"].lower())
    return made


def join_proof_cut_share(args):
    return args.cut_share if args.join_proof_cut_share is None else args.join_proof_cut_share


def cut_share(args, kind):
    return join_proof_cut_share(args) if kind in formats.JOIN_PROOF_KINDS else args.cut_share


def plan(args, stick, made):
    rng, cs = stick.rng, stick.cluster_size
    fewest_cuts, most_cuts = args.cut_range
    order = list(made)
    rng.shuffle(order)
    fillers = os.path.join(stick.work, "fillers")
    os.makedirs(fillers)
    for number, m in enumerate(order):
        if rng.random() < args.filler_share:
            size = rng.randint(1, 3) * cs - rng.randrange(cs // 2)
            path = os.path.join(fillers, f"{number}.tmp")
            with open(path, "wb") as f:
                f.write(rng.randbytes(size) if rng.random() < 0.5 else
                        words.text_of_size(rng, size).encode()[:size])
            stick.sequence.append(Item(path, f"~WRL{number:04d}.TMP", "", size, True))
        folder = "/" + LOST_FOLDER if rng.random() < args.lost_share else ""
        o = Item(m["path"], m["name"], folder, m["size"], False)
        o.meta = m
        clusters = (m["size"] + cs - 1) // cs
        if rng.random() < cut_share(args, m["kind"]) and clusters >= 2:
            cuts = min(rng.randint(fewest_cuts, most_cuts), clusters - 1)
            o.cut_points = sorted(rng.sample(range(1, clusters), cuts))
        stick.originals.append(o)
        stick.sequence.append(o)
    # The earlier, deleted files whose bytes the free clusters keep: the
    # same kinds of files in another order, and fillers.
    earlier = [m["path"] for m in made] + [i.path for i in stick.sequence if i.filler]
    rng.shuffle(earlier)
    want, total = stick.region_clusters() * cs, 0
    while total < want and earlier:
        for path in earlier:
            stick.old_files.append(path)
            total += (os.path.getsize(path) + cs - 1) // cs * cs
            if total >= want:
                break


def main():
    args = arguments()
    args.out = os.path.abspath(args.out)
    if os.path.exists(args.out):
        raise SystemExit(f"{args.out} exists")
    os.makedirs(args.out)
    started = time.monotonic()
    work = tempfile.mkdtemp(prefix="work-", dir=args.out)
    stick = Stick(args, work)
    made = make_originals(args, stick)
    made_at = time.monotonic()
    plan(args, stick, made)
    builder = stick_exfat if args.exfat else stick_fat
    salvaged, labels, notes, img = builder.build(work, stick)
    built_at = time.monotonic()

    originals = []
    for number, o in enumerate(stick.originals):
        entry = {k: v for k, v in o.meta.items() if k != "path"}
        entry.update({"number": number, "folder": o.folder or "/", "validated": o.meta["format_group"] is not None,
                      "join_proof": o.meta["kind"] in formats.JOIN_PROOF_KINDS,
                      "cuts": len(o.cut_points), "clusters": o.clusters})
        originals.append(entry)
    segments = truth.locate(originals, salvaged, stick.cluster_size, labels)
    chk_files = {}
    for chk in sorted(salvaged):
        with open(os.path.join(stick.chk_folder, chk), "rb") as f:
            data = f.read()
        chk_files[chk] = {"size": len(data), "sha256": truth.sha256(data), "segments": segments[chk]}
    for o in originals:
        o["cluster_count"] = len(o.pop("clusters"))
    if args.keep_image:
        os.rename(img, os.path.join(args.out, "stick.img"))
    shutil.rmtree(work)
    record = {
        "generator": {
            "seed": args.seed, "cluster_size": args.cluster, "file_system": "exFAT" if args.exfat else f"FAT{args.fat}",
            "slack": args.slack, "per_format": args.per_format, "kinds": args.kinds,
            "clusters_per_file": args.clusters_per_file, "cut_share": args.cut_share,
            "join_proof_cut_share": join_proof_cut_share(args), "cuts": args.cuts,
            "lost_folder": LOST_FOLDER, "lost_share": args.lost_share, **notes,
            "seconds": {"files": round(made_at - started, 1), "stick": round(built_at - made_at, 1),
                        "total": round(time.monotonic() - started, 1)},
        },
        "chk_files": chk_files,
        "originals": originals,
    }
    with open(os.path.join(args.out, "truth.json"), "w") as f:
        json.dump(record, f, indent=1, ensure_ascii=False)
    chains = {}
    for o in originals:
        chains[o["chain"]] = chains.get(o["chain"], 0) + 1
    print(f"{args.out}: {len(originals)} files, {len(chk_files)} salvaged files, chains {chains}, "
          f"{record['generator']['seconds']['total']} s")


if __name__ == "__main__":
    main()
