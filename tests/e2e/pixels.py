#!/usr/bin/env python3
"""Pixel measurements on binary PPM (P6) screenshots for the end-to-end test.

  pixels.py yellow SHOT X Y W H [EX EY EW EH]
      pure-yellow (255,255,0) pixels inside the box, leaving out the second
      box: prints "count left top right bottom" (bounds -1 when none).
  pixels.py differ SHOT_A SHOT_B X Y W H
      prints how many pixels inside the box differ between the two shots.
"""

import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def clipped(box, width, height):
    x, y, w, h = box
    return max(x, 0), max(y, 0), min(x + w, width), min(y + h, height)


def yellow(shot, box, exclude):
    width, height, pixels = read_ppm(shot)
    x0, y0, x1, y1 = clipped(box, width, height)
    ex0, ey0, ex1, ey1 = exclude
    count, left, top, right, bottom = 0, -1, -1, -1, -1
    for y in range(y0, y1):
        row = pixels[(y * width + x0) * 3:(y * width + x1) * 3]
        start = 0
        while (found := row.find(b"\xff\xff\x00", start)) != -1:
            start = found + 1
            if found % 3:
                continue
            x = x0 + found // 3
            if ex0 <= x < ex1 and ey0 <= y < ey1:
                continue
            count += 1
            left = x if left < 0 else min(left, x)
            right = max(right, x)
            top = y if top < 0 else top
            bottom = y
    print(count, left, top, right, bottom)


def differ(shot_a, shot_b, box):
    width, height, a = read_ppm(shot_a)
    width_b, height_b, b = read_ppm(shot_b)
    if (width, height) != (width_b, height_b):
        sys.exit("screenshots differ in size")
    x0, y0, x1, y1 = clipped(box, width, height)
    changed = 0
    for y in range(y0, y1):
        lo, hi = (y * width + x0) * 3, (y * width + x1) * 3
        if a[lo:hi] == b[lo:hi]:
            continue
        changed += sum(a[i:i + 3] != b[i:i + 3] for i in range(lo, hi, 3))
    print(changed)


def main(argv):
    numbers = lambda values: [int(v) for v in values]
    if argv[1:2] == ["yellow"] and len(argv) in (7, 11):
        box = numbers(argv[3:7])
        exclude = (0, 0, 0, 0)
        if len(argv) == 11:
            ex, ey, ew, eh = numbers(argv[7:11])
            exclude = (ex, ey, ex + ew, ey + eh)
        yellow(argv[2], box, exclude)
    elif argv[1:2] == ["differ"] and len(argv) == 8:
        differ(argv[2], argv[3], numbers(argv[4:8]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
