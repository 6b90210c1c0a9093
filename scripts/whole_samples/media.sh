#!/usr/bin/env bash
# Makes the media family's samples of the validators of whole files
# (tests/engine/whole/samples/media-*), each with a real tool from Debian's
# packages: sox, lame, flac, vorbis-tools (oggenc), opus-tools (opusenc),
# ffmpeg, libheif-examples (heif-enc); RAR archives from a generator of our
# own (scripts/whole_samples/media_rar.py). The samples are committed; this
# script is not part of the test command. Each sample's size is its end as
# the tool wrote it: the list samples/media.tsv was written by hand from
# these commands.
#
#   scripts/whole_samples/media.sh [FOLDER]
#   scripts/whole_samples/media.sh --bench FOLDER   (files of some MiB for
#                                                   bench/whole_media_bench.cpp)
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
quiet=(-hide_banner -loglevel error -y)

if [ "${1:-}" = --bench ]; then
  out=${2:?a folder}
  mkdir -p "$out"
  # Half a minute of a tone in noise, stereo, CD quality: it compresses as
  # music does, not as a pure tone.
  sox -n -r 44100 -c 2 -b 16 "$work/music.wav" synth 30 sine 220-880 synth 30 whitenoise mix gain -10
  cp "$work/music.wav" "$out/bench.wav"
  flac --silent -f -5 -o "$out/bench.flac" "$work/music.wav"
  lame --quiet -b 192 "$work/music.wav" "$out/bench.mp3"
  oggenc --quiet -q 6 -o "$out/bench.ogg" "$work/music.wav"
  movie=(-f lavfi -t 30 -i testsrc=size=640x360:rate=25 -i "$work/music.wav")
  ffmpeg "${quiet[@]}" "${movie[@]}" -shortest -c:v libx264 -preset ultrafast -b:v 1500k -c:a aac -b:a 128k "$out/bench.mp4"
  ffmpeg "${quiet[@]}" "${movie[@]}" -shortest -c:v libx264 -preset ultrafast -b:v 1500k -c:a flac "$out/bench.mkv"
  ls -l "$out"
  exit 0
fi

out=${1:-tests/engine/whole/samples}
# Reproducible output: no encoder version or time stamps where a tool offers it.
bitexact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact)

# A second and a half of sound to encode: a sweep, mono, 16 bits, without
# dither (the same bytes every time).
sox -D -n -r 22050 -c 1 -b 16 "$work/tone.wav" synth 1.5 sine 300-900 gain -6

# RIFF: WAVE with a LIST chunk and an odd data chunk (8-bit samples, an odd
# count: the pad byte), AVI, WebP.
ffmpeg "${quiet[@]}" -f lavfi -i sine=frequency=440:sample_rate=8000 -af atrim=end_sample=6001 -c:a pcm_u8 -metadata title="Rekuper" -metadata artist="Sample" "$out/media-odd.wav"
ffmpeg "${quiet[@]}" -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -c:v mjpeg -q:v 8 "${bitexact[@]}" "$out/media-clip.avi"
ffmpeg "${quiet[@]}" -f lavfi -i testsrc=size=160x120 -frames:v 1 -c:v libwebp -quality 60 "${bitexact[@]}" "$out/media-picture.webp"

# ISO base media: MP4 with the movie box first and last, fragmented MP4,
# QuickTime, M4A, 3GP, HEIF and AVIF stills.
video=(-f lavfi -i testsrc=size=64x48:rate=10 -t 1)
audio=(-f lavfi -i sine=frequency=440:sample_rate=8000 -t 1)
ffmpeg "${quiet[@]}" "${video[@]}" "${audio[@]}" -c:v libx264 -preset veryfast -crf 35 -c:a aac -b:a 16k \
  -movflags +faststart "${bitexact[@]}" "$out/media-faststart.mp4"
ffmpeg "${quiet[@]}" "${video[@]}" -c:v mpeg4 -q:v 10 "${bitexact[@]}" "$out/media-moov-last.mp4"
ffmpeg "${quiet[@]}" "${video[@]}" -c:v libx264 -preset veryfast -crf 35 -movflags frag_keyframe+empty_moov \
  -frag_duration 300000 "${bitexact[@]}" "$out/media-fragments.mp4"
ffmpeg "${quiet[@]}" "${video[@]}" -c:v mjpeg -q:v 10 "${bitexact[@]}" "$out/media-clip.mov"
ffmpeg "${quiet[@]}" "${audio[@]}" -c:a aac -b:a 16k "${bitexact[@]}" "$out/media-sound.m4a"
ffmpeg "${quiet[@]}" -f lavfi -i testsrc=size=176x144:rate=10 -t 0.5 "${audio[@]}" -c:v h263 -q:v 20 -c:a aac -b:a 12k \
  -ac 1 "${bitexact[@]}" "$out/media-clip.3gp"
ffmpeg "${quiet[@]}" -f lavfi -i testsrc=size=64x64 -frames:v 1 "$work/still.png"
heif-enc -q 30 -o "$out/media-still.heic" "$work/still.png" >/dev/null
heif-enc -A -q 30 -o "$out/media-still.avif" "$work/still.png" >/dev/null
# An image sequence: ffmpeg's AVIF muxer writes a meta box and then a movie box.
ffmpeg "${quiet[@]}" -f lavfi -i "testsrc=size=64x48:rate=5:duration=1" -c:v libaom-av1 -cpu-used 8 \
  "${bitexact[@]}" "$out/media-sequence.avif"

