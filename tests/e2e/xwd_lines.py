"""Reads an X window dump (xwd) and says which character rows of a terminal
drawn at the top left hold an unbroken horizontal line.

    python3 xwd_lines.py DUMP COLUMNS ROWS FIRST_COLUMN LAST_COLUMN

takes the dump as a terminal window of COLUMNS x ROWS cells and prints, for
each character row, 1 when some pixel row inside it is
lit (not black) across every pixel from FIRST_COLUMN to LAST_COLUMN
(1-based, whole cells), else 0: "0 0 1 0 ...".
"""
import struct
import sys


def read_dump(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit("xwd_lines: %d bits per pixel not handled" % bits_per_pixel)
    start = header_size + ncolors * 12
    step = bits_per_pixel // 8

    def lit(x, y):
        at = start + y * bytes_per_line + x * step
        return any(data[at:at + 3] if byte_order == 0 else data[at + step - 3:at + step])

    return width, height, lit


def main():
    path, columns, rows, first, last = sys.argv[1], *map(int, sys.argv[2:])
    width, height, lit = read_dump(path)
    cw, ch = width // columns, height // rows
    x0, x1 = (first - 1) * cw, min(last * cw, width)
    out = []
    for row in range(rows):
        found = 0
        for y in range(row * ch, min((row + 1) * ch, height)):
            if all(lit(x, y) for x in range(x0, x1)):
                found = 1
                break
        out.append(str(found))
    print(" ".join(out))


main()
