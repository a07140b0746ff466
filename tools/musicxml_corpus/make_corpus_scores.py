#!/usr/bin/env python3
"""Score documents (.opt) that transcribe pieces of the MusicXML test suite into the score model, for the
export tests: each part becomes a stave, each note, rest, chord, tie, tuplet, lyric, chord name, clef, key,
time, repeat and ending the model can hold becomes its item. Notes the model cannot hold (values longer than
a breve or shorter than a 128th, keys of more than seven accidentals) are left out, and the test leaves them
out of its comparison by the same rule (they are listed in the .notes file beside each document).

    make_corpus_scores.py SUITE_DIR OUT_DIR      write the documents
    make_corpus_scores.py SUITE_DIR OUT_DIR --check   exit 1 unless OUT_DIR holds exactly what would be written
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

PIECES = ["01a", "03a", "13a", "21a", "23a", "33b", "45b", "61a", "71a", "72a", "73a"]

TYPES = {"128th": 0, "64th": 1, "32nd": 2, "16th": 3, "eighth": 4, "quarter": 5, "half": 6, "whole": 7, "breve": 8}
STEPS = "CDEFGAB"
# Accidental codes of a head byte by alteration.
ACCIDENTAL_CODES = {0: 1, 1: 2, -1: 3, 2: 4, -2: 5}
SHARP_ORDER = "FCGDAEB"
FLAT_ORDER = "BEADGCF"
# Chord kinds of the model by MusicXML kind (the first code whose harmony kind it is).
KIND_CODES = {"major": 0, "minor": 1, "augmented": 37, "diminished": 47, "dominant": 12, "major-seventh": 20,
              "minor-seventh": 18, "diminished-seventh": 48, "augmented-seventh": 38, "half-diminished": 19,
              "major-minor": 28, "major-sixth": 7, "minor-sixth": 10, "dominant-ninth": 23, "major-ninth": 25,
              "minor-ninth": 26, "dominant-11th": 31, "minor-11th": 32, "dominant-13th": 33, "major-13th": 35,
              "minor-13th": 34, "suspended-second": 5, "suspended-fourth": 6}
NOTE_INDEX = {("C", 0): 0, ("C", 1): 1, ("D", -1): 2, ("D", 0): 3, ("D", 1): 4, ("E", -1): 5, ("E", 0): 6,
              ("F", 0): 7, ("F", 1): 8, ("G", -1): 9, ("G", 0): 10, ("G", 1): 11, ("A", -1): 12, ("A", 0): 13,
              ("A", 1): 14, ("B", -1): 15, ("B", 0): 16}
CLEF_CODES = {("G", 2): 1, ("G", 1): 0, ("C", 1): 2, ("C", 2): 3, ("C", 3): 4, ("C", 4): 5, ("F", 3): 6, ("F", 4): 7}
BAR_CODES = {"light-light": 1, "light-heavy": 5, "heavy-light": 2, "heavy-heavy": 4}


def le16(v):
    return struct.pack("<H", v & 0xFFFF)


def le32(v):
    return struct.pack("<i", v)


def text16(s):
    return b"".join(le16(ord(c)) for c in s)


def text_item(sub_kind, body):
    return bytes([(sub_kind << 3) | 7]) + le16(len(body)) + body


def key_alter(step, fifths):
    if fifths > 0 and step in SHARP_ORDER[:fifths]:
        return 1
    if fifths < 0 and step in FLAT_ORDER[:-fifths]:
        return -1
    return 0


class Stave:
    def __init__(self, name):
        self.name = name
        self.items = []
        self.lines = 5
        self.clef = ("G", 2, 0, 1)  # sign, line, octave change, clef code
        self.fifths = 0
        self.state = {}
        self.skipped = []

    def position(self, step, octave):
        """The head's position code (12 = the bottom line) under the current clef."""
        sign, line, change, _ = self.clef
        n = 7 * (octave - change) + STEPS.index(step)
        if sign == "F":
            p = n - 6 + (2 * line - 8)
        elif sign == "C":
            p = n - 12 - 6 + 2 * line
        elif sign == "percussion" and self.lines == 1:
            p = n - 18 + 4
        else:
            o = 0 if line == 0 else 4 - 2 * line
            p = n - 18 - o
        return p


def note_value(note):
    t = note.findtext("type")
    if t is None:
        return None
    return TYPES.get(t.strip())


