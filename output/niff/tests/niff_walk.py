#!/usr/bin/env python3
"""An outside reading of a NIFF file, written from the format alone: walks the RIFX form and checks that
sizes, pad bytes and lists are consistent, that every chunk's fixed part is as long as the file's 'clt '
chunk says and its tags fill the rest exactly, and that every string offset points at the start of a
string in 'stbl'. For each file prints "== FILE", then "ok" and the count of every chunk id (id=count, one
per line), or the problems found; exits 0 only when no file has any.

usage: niff_walk.py FILE.nif..."""
import struct
import sys

# Where the string offsets stand in the fixed parts of the chunks that have them (NIFF 6b).
STROFFSETS = {
    b"altg": [1], b"chrd": [0], b"figb": [0], b"fntd": [0], b"gtgr": [2], b"harp": [0], b"lyrc": [0],
    b"octv": [3], b"part": [2, 6], b"rhrs": [0], b"text": [0], b"tmpo": [0],
}
LISTS = (b"RIFF", b"RIFX", b"LIST")


class Walk:
    def __init__(self, data):
        self.data = data
        self.problems = []
        self.counts = {}
        self.clt = None
        self.strings = None
        self.offsets = []  # (chunk id, offset)

    def fail(self, where, text):
        self.problems.append("%d: %s" % (where, text))

    def walk_list(self, start, end, depth):
        at = start
        while at < end:
            if end - at < 8:
                self.fail(at, "%d stray bytes at the end of a list" % (end - at))
                return
            cid = self.data[at:at + 4]
            (size,) = struct.unpack(">I", self.data[at + 4:at + 8])
            body = at + 8
            stop = body + size
            pad = size & 1
            if stop + pad > end:
                self.fail(at, "chunk %r of size %d runs past its list" % (cid, size))
                return
            if pad and self.data[stop] != 0:
                self.fail(stop, "pad byte of %r is not 0" % cid)
            if cid in LISTS:
                if size < 4:
                    self.fail(at, "list of size %d" % size)
                    return
                kind = self.data[body:body + 4]
                self.counts[b"LIST:" + kind] = self.counts.get(b"LIST:" + kind, 0) + 1
                self.walk_list(body + 4, stop, depth + 1)
            else:
                self.counts[cid] = self.counts.get(cid, 0) + 1
                self.chunk(cid, body, stop)
            at = stop + pad

    def chunk(self, cid, body, stop):
        if cid == b"clt ":
            if (stop - body) % 8:
                self.fail(body, "clt size %d is not a multiple of 8" % (stop - body))
            self.clt = {}
            for at in range(body, stop - 7, 8):
                (length,) = struct.unpack(">i", self.data[at + 4:at + 8])
                self.clt[self.data[at:at + 4]] = length
            return
        if cid == b"stbl":
            self.strings = (body, stop)
            return
        if self.clt is None:
            self.fail(body, "chunk %r before the chunk length table" % cid)
            return
        if cid not in self.clt:
            self.fail(body, "chunk %r is not in the chunk length table" % cid)
            return
        fixed = self.clt[cid]
        size = stop - body
        if fixed < 0:
            fixed = size
        if size < fixed:
            self.fail(body, "chunk %r of %d bytes is shorter than its fixed part %d" % (cid, size, fixed))
            return
        for place in STROFFSETS.get(cid, []):
            (offset,) = struct.unpack(">i", self.data[body + place:body + place + 4])
            self.offsets.append((cid, offset))
        at = body + fixed
        while at < stop:
            if stop - at < 2:
                self.fail(at, "a stray byte after the tags of %r" % cid)
                return
            tsize = self.data[at + 1]
            at += 2 + tsize + (tsize & 1)
            if at > stop:
                self.fail(at, "a tag of %r runs past its chunk" % cid)
                return

    def check_offsets(self):
        if self.strings is None:
            if self.offsets:
                self.fail(0, "string offsets but no string table")
            return
        start, stop = self.strings
        table = self.data[start:stop]
        if table and table[-1] != 0:
            self.fail(stop, "the last string is not ended by a 0 byte")
        starts = {0}
        for i, byte in enumerate(table):
            if byte == 0:
                starts.add(i + 1)
        starts.discard(len(table))
        for cid, offset in self.offsets:
            if offset not in starts:
                self.fail(start, "%r points at %d, which is no string's start" % (cid, offset))


def check(path):
    data = open(path, "rb").read()
    walk = Walk(data)
    print("== %s" % path)
    if len(data) < 12 or data[:4] != b"RIFX" or data[8:12] != b"NIFF":
        print("not a RIFX form of type NIFF")
        return False
    (size,) = struct.unpack(">I", data[4:8])
    if 8 + size + (size & 1) != len(data):
        walk.fail(4, "form size %d does not match the file's %d bytes" % (size, len(data)))
    else:
        walk.walk_list(12, 8 + size, 1)
    walk.check_offsets()
    if walk.problems:
        print("\n".join(walk.problems))
        return False
    print("ok")
    for cid in sorted(walk.counts):
        print("%s=%d" % (cid.decode("latin-1"), walk.counts[cid]))
    return True


def main():
    results = [check(path) for path in sys.argv[1:]]
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
