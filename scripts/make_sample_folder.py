#!/usr/bin/env python3
"""Writes a small folder of lost clusters for the screenshots: a few known
heads, a RIFF container whose kind shows further in, and something unknown.

    scripts/make_sample_folder.py FOLDER
"""
import os
import sys


def put(folder, name, head, size=4096, tail=b""):
    data = bytearray(b"\x11" * size)
    data[:len(head)] = head
    if tail:
        data[-len(tail) - 64:-64] = tail
    with open(os.path.join(folder, name), "wb") as out:
        out.write(bytes(data))


def main():
    folder = sys.argv[1]
    put(folder, "FILE0000.CHK", b"\xFF\xD8\xFF\xE0\x00\x10JFIF")
    put(folder, "FILE0001.CHK", b"%PDF-1.4")
    put(folder, "FILE0002.CHK", b"")
    put(folder, "FILE0003.CHK", b"\x89PNG\r\n\x1a\n")
    put(folder, "FILE0004.CHK", b"RIFF\x00\x10\x00\x00", 200000, b"WAVE")
    put(folder, "FILE0005.CHK", b"PK\x03\x04")
    put(folder, "FILE0006.CHK", b"\x00" * 16)


if __name__ == "__main__":
    main()