def transcribe(path):
    root = ET.parse(path).getroot()
    names = {sp.get("id"): (sp.findtext("part-name") or "").strip() for sp in root.iter("score-part")}
    staves = []
    for number, part in enumerate(root.findall("part"), 1):
        # "MusicXML Part" is an editor's placeholder for an unnamed part; such staves get a name of their own.
        name = names.get(part.get("id"), "")
        if name in ("", "MusicXML Part"):
            name = "Part %d" % number
        stave = Stave(name)
        measures = part.findall("measure")
        ending_bars = {}
        # Endings: from the measure holding the start to the one holding the stop or discontinue.
        open_ending = None
        for i, measure in enumerate(measures):
            for barline in measure.findall("barline"):
                ending = barline.find("ending")
                if ending is None:
                    continue
                if ending.get("type") == "start":
                    open_ending = (i, ending.get("number", "1"))
                elif open_ending is not None:
                    ending_bars[open_ending[0]] = (open_ending[1], i - open_ending[0] + 1)
                    open_ending = None
        for i, measure in enumerate(measures):
            left_repeat = False
            right_code = 0
            for barline in measure.findall("barline"):
                repeat = barline.find("repeat")
                style = (barline.findtext("bar-style") or "").strip()
                if barline.get("location") == "left":
                    left_repeat = repeat is not None and repeat.get("direction") == "forward"
                else:
                    right_code = BAR_CODES.get(style, 0)
                    if repeat is not None and repeat.get("direction") == "backward":
                        right_code = 3
            stave.state = {}
            if i in ending_bars:
                number, bars = ending_bars[i]
                stave.items.append(text_item(12, bytes([0, 0, bars]) + text16(number)))
            if left_repeat:
                stave.items.append(bytes([2 << 3]))
            pending_harmony = []
            last_chord = None
            tuplet_open = False
            for element in measure:
                if element.tag == "attributes":
                    for lines in element.iter("staff-lines"):
                        stave.lines = int(lines.text)
                    clef = element.find("clef")
                    if clef is not None:
                        sign = clef.findtext("sign").strip()
                        line = int(clef.findtext("line") or 0)
                        change = int(clef.findtext("clef-octave-change") or 0)
                        if sign == "percussion":
                            code, line = 10, 0
                        else:
                            code = CLEF_CODES.get((sign, line), 1)
                        variant = {0: 0, -1: 1, 1: 2, -2: 3, 2: 4}.get(change, 0)
                        stave.clef = (sign, line, change, code)
                        stave.items.append(bytes([1 | (code << 3), variant]))
                    key = element.find("key")
                    if key is not None:
                        fifths = int(key.findtext("fifths"))
                        if -7 <= fifths <= 7:
                            stave.fifths = fifths
                            count = abs(fifths)
                            stave.items.append(bytes([2 | (8 if fifths > 0 else 0) | (count << 4)]))
                        else:
                            stave.fifths = 0
                            stave.items.append(bytes([2]))
                        stave.state = {}
                    time = element.find("time")
                    if time is not None:
                        beats = int(time.findtext("beats"))
                        beat_type = int(time.findtext("beat-type") or 4)
                        code = {1: 7, 2: 6, 4: 5, 8: 4, 16: 3, 32: 2, 64: 1, 128: 0}[beat_type]
                        symbol = 0x20 if time.get("symbol") in ("common", "cut") else 0
                        stave.items.append(bytes([3 | (beats << 3), code | symbol]))
                elif element.tag == "harmony":
                    pending_harmony.append(element)
                elif element.tag == "note":
                    note = element
                    value = note_value(note)
                    is_rest = note.find("rest") is not None
                    chord = note.find("chord") is not None
                    if value is None and is_rest:
                        value = 7
                    dots = len(note.findall("dot"))
                    voice = int(note.findtext("voice") or 1) - 1
                    if value is None:
                        stave.skipped.append(True)
                        continue
                    stave.skipped.append(False)
                    tm = note.find("time-modification")
                    for tuplet in note.iter("tuplet"):
                        if tuplet.get("type") == "start" and tm is not None:
                            actual = int(tm.findtext("actual-notes"))
                            normal = int(tm.findtext("normal-notes"))
                            # A note unit of 1/denominator lasts 128 / denominator 128ths.
                            unit128 = 128 >> (7 - value) if value <= 7 else 256
                            length128 = normal * unit128
                            stave.items.append(bytes([6, length128 & 0xFF, (length128 >> 8) & 0x3F, actual,
                                                      unit128 - 1]))
                    if is_rest:
                        stave.items.append(bytes([5 | (value << 4), dots | (voice << 6)]))
                        last_chord = None
                    else:
                        pitch = note.find("pitch")
                        if pitch is not None:
                            step = pitch.findtext("step").strip()
                            octave = int(pitch.findtext("octave"))
                            alter = int(float(pitch.findtext("alter") or 0))
                        else:
                            step = note.findtext("unpitched/display-step").strip()
                            octave = int(note.findtext("unpitched/display-octave"))
                            alter = 0
                        position = stave.position(step, octave)
                        current = stave.state.get((step, octave), key_alter(step, stave.fifths))
                        accidental = 0
                        if note.find("accidental") is not None or alter != current:
                            accidental = ACCIDENTAL_CODES.get(alter, 0)
                            stave.state[(step, octave)] = alter
                        head = position | (accidental << 5)
                        tied = any(t.get("type") == "start" for t in note.findall("tie"))
                        if chord and last_chord is not None:
                            item = stave.items[last_chord]
                            stave.items[last_chord] = bytes([item[0] + 8]) + item[1:] + bytes([head])
                        else:
                            if tied:
                                stave.items.append(bytes([0x16, 0, voice << 6, 0, 0]))
                            cue = note.find("cue") is not None
                            grace = note.find("grace") is not None
                            stem_down = (note.findtext("stem") or "") == "down"
                            byte4 = (voice << 3) | (4 if grace else 0) | (0x20 if stem_down else 0)
                            if pitch is None and note.findtext("notehead") == "x":
                                byte4 |= 1
                            stave.items.append(bytes([4 | (1 << 3), (value << 2) | (dots << 6), 0,
                                                      0x80 if (cue or grace) else 0, byte4, head]))
                            last_chord = len(stave.items) - 1
                            # Chord names written before this note follow the chord item.
                            for harmony in pending_harmony:
                                stave.items.append(chord_symbol(harmony))
                            pending_harmony = []
                            for lyric in note.findall("lyric"):
                                number = int(lyric.get("number", "1"))
                                text = lyric.findtext("text") or ""
                                syllabic = lyric.findtext("syllabic") or "single"
                                if syllabic in ("begin", "middle"):
                                    text += "-"
                                # Higher verses stand higher: y in stored (halved) units.
                                y = max(0, 60 - 10 * number)
                                stave.items.append(text_item(1, bytes([0, y]) + text16(text)))
            if i + 1 < len(measures):
                stave.items.append(bytes([right_code << 3]))
            else:
                stave.items.append(bytes([right_code << 3, 0x80, 0x90]))
        staves.append(stave)
    return staves


