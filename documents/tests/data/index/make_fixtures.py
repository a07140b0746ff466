#!/usr/bin/env python3
"""Writes the page index fixtures of versions 3, 4 and 5 ("!Index" files of older releases), each with two
records that show what the version changed: the name's width (40 or 256 units, big-endian), the document
path (260 bytes without a length, or a length before it), the reserved bytes, the deletion time and the
flags that reading clears. Run it in this folder; the files are committed."""
import struct

MARKER = 0x0FFFFFFE
RECORDS = [
    # number, name, resolution, state, flags, id, reserved1, reserved2, deletedTime, path, position
    (3, "Sonata", 300, 2, 0xFFFFFFFF, 0x01020304, b"R1abcdef", b"R2ghijkl", 0x0000000065A1B2C3,
     "/scores/Sonata.opt", 4),
    (40, "Caf\u00e9 page 2", 200, 0, 0x00008000, -5, b"\0" * 8, b"\0" * 8, 0x0102030405060708, "", -3),
]


def record(version, r):
    number, name, resolution, state, flags, ident, res1, res2, deleted, path, position = r
    units = 40 if version <= 3 else 256
    out = struct.pack("<i", number)
    out += name.encode("utf-16-be").ljust(2 * units, b"\0")
    out += struct.pack("<iBIi", resolution, state, flags, ident)
    out += res1 + res2 + struct.pack("<q", deleted)
    path_bytes = path.encode("utf-16-le")
    if version >= 5:
        stored = path_bytes.ljust(520, b"\0")
        out += struct.pack("<i", len(stored)) + stored
    else:
        out += path_bytes.ljust(260, b"\0")
    out += struct.pack("<h", position)
    return out


for version in (3, 4, 5):
    data = struct.pack("<IBii", MARKER, version, len(RECORDS), 0x11223344)
    for r in RECORDS:
        data += record(version, r)
    with open("index_v%d.bin" % version, "wb") as f:
        f.write(data)
