#!/usr/bin/env bash
# Makes the samples that the tests of joined files cut into a head and pieces
# (tests/engine/whole/samples/join-*): larger than the validators' samples, so
# that a 4 KiB cluster cut leaves pieces long enough for a proof. Needs
# ImageMagick, libjpeg-turbo-progs (cjpeg), ffmpeg, sox and lame. The samples
# are committed: this script is run only to make them anew.
#
#   scripts/whole_samples/join.sh
#   scripts/whole_samples/join.sh --bench FOLDER   (files of some MiB under the
#                                                 same names, for
#                                                 bench/join_proofs_bench.cpp)
set -euo pipefail
cd "$(dirname "$0")/../.."
out=tests/engine/whole/samples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
im=/usr/bin/convert  # ImageMagick's own, whatever else is on the PATH
quiet=(-hide_banner -loglevel error -y)
bitexact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact)

if [ "${1:-}" = --bench ]; then
  out=${2:?a folder}
  mkdir -p "$out"
  # A 12-megapixel picture as a camera writes it (4:2:0), with restart
  # markers every row and without; half a minute of video; a minute of sound.
  "$im" -size 4000x3000 -seed 3 plasma:fractal -attenuate 0.4 +noise Gaussian "$work/photo.ppm"
  cjpeg -quality 90 -sample 2x2,1x1,1x1 -restart 1 "$work/photo.ppm" > "$out/join-restart.jpg"
  cjpeg -quality 90 -sample 2x2,1x1,1x1 "$work/photo.ppm" > "$out/join-plain.jpg"
  cjpeg -quality 90 -sample 2x2,1x1,1x1 -progressive "$work/photo.ppm" > "$out/join-progressive.jpg"
  long=(-f lavfi -i testsrc=size=640x360:rate=25 -t 30 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 30)
  ffmpeg "${quiet[@]}" "${long[@]}" -c:v libx264 -preset veryfast -b:v 1500k -c:a aac -b:a 128k "$out/join-moov-last.mp4"
  ffmpeg "${quiet[@]}" "${long[@]}" -c:v libx264 -preset veryfast -b:v 1500k -c:a aac -b:a 128k -movflags +faststart \
    "$out/join-faststart.mp4"
  sox -n -r 44100 -c 2 -b 16 "$work/music.wav" synth 60 sine 220-880 synth 60 whitenoise mix gain -10
  lame --quiet -V 2 "$work/music.wav" "$out/join-vbr.mp3"
  ls -l "$out"
  exit 0
fi

# JPEG: 1024 x 768 blocks of 8 x 8 pixels each an MCU (no subsampling),
# with restart markers every row of MCUs and without any; a second picture
# of the same size and tables whose pieces are decoys.
"$im" -size 1024x768 -seed 1 plasma:fractal -blur 0x2 "$work/first.ppm"
"$im" -size 1024x768 -seed 2 plasma:fractal -blur 0x2 "$work/second.ppm"
cjpeg -quality 30 -sample 1x1 -restart 1 "$work/first.ppm" > "$out/join-restart.jpg"
cjpeg -quality 30 -sample 1x1 "$work/first.ppm" > "$out/join-plain.jpg"
cjpeg -quality 30 -sample 1x1 "$work/second.ppm" > "$out/join-other.jpg"
cjpeg -quality 30 -sample 1x1 -restart 1 "$work/second.ppm" > "$out/join-other-restart.jpg"
cjpeg -quality 30 -sample 1x1 -progressive "$work/first.ppm" > "$out/join-progressive.jpg"
cjpeg -quality 30 -sample 1x1 -progressive "$work/second.ppm" > "$out/join-other-progressive.jpg"

# ISO base media: H.264 video with AAC sound, the movie box last (as a
# camera writes it) and first; another clip as the decoy.
movie=(-f lavfi -i testsrc=size=320x240:rate=10 -t 3 -f lavfi -i sine=frequency=440:sample_rate=8000 -t 3)
ffmpeg "${quiet[@]}" "${movie[@]}" -c:v libx264 -preset veryfast -crf 30 -c:a aac -b:a 16k "${bitexact[@]}" \
  "$out/join-moov-last.mp4"
ffmpeg "${quiet[@]}" "${movie[@]}" -c:v libx264 -preset veryfast -crf 30 -c:a aac -b:a 16k -movflags +faststart \
  "${bitexact[@]}" "$out/join-faststart.mp4"
ffmpeg "${quiet[@]}" -f lavfi -i mandelbrot=size=160x120:rate=10 -t 3 -c:v libx264 -preset veryfast -crf 30 \
  "${bitexact[@]}" "$out/join-other.mp4"
# AAC sound alone, the movie box first: no check frames its samples.
ffmpeg "${quiet[@]}" -f lavfi -i sine=frequency=440:sample_rate=8000 -t 8 -c:a aac -b:a 16k -movflags +faststart \
  -fflags +bitexact -flags:a +bitexact "$out/join-sound-faststart.m4a"
# H.265 video alone (hvc1), MP3 sound alone in MP4.
ffmpeg "${quiet[@]}" -f lavfi -i testsrc=size=320x240:rate=10 -t 3 -c:v libx265 -preset veryfast -crf 32 -tag:v hvc1 \
  -x265-params log-level=none "${bitexact[@]}" "$out/join-hevc.mp4"
ffmpeg "${quiet[@]}" -f lavfi -i sine=frequency=440:sample_rate=22050 -t 8 -c:a libmp3lame -b:a 32k "${bitexact[@]}" \
  "$out/join-mp3-sound.mp4"

# MP3: variable bitrate with a Xing frame, two of them (the second a decoy),
# constant bitrate without any such frame, variable bitrate between an ID3v2
# and an ID3v1 tag.
sox -D -n -r 22050 -c 1 -b 16 "$work/sweep.wav" synth 12 sine 200-2000 gain -6
sox -D -R -n -r 22050 -c 1 -b 16 "$work/noise.wav" synth 12 pinknoise gain -12
lame --quiet -V 6 --noreplaygain "$work/sweep.wav" "$out/join-vbr.mp3"
lame --quiet -V 6 --noreplaygain "$work/noise.wav" "$out/join-other.mp3"
lame --quiet -t -b 40 "$work/sweep.wav" "$out/join-no-xing.mp3"
lame --quiet -V 6 --noreplaygain --add-id3v2 --tt Rekuper --ta Sample "$work/sweep.wav" "$out/join-tagged-vbr.mp3"
ls -l "$out"/join-*