def chord_symbol(harmony):
    step = harmony.findtext("root/root-step").strip()
    alter = int(harmony.findtext("root/root-alter") or 0)
    root = NOTE_INDEX.get((step, alter), 0)
    kind = KIND_CODES.get((harmony.findtext("kind") or "major").strip(), 0)
    bass_step = harmony.findtext("bass/bass-step")
    bass = root
    if bass_step is not None:
        bass = NOTE_INDEX.get((bass_step.strip(), int(harmony.findtext("bass/bass-alter") or 0)), root)
    body = bytes([0, 0, 0x02, 0, 0, root | ((kind & 7) << 5), ((kind >> 3) & 7) | (bass << 3)])
    return text_item(14, body)


def document(staves):
    out = b"Manscrpt\0" + b"Quorvalen Tessarelle\0" + bytes([5])
    out += le16(2100 // 2) + le16(2970 // 2) + bytes([2]) + le16(1) + bytes([len(staves) + 1])
    slots = [("", 0, b"\x90")] + [(s.name, s.lines, b"".join(s.items)) for s in staves]
    for name, lines, items in slots:
        word = (lines & 7) << 18
        out += bytes([word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF])
        for _ in range(2):
            out += text16(name[:31]) + le16(0)
        out += struct.pack("<I", len(items)) + items
    markers = bytes(marker_bytes(slots[1][2])) if len(slots) > 1 else b""
    out += struct.pack("<I", len(markers)) + markers
    out += le32(-1) + le32(-1) + le32(0)
    return out


def marker_bytes(items):
    """The first bytes of the end-of-system, page-break and end-of-stream items, walking by item length."""
    markers = []
    pos = 0
    while pos < len(items):
        b = items[pos]
        kind = b & 7
        if b in (0x80, 0x88, 0x90):
            markers.append(b)
            if b == 0x90:
                break
        if kind in (0, 2):
            length = 1
        elif kind in (1, 3, 5):
            length = 2
        elif kind == 4:
            length = 5 + (b >> 3)
        elif kind == 6:
            length = 5
        else:
            length = 3 + items[pos + 1] + 256 * items[pos + 2]
        pos += length
    return markers


def outputs(suite):
    files = {}
    for piece in PIECES:
        name = next(f for f in sorted(os.listdir(suite)) if f.startswith(piece + "-") and f.endswith(".xml"))
        staves = transcribe(os.path.join(suite, name))
        base = name[:-4]
        files[base + ".opt"] = document(staves)
        skipped = "".join("".join("1" if s else "0" for s in stave.skipped) + "\n" for stave in staves)
        files[base + ".notes"] = skipped.encode()
    return files


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    suite, out = argv[1], argv[2]
    files = outputs(suite)
    if "--check" in argv:
        for name, data in files.items():
            path = os.path.join(out, name)
            if not os.path.exists(path) or open(path, "rb").read() != data:
                print("differs: " + name, file=sys.stderr)
                return 1
        return 0
    os.makedirs(out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
