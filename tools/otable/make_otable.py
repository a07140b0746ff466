#!/usr/bin/env python3
"""Writes the outline step table "otable" (2,048 bytes) of the ink object tracer.

The tracer walks one pixel outside an ink object, keeping the ink on its right hand. An entry is
indexed by direction class x 256 + neighbourhood code and holds the step to take next:

  direction classes (the previous step):  0 W, 1 NW, 2 N, 3 NE, 4 E, 5 SE, 6 S, 7 SW
  neighbourhood bits (1 = ink):           0 E, 1 SE, 2 S, 3 SW, 4 W, 5 NW, 6 N, 7 NE
  step code bits:                         1 right, 2 down, 4 left, 8 up (a diagonal sets two)

The rule is a Moore-neighbourhood contour follower: starting from the right of the previous direction
and turning left, the first neighbour that is white is taken. A diagonal step between two ink pixels
(both flanking neighbours ink) is never taken, since those pixels touch and the walk would cut the object
in two. With no white neighbour the entry is 0 and the walk stands still until its step limit drops it.

Usage: make_otable.py [OUTPUT]   (default: resources/otable beside this tool's repository)
"""
import os
import sys

# Offsets (dx, dy) of the direction classes, y growing downwards.
CLASS_OFFSETS = [(-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1)]
# Offsets of the neighbourhood code bits.
BIT_OFFSETS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
# The turns tried, in classes relative to the previous direction: right first, then to the left.
TURNS = [2, 1, 0, -1, -2, -3, 4, 3]


def step_code(dx, dy):
    code = 0
    if dx > 0:
        code |= 1
    if dy > 0:
        code |= 2
    if dx < 0:
        code |= 4
    if dy < 0:
        code |= 8
    return code


def entry(direction, neighbours):
    def ink(dx, dy):
        return (neighbours >> BIT_OFFSETS.index((dx, dy))) & 1

    for turn in TURNS:
        dx, dy = CLASS_OFFSETS[(direction + turn) % 8]
        if ink(dx, dy):
            continue
        if dx != 0 and dy != 0 and ink(dx, 0) and ink(0, dy):
            continue
        return step_code(dx, dy)
    return 0


def table():
    return bytes(entry(d, n) for d in range(8) for n in range(256))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.join(here, '..', '..', 'resources', 'otable')
    data = table()
    assert len(data) == 2048
    with open(out, 'wb') as f:
        f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