# Matroska and WebM: sizes written back by a seekable output, and unknown
# sizes as a live (piped) output leaves them.
ffmpeg "${quiet[@]}" "${video[@]}" "${audio[@]}" -c:v mpeg4 -q:v 10 -c:a flac "${bitexact[@]}" "$out/media-clip.mkv"
ffmpeg "${quiet[@]}" "${video[@]}" "${audio[@]}" -c:v libvpx -b:v 50k -c:a libopus -b:a 12k "${bitexact[@]}" \
  "$out/media-clip.webm"
ffmpeg "${quiet[@]}" "${video[@]}" -c:v mpeg4 -q:v 10 "${bitexact[@]}" -f matroska - | cat > "$out/media-live.mkv"

# MP3: constant bitrate with ID3v2 and ID3v1 tags, variable bitrate with a
# Xing frame, MPEG-2 layer III, MPEG-1 layer II.
lame --quiet -b 32 --tt "Rekuper" --ta "Sample" --add-id3v2 "$work/tone.wav" "$out/media-tagged.mp3"
lame --quiet -V 7 --noreplaygain "$work/tone.wav" "$out/media-vbr.mp3"
lame --quiet -b 16 --resample 16 "$work/tone.wav" "$out/media-mpeg2.mp3"
ffmpeg "${quiet[@]}" -i "$work/tone.wav" -c:a mp2 -b:a 32k -ar 32000 "${bitexact[@]}" -f mp2 "$out/media-layer2.mp3"

# FLAC: with the sample count, and from a pipe without it.
flac --silent -f -8 --blocksize=1152 -o "$out/media-tone.flac" "$work/tone.wav"
sox -D "$work/tone.wav" -t raw - | flac --silent --force-raw-format --endian=little --sign=signed --channels=1 \
  --bps=16 --sample-rate=22050 -c - | cat > "$out/media-piped.flac"

# Sun audio: half a second of mu-law with the comment of its header (sox).
sox -D -n -r 8000 -c 1 -e mu-law --comment "Rekuper" "$out/media-tone.au" synth 0.5 sine 440
# AIFF: a quarter of a second, 8 bits, mono, with a comment (sox).
sox -D -n -r 8000 -c 1 -b 8 --comment "Rekuper" "$out/media-tone.aiff" synth 0.25 sine 440

# Ogg: Vorbis, Opus, Theora with Vorbis (two streams), Speex.
oggenc --quiet -q 0 -s 1 -o "$out/media-tone.ogg" "$work/tone.wav"
opusenc --quiet --bitrate 12 --serial 1 "$work/tone.wav" "$out/media-tone.opus"
ffmpeg "${quiet[@]}" "${video[@]}" "${audio[@]}" -c:v libtheora -q:v 3 -c:a libvorbis -q:a 0 "${bitexact[@]}" \
  -serial_offset 7 "$out/media-clip.ogv"
ffmpeg "${quiet[@]}" -i "$work/tone.wav" -c:a libspeex -ar 8000 "${bitexact[@]}" "$out/media-speech.spx"

# PE: a program with its COFF symbols, a stripped library (mingw-w64), the
# program signed (osslsigncode, with a certificate made for it by openssl).
cat > "$work/hello.c" <<'CODE'
#include <stdio.h>
int main(void) { puts("Rekuper"); return 0; }
CODE
cat > "$work/library.c" <<'CODE'
__declspec(dllexport) int rekuper_answer(void) { return 42; }
CODE
i686-w64-mingw32-gcc -O1 -o "$out/media-symbols.exe" "$work/hello.c"
i686-w64-mingw32-gcc -O1 -s -shared -o "$out/media-library.dll" "$work/library.c"
i686-w64-mingw32-gcc -O1 -s -o "$work/hello.exe" "$work/hello.c"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Rekuper sample" -keyout "$work/key.pem" \
  -out "$work/cert.pem" 2>/dev/null
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$work/hello.exe" -out "$out/media-signed.exe" >/dev/null

# SQLite: a database written by python3's sqlite3.
rm -f "$out/media-table.db"
python3 - "$out/media-table.db" <<'CODE'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("create table samples (id integer primary key, name text)")
db.executemany("insert into samples (name) values (?)", [("sample %d" % i,) for i in range(300)])
db.commit()
db.close()
CODE

# Fonts: subsets of fonts from fonts-dejavu-core and fonts-urw-base35
# (fonttools' pyftsubset), as TrueType, OpenType (CFF), WOFF and WOFF2.
subset=(--text="Rekuper Beispiel" --layout-features='*')
pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "${subset[@]}" --output-file="$out/media-subset.ttf"
pyftsubset /usr/share/fonts/opentype/urw-base35/C059-Bold.otf "${subset[@]}" --output-file="$out/media-subset.otf"
pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "${subset[@]}" --flavor=woff --output-file="$out/media-subset.woff"
pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "${subset[@]}" --flavor=woff2 --output-file="$out/media-subset.woff2"

# RAR 4 and 5: no free tool writes them; a generator from the published
# structure does (synthetic samples).
python3 scripts/whole_samples/media_rar.py "$out"

ls -l "$out"/media-*
