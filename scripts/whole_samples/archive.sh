#!/usr/bin/env bash
# Makes the archive family's samples (tests/engine/whole/samples/archive-*)
# with the real tools named beside each one. The samples are committed; run
# this only to make them anew (their bytes may then differ, their ends are
# each file's size). Needs: python3, zip, openjdk (jar), pandoc, gzip, bzip2,
# xz-utils, p7zip-full, tar, qpdf, ghostscript (ps2pdf), msitools (wixl),
# libgsf-bin (gsf), zstd, lz4, cpio, dpkg-dev, gcab, xorriso.
set -euo pipefail

out="$(cd "$(dirname "$0")/../.." && pwd)/tests/engine/whole/samples"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export SOURCE_DATE_EPOCH=1700000000 TZ=UTC LC_ALL=C

# Some text to pack: German prose, numbered lines, and a little noise so
# that not everything compresses away.
python3 - <<'EOF'
import random
random.seed(22)
words = "Datei Cluster verloren Prüfung Rekuper Sektor Ende Länge Zeichen Block Daten".split()
with open("text.txt", "w", encoding="utf-8") as f:
    for i in range(400):
        f.write(f"{i:04d} " + " ".join(random.choice(words) for _ in range(12)) + "\n")
with open("noise.bin", "wb") as f:
    f.write(bytes(random.getrandbits(8) for _ in range(6000)))
with open("doc.md", "w", encoding="utf-8") as f:
    f.write("# Verlorene Cluster\n\n")
    for i in range(40):
        f.write(f"Absatz {i}: " + " ".join(random.choice(words) for _ in range(30)) + "\n\n")
EOF
head -c 3000 text.txt > small.txt
touch -d "@$SOURCE_DATE_EPOCH" text.txt noise.bin doc.md small.txt

