#!/usr/bin/env bash
# Makes the samples of the image family (tests/engine/whole/samples/image-*)
# with the tools named beside each; their list is samples/image.tsv. Needs
# ImageMagick, libjpeg-turbo-progs (cjpeg), libimage-exiftool-perl, ffmpeg,
# libtiff-tools, icoutils and python3. The samples are committed: this script is run
# only to make them anew.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=tests/engine/whole/samples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
im=/usr/bin/convert  # ImageMagick's own, whatever else is on the PATH

# A picture to write in every format: ImageMagick's built-in rose, larger.
"$im" rose: -resize 400% "$work/rose.ppm"

# JPEG: baseline (ImageMagick), progressive and with restart markers every
# row of blocks (cjpeg), with an Exif thumbnail (exiftool writes it into
# APP1).
"$im" "$work/rose.ppm" -quality 85 "$out/image-baseline.jpg"
cjpeg -progressive -quality 80 "$work/rose.ppm" > "$out/image-progressive.jpg"
cjpeg -restart 1 -quality 80 "$work/rose.ppm" > "$out/image-restart.jpg"
"$im" rose: -resize 50% "$work/thumb.jpg"
cp "$out/image-baseline.jpg" "$work/exif.jpg"
exiftool -q -overwrite_original -Make=Rekuper -Model=Probe "-ThumbnailImage<=$work/thumb.jpg" "$work/exif.jpg"
cp "$work/exif.jpg" "$out/image-exif-thumbnail.jpg"

# Synthetic: a multi-picture JPEG, put together from the published MPF
# layout (an APP2 segment "MPF\0" with a TIFF header and the MP index IFD:
# version, number of images, MP entries of 16 bytes; offsets counted from
# the MP header's byte order mark) around two JPEGs from cjpeg.
"$im" rose: "$work/second.ppm"
cjpeg -quality 70 "$work/second.ppm" > "$work/second.jpg"
cjpeg -quality 75 "$work/rose.ppm" > "$work/first.jpg"
python3 - "$work/first.jpg" "$work/second.jpg" "$out/image-multi-picture.jpg" <<'PY'
import struct, sys
first = open(sys.argv[1], "rb").read()
second = open(sys.argv[2], "rb").read()
def segment(entries_offset_of_second):
    # TIFF header (big endian), IFD at 8 with 3 entries, then the entries.
    ifd = struct.pack(">H", 3)
    ifd += struct.pack(">HHI4s", 0xB000, 7, 4, b"0100")
    ifd += struct.pack(">HHII", 0xB001, 4, 1, 2)
    entries_at = 8 + 2 + 3 * 12 + 4  # after the IFD and its next pointer
    ifd += struct.pack(">HHII", 0xB002, 7, 32, entries_at)
    ifd += struct.pack(">I", 0)
    entries = struct.pack(">IIIHH", 0x20030000, 0, 0, 0, 0)  # the primary image: offset 0
    entries += struct.pack(">IIIHH", 0x00000000, len(second), entries_offset_of_second, 0, 0)
    payload = b"MPF\0" + b"MM\0\x2a" + struct.pack(">I", 8) + ifd + entries
    return b"\xff\xe2" + struct.pack(">H", len(payload) + 2) + payload
# The APP2 segment goes right after SOI (and the JFIF APP0) of the first.
app0_end = 2 + 2 + struct.unpack(">H", first[4:6])[0] if first[2:4] == b"\xff\xe0" else 2
probe = segment(0)
base = app0_end + 4 + 4  # marker, length, "MPF\0"
first_size = len(first) + len(probe)
whole_first = first[:app0_end] + segment(first_size - base) + first[app0_end:]
open(sys.argv[3], "wb").write(whole_first + second)
PY

# PNG: a still one (ImageMagick), an animated one (ffmpeg's APNG muxer).
"$im" "$work/rose.ppm" "$out/image-rose.png"
ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=96x64:rate=4:duration=2" -plays 0 -f apng "$out/image-animated.png"

# GIF: a still one and an animation of three frames (ImageMagick).
"$im" rose: "$out/image-rose.gif"
"$im" -delay 20 rose: \( rose: -rotate 90 \) \( rose: -flip \) -loop 0 "$out/image-animated.gif"

# BMP: the version 3 header (40 bytes) and ImageMagick's default (version 5,
# 124 bytes), 8 bits with a palette run-length coded.
"$im" rose: -resize 75% BMP3:"$out/image-v3.bmp"
"$im" rose: -resize 60% -alpha on BMP:"$out/image-v5.bmp"
"$im" rose: -colors 64 -compress RLE BMP3:"$out/image-rle8.bmp"
# PCX: 256 colours in one plane (the palette after the rows), and three planes.
"$im" rose: -colors 32 -type Palette "$out/image-palette.pcx"
"$im" rose: -type TrueColor "$out/image-truecolor.pcx"

# TIFF: strips in little endian, LZW (ImageMagick); tiles in big endian
# (tiffcp); two pages.
"$im" "$work/rose.ppm" -compress lzw "$out/image-strips.tif"
"$im" rose: -compress none "$work/plain.tif"
tiffcp -B -t -w 32 -l 32 "$work/plain.tif" "$out/image-tiles-big-endian.tif"
"$im" rose: \( rose: -negate \) -compress zip "$out/image-two-pages.tif"
# BigTIFF (64-bit offsets): strips in little endian, two pages (ImageMagick's
# TIFF64 writer); tiles in big endian (tiffcp -8).
"$im" rose: -compress lzw TIFF64:"$out/image-bigtiff-strips.tif"
"$im" rose: \( rose: -negate \) -compress zip TIFF64:"$out/image-bigtiff-two-pages.tif"
tiffcp -8 -B -t -w 32 -l 32 "$work/plain.tif" "$out/image-bigtiff-tiles-big-endian.tif"

# Icons: three sizes as bitmaps (ImageMagick); one with a 256-pixel PNG
# image and a cursor with its hot spot (icotool).
"$im" rose: -resize 48x48! -define icon:auto-resize=48,32,16 "$out/image-sizes.ico"
"$im" -size 256x256 gradient:red-blue "$work/big.png"
"$im" rose: -resize 32x32! "$work/small.png"
icotool -c -o "$out/image-with-png.ico" "$work/small.png" --raw="$work/big.png"
icotool -c --cursor --hotspot-x=3 --hotspot-y=5 -o "$out/image-arrow.cur" "$work/small.png"

for f in "$out"/image-*; do echo "$(basename "$f") $(stat -c %s "$f")"; done
