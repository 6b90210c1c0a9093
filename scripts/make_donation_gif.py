#!/usr/bin/env python3
"""Draws the donation button of the info window from its source drawing and
writes it as a GIF89a picture: one frame, a global palette of 64 colours, no
transparency, no interlacing. The output is byte-for-byte reproducible:

    scripts/make_donation_gif.py [DRAWING [OUTPUT]]

DRAWING defaults to resources/donation_drawing.txt, OUTPUT to
resources/donation.gif; the drawing's first lines describe its commands.
"""
import struct
import sys
from pathlib import Path

PALETTE_BITS = 6            # 2 ** 6 = 64 palette entries
PALETTE_SIZE = 1 << PALETTE_BITS

# Capitals, 5 pixels wide and 7 high; '#' is ink.
FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
}
GLYPH_WIDTH = 5


class DrawingError(Exception):
    pass


def parse_colour(text):
    if len(text) != 7 or text[0] != "#":
        raise DrawingError(f"not a colour: {text}")
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[None] * width for _ in range(height)]

    def put(self, x, y, colour):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise DrawingError(f"pixel {x},{y} lies outside the picture")
        self.pixels[y][x] = colour

    def fill(self, x, y, w, h, colour):
        for row in range(y, y + h):
            for col in range(x, x + w):
                self.put(col, row, colour)

    def gradient(self, x, y, w, h, top, bottom, steps):
        for row in range(h):
            band = min(steps - 1, row * steps // h)
            t = band / (steps - 1) if steps > 1 else 0
            colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
            self.fill(x, y + row, w, 1, colour)

    def text(self, x, y, colour, bold, word):
        for letter in word:
            glyph = FONT.get(letter)
            if glyph is None:
                raise DrawingError(f"the font has no letter {letter!r}")
            for row, line in enumerate(glyph):
                for col, cell in enumerate(line):
                    if cell == "#":
                        self.put(x + col, y + row, colour)
                        if bold:
                            self.put(x + col + 1, y + row, colour)
            x += GLYPH_WIDTH + (1 if bold else 0) + 1


def draw(source):
    canvas = None
    colours, keys = {}, {}
    lines = iter(source.splitlines())

    def colour(name):
        if name not in colours:
            raise DrawingError(f"unknown colour {name}")
        return colours[name]

    for line in lines:
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        command, args = words[0], words[1:]
        if command == "size":
            canvas = Canvas(int(args[0]), int(args[1]))
            continue
        if command == "colour":
            colours[args[0]] = parse_colour(args[1])
            continue
        if command == "key":
            keys[args[0]] = colour(args[1])
            continue
        if canvas is None:
            raise DrawingError("the drawing must begin with its size")
        if command == "fill":
            canvas.fill(*map(int, args[:4]), colour(args[4]))
        elif command == "gradient":
            canvas.gradient(*map(int, args[:4]), colour(args[4]), colour(args[5]), int(args[6]))
        elif command == "hline":
            canvas.fill(int(args[0]), int(args[1]), int(args[2]), 1, colour(args[3]))
        elif command == "vline":
            canvas.fill(int(args[0]), int(args[1]), 1, int(args[2]), colour(args[3]))
        elif command == "point":
            canvas.put(int(args[0]), int(args[1]), colour(args[2]))
        elif command == "bitmap":
            x, y = int(args[0]), int(args[1])
            for row, pattern in enumerate(lines):
                pattern = pattern.strip()
                if pattern == "end":
                    break
                for col, cell in enumerate(pattern):
                    if cell != ".":
                        if cell not in keys:
                            raise DrawingError(f"bitmap character {cell!r} has no key")
                        canvas.put(x + col, y + row, keys[cell])
            else:
                raise DrawingError("bitmap without end")
        elif command == "text":
            bold = args[3:-1] == ["bold"]
            canvas.text(int(args[0]), int(args[1]), colour(args[2]), bold, args[-1])
        else:
            raise DrawingError(f"unknown command {command}")
    if canvas is None:
        raise DrawingError("empty drawing")
    for y, row in enumerate(canvas.pixels):
        for x, pixel in enumerate(row):
            if pixel is None:
                raise DrawingError(f"pixel {x},{y} is never painted")
    return canvas


def build_palette(canvas):
    """The colours of the picture in sorted order, padded to 64 distinct
    entries with a grey ramp of colours that the picture does not use."""
    used = sorted({pixel for row in canvas.pixels for pixel in row})
    if len(used) > PALETTE_SIZE:
        raise DrawingError(f"the picture has {len(used)} colours, more than {PALETTE_SIZE}")
    palette = list(used)
    level = 0
    while len(palette) < PALETTE_SIZE:
        grey = (level, level, level)
        if grey not in palette:
            palette.append(grey)
        level += 1
    return palette


def lzw_encode(indices, min_code_size):
    """The GIF flavour of LZW: variable code width from min_code_size + 1 up to
    12 bits, codes packed least significant bit first."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out = bytearray()
    bit_buffer = bit_count = 0

    def emit(code, width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    def reset():
        return {(None, i): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, width = reset()
    emit(clear, width)
    current = None
    for index in indices:
        key = (current, index)
        if current is None:
            current = index
            continue
        if key in table:
            current = table[key]
            continue
        emit(current, width)
        table[key] = next_code
        next_code += 1
        if next_code - 1 == (1 << width) and width < 12:
            width += 1
        if next_code == 4096:
            emit(clear, width)
            table, next_code, width = reset()
        current = index
    if current is not None:
        emit(current, width)
    emit(end, width)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def encode_gif(canvas, palette):
    lookup = {colour: i for i, colour in enumerate(palette)}
    indices = [lookup[pixel] for row in canvas.pixels for pixel in row]
    gif = bytearray(b"GIF89a")
    # logical screen: global colour table present, 8 bits per primary,
    # unsorted, 2 ** (5 + 1) entries; background index 0; square pixels
    gif += struct.pack("<HHBBB", canvas.width, canvas.height, 0x80 | (7 << 4) | (PALETTE_BITS - 1), 0, 0)
    for colour in palette:
        gif += bytes(colour)
    # one image over the whole screen, no local colour table, not interlaced
    gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, canvas.width, canvas.height, 0)
    gif.append(PALETTE_BITS)
    data = lzw_encode(indices, PALETTE_BITS)
    for start in range(0, len(data), 255):
        block = data[start:start + 255]
        gif.append(len(block))
        gif += block
    gif += b"\x00\x3B"
    return bytes(gif)


def main(argv):
    root = Path(__file__).resolve().parent.parent
    drawing = Path(argv[1]) if len(argv) > 1 else root / "resources" / "donation_drawing.txt"
    output = Path(argv[2]) if len(argv) > 2 else root / "resources" / "donation.gif"
    try:
        canvas = draw(drawing.read_text(encoding="utf-8"))
        gif = encode_gif(canvas, build_palette(canvas))
    except (DrawingError, ValueError, IndexError) as error:
        print(f"{drawing}: {error}", file=sys.stderr)
        return 1
    output.write_bytes(gif)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