# --- ZIP and its packages ----------------------------------------------------
# python3 zipfile, deflated, sizes in the local headers, an archive comment.
python3 - <<'EOF'
import zipfile
with zipfile.ZipFile("python.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.comment = b"Rekuper sample archive"
    z.write("text.txt")
    z.write("noise.bin")
    z.write("small.txt", "dir/small.txt")
EOF
cp python.zip "$out/archive-python.zip"

# python3 zipfile, stored members (their CRC is checked).
python3 - <<'EOF'
import zipfile
with zipfile.ZipFile("stored.zip", "w", zipfile.ZIP_STORED) as z:
    z.write("small.txt")
    z.write("noise.bin")
EOF
cp stored.zip "$out/archive-stored.zip"

# python3 zipfile with ZIP64 local headers (force_zip64).
python3 - <<'EOF'
import zipfile
with zipfile.ZipFile("zip64.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name in ("text.txt", "noise.bin"):
        info = zipfile.ZipInfo(name, (2023, 11, 14, 22, 13, 20))
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(name, "rb") as src, z.open(info, "w", force_zip64=True) as dst:
            dst.write(src.read())
EOF
cp zip64.zip "$out/archive-python-zip64.zip"

# Info-ZIP zip writing to a pipe: data descriptors after deflated members
# (no sizes in the local headers), so the walk inflates them.
zip -q -X - text.txt noise.bin small.txt | cat > stream.zip
cp stream.zip "$out/archive-infozip-stream.zip"

# Info-ZIP zip forcing ZIP64 (-fz): the ZIP64 end record and its locator.
zip -q -X -fz zip64-end.zip small.txt noise.bin
cp zip64-end.zip "$out/archive-infozip-zip64.zip"

# openjdk's jar: a manifest and members with data descriptors.
mkdir -p jar/de/rekuper && cp small.txt jar/de/rekuper/Text.txt
(cd jar && jar --create --file ../sample.jar --date=2023-11-14T22:13:20Z .)
cp sample.jar "$out/archive-openjdk.jar"

# pandoc: the OOXML and OpenDocument packages and an EPUB.
pandoc doc.md -o doc.docx
pandoc doc.md -o doc.pptx
pandoc doc.md -o doc.odt
pandoc doc.md --metadata title=Cluster -o doc.epub
for e in docx pptx odt epub; do cp "doc.$e" "$out/archive-pandoc.$e"; done

# --- gzip ----------------------------------------------------------------------
# gzip with the name in the header; -n without it, of data that does not
# compress (stored blocks); python3's gzip with a name and a time; two
# members one after the other (cat), which gunzip reads as one file.
cp text.txt gz-text.txt && gzip -9 gz-text.txt && cp gz-text.txt.gz "$out/archive-gzip-name.gz"
gzip -n -c noise.bin > noise.gz && cp noise.gz "$out/archive-gzip-noise.gz"
python3 -c 'import gzip; open("py.gz","wb").write(gzip.compress(open("small.txt","rb").read(), 6, mtime=1700000000))'
cp py.gz "$out/archive-python.gz"
gzip -c small.txt > one.gz && gzip -c -1 text.txt > two.gz && cat one.gz two.gz > members.gz
cp members.gz "$out/archive-gzip-members.gz"

# --- PDF -----------------------------------------------------------------------
# Ghostscript's ps2pdf of a few pages of text (cross-reference table); qpdf
# linearized (a first-page section with its own %%EOF, whose startxref is 0);
# qpdf with object streams (a cross-reference stream).
python3 - <<'EOF'
lines = open("text.txt", encoding="utf-8").read().encode("latin-1", "replace").decode("latin-1").splitlines()
with open("pages.ps", "w", encoding="latin-1") as f:
    f.write("%!PS\n/Courier findfont 9 scalefont setfont\n")
    for page in range(6):
        y = 760
        for line in lines[page * 60:(page + 1) * 60]:
            f.write(f"40 {y} moveto ({line}) show\n")
            y -= 12
        f.write("showpage\n")
EOF
ps2pdf pages.ps gs.pdf && cp gs.pdf "$out/archive-ghostscript.pdf"
qpdf --linearize --deterministic-id gs.pdf lin.pdf && cp lin.pdf "$out/archive-qpdf-linearized.pdf"
qpdf --object-streams=generate --deterministic-id gs.pdf os.pdf && cp os.pdf "$out/archive-qpdf-xref-stream.pdf"

# --- Compound files --------------------------------------------------------------
# libgsf's gsf createole: a storage with a text stream (in regular sectors)
# and a small one (in the mini stream); msitools' msibuild: an installer
# database with its summary information, a table and a stream (one option
# a call).
head -c 9000 text.txt > stream-text.txt && head -c 1500 noise.bin > small.bin
gsf createole gsf.ole stream-text.txt small.bin > /dev/null
cp gsf.ole "$out/archive-gsf.doc"
printf 'Property\tValue\ns72\tl0\nProperty\tProperty\nProductName\tRekuper\nManufacturer\tRekuper\n' > Property.idt
msibuild rekuper.msi -s "Rekuper" "Rekuper" ";1033" "{5A1E2F3C-1B2D-4E5F-8A9B-0C1D2E3F4A5B}"
msibuild rekuper.msi -i Property.idt
msibuild rekuper.msi -a Notes stream-text.txt
cp rekuper.msi "$out/archive-msibuild.msi"

# --- bzip2 -----------------------------------------------------------------------
# bzip2 -9 of text (one block); bzip2 -1 of more than 100 kB, so that there
# are several blocks; python3's bz2 of noise; two streams one after another.
python3 -c 'import random; random.seed(5); open("big.txt","w").write("".join(random.choice("aab") for _ in range(250000)))'
bzip2 -9 -c text.txt > text.bz2 && cp text.bz2 "$out/archive-bzip2.bz2"
bzip2 -1 -c big.txt > blocks.bz2 && cp blocks.bz2 "$out/archive-bzip2-blocks.bz2"
python3 -c 'import bz2; open("py.bz2","wb").write(bz2.compress(open("noise.bin","rb").read(), 9))'
cp py.bz2 "$out/archive-python.bz2"
bzip2 -c small.txt > s1.bz2 && cat s1.bz2 text.bz2 > streams.bz2 && cp streams.bz2 "$out/archive-bzip2-streams.bz2"

# --- xz ------------------------------------------------------------------------
# xz -9 (one block, LZMA2 walked by its chunks); xz with threads and small
# blocks (sizes in the block headers, several index records) and SHA-256
# checks; the x86 filter before LZMA2; python3's lzma (CRC64); two streams.
xz -9 -c text.txt > text.xz && cp text.xz "$out/archive-xz.xz"
xz -T2 --block-size=8KiB --check=sha256 -c big.txt > blocks.xz && cp blocks.xz "$out/archive-xz-blocks.xz"
xz --x86 --lzma2 -c noise.bin > bcj.xz && cp bcj.xz "$out/archive-xz-x86.xz"
python3 -c 'import lzma; open("py.xz","wb").write(lzma.compress(open("small.txt","rb").read()))'
cp py.xz "$out/archive-python.xz"
cat py.xz text.xz > streams.xz && cp streams.xz "$out/archive-xz-streams.xz"

# --- lzma (the format before xz) ------------------------------------------------
# python3's lzma in the old format (size not stored, an end marker); xz
# --format=lzma -9 (a dictionary of 64 MiB). No tool here stores the size.
python3 -c 'import lzma; open("py.lzma","wb").write(lzma.compress(open("text.txt","rb").read() + open("noise.bin","rb").read(), format=lzma.FORMAT_ALONE))'
cp py.lzma "$out/archive-python.lzma"
xz --format=lzma -9 -c big.txt > big.lzma && cp big.lzma "$out/archive-xz-alone.lzma"

# --- 7z --------------------------------------------------------------------------
# p7zip's 7z: LZMA2 with the header compressed (an encoded header), and with
# the header plain (-mhc=off).
7z a -bd -bso0 sample.7z text.txt noise.bin && cp sample.7z "$out/archive-p7zip.7z"
7z a -bd -bso0 -mhc=off -m0=copy plain.7z small.txt noise.bin && cp plain.7z "$out/archive-p7zip-plain.7z"

# --- tar -------------------------------------------------------------------------
# GNU tar in its own format and in pax format (both filled to a 10 KiB
# record), and python3's tarfile; the members are large enough that the
# end-of-archive blocks lie past half of each file.
mkdir -p tree/sub && cp text.txt tree/ && cp noise.bin tree/sub/ && ln -sf text.txt tree/link
tar --sort=name --mtime=@1700000000 --owner=0 --group=0 -cf gnu.tar tree && cp gnu.tar "$out/archive-gnu.tar"
tar --format=pax --sort=name --mtime=@1700000000 --owner=0 --group=0 -cf pax.tar tree/sub tree/link small.txt
cp pax.tar "$out/archive-gnu-pax.tar"
python3 -c 'import tarfile; t=tarfile.open("py.tar","w"); t.add("noise.bin"); t.add("small.txt"); t.close()'
cp py.tar "$out/archive-python.tar"

# --- Zstandard and LZ4 -------------------------------------------------------------
# zstd with its defaults (content size, checksum); zstd -19 of more than
# 128 KiB (several blocks) without checksum; two frames one after another;
# lz4 -9 with its defaults; lz4 with 64 KiB dependent blocks (of 72 kB), block
# checksums and the content size.
zstd -q -c text.txt > text.zst && cp text.zst "$out/archive-zstd.zst"
zstd -q -19 --no-check -c big.txt > big.zst && cp big.zst "$out/archive-zstd-blocks.zst"
zstd -q -c small.txt > s.zst && cat s.zst text.zst > frames.zst && cp frames.zst "$out/archive-zstd-frames.zst"
lz4 -q -9 -c text.txt > text.lz4 && cp text.lz4 "$out/archive-lz4.lz4"
cat text.txt text.txt > double.txt && lz4 -q -B4 -BD -BX --content-size -c double.txt > blocks.lz4 && cp blocks.lz4 "$out/archive-lz4-blocks.lz4"

# --- cpio, Debian packages, cabinets, ISO images ------------------------------------
# GNU cpio in the new ASCII format, with CRC, portable ASCII and old binary
# (each filled to a 512-byte block); dpkg-deb's package of a small tree;
# gcab's cabinets, stored and MSZIP-compressed; xorriso's ISO 9660 image
# without padding.
mkdir -p few/sub && cp small.txt few/ && head -c 2000 noise.bin > few/sub/noise.bin && ln -sf small.txt few/link
touch -h -d "@$SOURCE_DATE_EPOCH" few/small.txt few/sub/noise.bin few/link few/sub few
for format in newc crc odc bin; do
  (cd few && find . | LC_ALL=C sort | cpio --quiet -o -H "$format" --reproducible > "../tree-$format.cpio")
  cp "tree-$format.cpio" "$out/archive-cpio-$format.cpio"
done
mkdir -p pkg/DEBIAN pkg/usr/share/doc/rekuper-sample && cp small.txt pkg/usr/share/doc/rekuper-sample/
printf 'Package: rekuper-sample\nVersion: 1.0\nArchitecture: all\nMaintainer: Rekuper <rekuper@example.org>\nDescription: sample\n' > pkg/DEBIAN/control
dpkg-deb --root-owner-group -Zxz --build pkg sample.deb > /dev/null && cp sample.deb "$out/archive-dpkg.deb"
gcab -c stored.cab small.txt noise.bin && cp stored.cab "$out/archive-gcab.cab"
gcab -c -z mszip.cab text.txt noise.bin && cp mszip.cab "$out/archive-gcab-mszip.cab"
xorriso -as mkisofs -quiet -no-pad -V REKUPER -o image.iso small.txt && cp image.iso "$out/archive-xorriso.iso"

ls -l "$out"/archive-*
