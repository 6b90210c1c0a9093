#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets.

identify/: whole files: one for every head pattern of the signature table
(at the start and a little later, odd-length patterns completed by a
digit), container heads with every pattern of their check placed around the
block borders of the scan, and a few plain and random files.
scan/: inputs of scan_fuzzer (see its header): pattern lists cut from the
file and made up, chunk sizes from one byte up, with and without a failing
read.
inflate/: raw DEFLATE streams of text, runs and random bytes, written by
Python's zlib with stored, fixed and dynamic blocks, whole and cut short.
join/: inputs of join_fuzzer (see its header): the PNG, ZIP, gzip, Ogg,
FLAC, PDF, JPEG, MP4 and MP3 samples of the whole-file tests split into a head and a piece on sector boundaries.

The patterns are read from src/engine/identify/signatures.cpp, so the corpus follows
the table. Usage: make_corpus.py OUTPUT_FOLDER
"""

import os
import random
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIGNATURES = os.path.join(HERE, "..", "src", "engine", "identify", "signatures.cpp")
WHOLE_SAMPLES = os.path.join(HERE, "..", "tests", "engine", "whole", "samples")


def table():
    """(head patterns of the plain rules, {check name: (head patterns, check patterns)})."""
    text = open(SIGNATURES, encoding="utf-8").read()
    lists = {}
    for name, body in re.findall(r"constexpr sv (\w+)_patterns\[\] = \{(.*?)\};", text, re.S):
        lists[name] = re.findall(r'"([0-9A-F]+)"', body)
    plain, containers = [], {}
    for body, check in re.findall(r"\{\d+,\s*\{(.*?)\},\s*(?:\"[^\"]*\"|\{\}),\s*(&\w+|nullptr)\}", text, re.S):
        heads = re.findall(r'"([0-9A-F]+)"', body.replace('"\n      "', "").replace('"\n     "', ""))
        if check == "nullptr":
            plain += heads
        else:
            containers[check[1:]] = (heads, lists[check[1:]])
    return plain, containers


def unhex(pattern):
    if len(pattern) % 2:
        pattern += "0"
    return bytes.fromhex(pattern)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def identify_corpus(folder, plain, containers, rng):
    for i, pattern in enumerate(plain):
        write(folder, f"head-{i:02d}", unhex(pattern) + bytes(rng.randrange(256) for _ in range(40)))
        write(folder, f"head-late-{i:02d}", b"\x00" * 37 + unhex(pattern))
    for name, (heads, patterns) in containers.items():
        head = unhex(heads[0])
        longest = max(len(p) for p in patterns)
        step = 255 - longest
        for j, pattern in enumerate(patterns):
            body = unhex(pattern)
            for k, at in enumerate((200, 256 - len(body) // 2, step + 250, 3 * step + 1, 5000)):
                data = bytearray(head + b"\x20" * (at + len(body) + 300))
                data[at:at + len(body)] = body
                write(folder, f"{name}-{j}-{k}", bytes(data))
        write(folder, f"{name}-none", head + b"\x20" * 3000)
    write(folder, "empty", b"")
    write(folder, "text", b"just some words\n" * 20)
    for i in range(8):
        write(folder, f"random-{i}", bytes(rng.randrange(256) for _ in range(rng.randrange(1, 3000))))


def scan_input(chunk, fault, specs, data):
    out = struct.pack("<HBIB", chunk, 1 if fault is not None else 0, fault or 0, len(specs) - 1)
    for kind, position, length in specs:
        out += struct.pack("<BHB", kind, position, length)
    return out + data


def scan_corpus(folder, containers, rng):
    files = []
    for name, (heads, patterns) in containers.items():
        data = bytearray(unhex(heads[0]) + b"\x20" * 1500)
        body = unhex(patterns[0])
        data[700:700 + len(body)] = body
        files.append(bytes(data))
    files.append(bytes(rng.randrange(256) for _ in range(2000)))
    files.append(bytes(rng.randrange(4) for _ in range(1200)))  # few distinct digits: many near-matches
    n = 0
    for data in files:
        for chunk in (0, 1, 255, 256, 511, 4095, 0xF000):
            specs = [(0, rng.randrange(2 * len(data)), rng.randrange(1, 60)),
                     (1, rng.randrange(65536), rng.randrange(1, 12)),
                     (0, rng.randrange(2 * len(data)), rng.randrange(100, 250))]
            write(folder, f"scan-{n:03d}", scan_input(chunk, None, specs[: 1 + n % 3], data))
            write(folder, f"scan-{n:03d}-fault", scan_input(chunk, rng.randrange(len(data) + 1), specs, data))
            n += 1


def inflate_corpus(folder, rng):
    texts = [b"Rekuper FILE0000.CHK verloren Cluster\n" * 40, bytes(rng.randrange(4) for _ in range(3000)),
             bytes(rng.randrange(256) for _ in range(1500)), b"a" * 5000]
    n = 0
    for text in texts:
        for level, strategy in ((0, zlib.Z_DEFAULT_STRATEGY), (6, zlib.Z_DEFAULT_STRATEGY), (9, zlib.Z_FIXED),
                                (6, zlib.Z_HUFFMAN_ONLY), (6, zlib.Z_RLE)):
            packer = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
            stream = packer.compress(text) + packer.flush()
            write(folder, f"inflate-{n:02d}", stream)
            write(folder, f"inflate-{n:02d}-cut", stream[: len(stream) // 2])
            n += 1


def join_corpus(folder):
    names = sorted(n for n in os.listdir(WHOLE_SAMPLES) if n.endswith((".png", ".zip", ".gz", ".docx", ".ogg", ".opus", ".ogv", ".spx", ".flac", ".pdf", ".jpg", ".mp4", ".mp3")))
    for name in names:
        with open(os.path.join(WHOLE_SAMPLES, name), "rb") as f:
            data = f.read()
        for cut in range(512, min(len(data), 65535), 2048):
            write(folder, f"join-{name}-{cut}", struct.pack("<H", cut) + data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    rng = random.Random(20240601)
    plain, containers = table()
    if len(plain) < 30 or len(containers) != 7:
        sys.exit(f"make_corpus.py: the signature table was not read ({len(plain)} head patterns, "
                 f"{len(containers)} checks)")
    for sub in ("identify", "scan", "inflate", "join"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    identify_corpus(os.path.join(out, "identify"), plain, containers, rng)
    scan_corpus(os.path.join(out, "scan"), containers, rng)
    inflate_corpus(os.path.join(out, "inflate"), rng)
    join_corpus(os.path.join(out, "join"))


if __name__ == "__main__":
    main()
