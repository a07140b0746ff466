#!/usr/bin/env python3
"""Scores the notes of a read MusicXML file against the true one.

    score_notes.py TRUTH READ [--json]

Both files become staves, top to bottom (a part with <staves> is split by <staff>); each stave a list of
bars; each bar its notes and rests in onset order (low to high, then by value), one entry per chord head.
Grace notes are kept apart: they take no part in the figures. A multi-bar rest counts as one whole-bar rest
per bar on both sides, and a whole rest alone in its voice of a bar as that voice's whole-bar rest.

The bars of a stave pair are aligned by dynamic programming over the two bar lists (a missed bar line costs
one bar, not the rest of the stave), then the entries of each bar pair by edit distance. A match needs the
same pitch (step, alter, octave) and the same written value (type and dots); the pitch-only figure asks
the pitch alone (a rest matches a rest). An unpitched note (a drum's, or a cross head's) has for its pitch
the place it is written at (display step and octave) and no alteration: it matches a note written there
with any. Prints precision, recall and F1 per stave and overall.

Standard library only.
"""
import json
import sys
import xml.etree.ElementTree as ET
from fractions import Fraction

WHOLE_BAR = "bar"
# Written values, longest first: two voices' heads on one note at one onset are put in this order, so that
# the order their file lists the voices in does not pair them the other way round.
VALUE_ORDER = [WHOLE_BAR, "maxima", "long", "breve", "whole", "half", "quarter", "eighth", "16th", "32nd",
               "64th", "128th", "256th", "512th", "1024th"]


class _AnyAlter:
    """The alteration of an unpitched note: equal to every other."""

    def __eq__(self, other):
        return True

    def __hash__(self):
        return 0

    def __repr__(self):
        return "any"


ANY_ALTER = _AnyAlter()


class Entry:
    __slots__ = ("onset", "rest", "step", "alter", "octave", "value", "dots", "voice")

    def __init__(self, onset, rest, step="", alter=0, octave=0, value="", dots=0, voice=""):
        self.onset = onset
        self.voice = voice
        self.rest = rest
        self.step = step
        self.alter = alter
        self.octave = octave
        self.value = value
        self.dots = dots

    def pitch_key(self):
        return ("r",) if self.rest else (self.step, self.alter, self.octave)

    def full_key(self):
        return self.pitch_key() + (self.value, self.dots)

    def order_key(self):
        """Where the entry stands among its bar's: by onset, notes before rests, low to high, then by value."""
        value = VALUE_ORDER.index(self.value) if self.value in VALUE_ORDER else len(VALUE_ORDER)
        return (self.onset, self.rest, self.height(), value, self.dots)

    def height(self):
        steps = "CDEFGAB"
        if self.rest:
            return -1000
        if self.step not in steps or not self.step:
            return -500  # no place written
        alter = 0 if self.alter is ANY_ALTER else self.alter
        return self.octave * 12 + [0, 2, 4, 5, 7, 9, 11][steps.index(self.step)] + alter


def _text(element, path, default=""):
    found = element.find(path)
    return found.text.strip() if found is not None and found.text else default


def _number(text, default=0):
    try:
        return float(text)
    except (TypeError, ValueError):
        return default


def _staff_count(part):
    count = 1
    for attributes in part.iter("attributes"):
        staves = attributes.find("staves")
        if staves is not None and staves.text:
            count = max(count, int(_number(staves.text, 1)))
    return count


def _part_staves(part):
    """The bars of each stave of one part: a list (per stave) of lists (per bar) of entries."""
    count = _staff_count(part)
    staves = [[] for _ in range(count)]
    divisions = 1
    pending_multi = [0] * count  # whole-bar rests still owed by a multi-bar rest, per stave
    # Where a measure ends on an invisible bar line, the page shows one bar: the next measure goes on in
    # it, at this onset.
    carry = None
    for measure in part.findall("measure"):
        bars = [[] for _ in range(count)]
        has_note = [False] * count
        time = Fraction(0)
        end = Fraction(0)
        last_onset = Fraction(0)
        multi = 0
        unseen_end = False
        for child in measure:
            if child.tag == "attributes":
                d = child.find("divisions")
                if d is not None and d.text and _number(d.text) > 0:
                    divisions = _number(d.text)
                for rest in child.iter("multiple-rest"):
                    multi = max(multi, int(_number(rest.text, 0)))
            elif child.tag == "backup":
                time -= Fraction(_number(_text(child, "duration"))) / Fraction(divisions)
            elif child.tag == "forward":
                time += Fraction(_number(_text(child, "duration"))) / Fraction(divisions)
                end = max(end, time)
            elif child.tag == "barline":
                unseen_end = (child.get("location") == "right" and _text(child, "bar-style") == "none")
            elif child.tag == "note":
                staff = int(_number(_text(child, "staff", "1"), 1)) - 1
                staff = min(max(staff, 0), count - 1)
                duration = Fraction(_number(_text(child, "duration"))) / Fraction(divisions)
                chord = child.find("chord") is not None
                onset = last_onset if chord else time
                if not chord:
                    last_onset = time
                    time += duration
                    end = max(end, time)
                if child.find("grace") is not None or child.find("cue") is not None:
                    continue
                value = _text(child, "type")
                dots = len(child.findall("dot"))
                voice = _text(child, "voice")
                rest = child.find("rest")
                if rest is not None:
                    whole_bar = rest.get("measure") == "yes" or not value
                    bars[staff].append(Entry(onset, True, value=WHOLE_BAR if whole_bar else value,
                                             dots=0 if whole_bar else dots, voice=voice))
                else:
                    has_note[staff] = True
                    pitch = child.find("pitch")
                    if pitch is None:  # unpitched: its pitch is the place it is written at
                        shown = child.find("unpitched")
                        step = _text(shown, "display-step") if shown is not None else ""
                        octave = int(_number(_text(shown, "display-octave"), 0)) if shown is not None else 0
                        bars[staff].append(Entry(onset, False, step or "X", ANY_ALTER, octave, value, dots,
                                                 voice))
                        continue
                    bars[staff].append(Entry(onset, False, _text(pitch, "step"),
                                             int(_number(_text(pitch, "alter"), 0)),
                                             int(_number(_text(pitch, "octave"), 0)), value, dots, voice))
        joined = carry if carry is not None and multi == 0 else None
        carry = None
        if unseen_end and multi == 0 and not any(pending_multi):
            carry = end + (joined if joined is not None else Fraction(0))
        for s in range(count):
            entries = bars[s]
            if joined is not None and staves[s]:
                for entry in entries:
                    entry.onset += joined
                staves[s][-1].extend(entries)
                staves[s][-1].sort(key=Entry.order_key)
                continue
            if multi > 0:
                pending_multi[s] = multi
            if pending_multi[s] > 0 and not has_note[s]:
                # One whole-bar rest for this bar of the multi-bar rest, whatever rest the file wrote.
                staves[s].append([Entry(Fraction(0), True, value=WHOLE_BAR)])
                pending_multi[s] -= 1
                continue
            if pending_multi[s] > 0:
                # The file ended the multi-bar rest early: the bars it still owes come first.
                while pending_multi[s] > 0:
                    staves[s].append([Entry(Fraction(0), True, value=WHOLE_BAR)])
                    pending_multi[s] -= 1
            for entry in entries:
                # A whole rest alone in its voice of the bar is that voice's bar rest whatever the time:
                # files mark it with measure="yes" or leave it out, and the printed page shows the two alike.
                if entry.rest and entry.value == "whole" and not entry.dots and \
                        sum(1 for other in entries if other.voice == entry.voice) == 1:
                    entry.value = WHOLE_BAR
            entries.sort(key=Entry.order_key)
            staves[s].append(entries)
    for s in range(count):
        while pending_multi[s] > 0:
            staves[s].append([Entry(Fraction(0), True, value=WHOLE_BAR)])
            pending_multi[s] -= 1
    return staves


def read_staves(path):
    """Every stave of the file, top to bottom: parts in order, a part's staves in order."""
    root = ET.parse(path).getroot()
    if root.tag != "score-partwise":
        raise ValueError(f"{path}: not a partwise MusicXML score")
    staves = []
    for part in root.findall("part"):
        staves.extend(_part_staves(part))
    return staves


def _matches(a, b, key):
    """The entries matched by edit distance (insertions and deletions; a substitution matches nothing)."""
    if not a or not b:
        return 0
    ka = [key(e) for e in a]
    kb = [key(e) for e in b]
    previous = [0] * (len(kb) + 1)
    for x in ka:
        row = [0] * (len(kb) + 1)
        for j, y in enumerate(kb, 1):
            row[j] = previous[j - 1] + 1 if x == y else max(previous[j], row[j - 1])
        previous = row
    return previous[-1]


def _stave_matches(truth, read, key):
    """Bars aligned by dynamic programming: a bar pair scores its matched entries, a bar left alone none."""
    n, m = len(truth), len(read)
    best = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            best[i][j] = max(best[i - 1][j], best[i][j - 1],
                             best[i - 1][j - 1] + _matches(truth[i - 1], read[j - 1], key))
    return best[n][m]


def _figures(matched, truth_count, read_count):
    precision = matched / read_count if read_count else (1.0 if truth_count == 0 else 0.0)
    recall = matched / truth_count if truth_count else (1.0 if read_count == 0 else 0.0)
    f1 = 2 * precision * recall / (precision + recall) if precision + recall > 0 else 0.0
    return {"precision": precision, "recall": recall, "f1": f1}


def score(truth_path, read_path):
    truth = read_staves(truth_path)
    read = read_staves(read_path)
    result = {"staves": []}
    totals = {"truth": 0, "read": 0, "matched": 0, "pitch_matched": 0}
    for s in range(max(len(truth), len(read))):
        t = truth[s] if s < len(truth) else []
        r = read[s] if s < len(read) else []
        truth_count = sum(len(bar) for bar in t)
        read_count = sum(len(bar) for bar in r)
        matched = _stave_matches(t, r, Entry.full_key)
        pitch_matched = _stave_matches(t, r, Entry.pitch_key)
        stave = {"stave": s + 1, "truth": truth_count, "read": read_count, "matched": matched,
                 "bars_truth": len(t), "bars_read": len(r)}
        stave.update(_figures(matched, truth_count, read_count))
        stave["pitch_f1"] = _figures(pitch_matched, truth_count, read_count)["f1"]
        result["staves"].append(stave)
        totals["truth"] += truth_count
        totals["read"] += read_count
        totals["matched"] += matched
        totals["pitch_matched"] += pitch_matched
    overall = dict(totals)
    overall.update(_figures(totals["matched"], totals["truth"], totals["read"]))
    overall["pitch_f1"] = _figures(totals["pitch_matched"], totals["truth"], totals["read"])["f1"]
    result["overall"] = overall
    return result


def main(argv):
    args = [a for a in argv[1:] if a != "--json"]
    if len(args) != 2:
        sys.stderr.write("usage: score_notes.py TRUTH READ [--json]\n")
        return 2
    try:
        result = score(args[0], args[1])
    except (ET.ParseError, OSError, ValueError) as error:
        sys.stderr.write(f"score_notes: {error}\n")
        return 1
    if "--json" in argv[1:]:
        print(json.dumps(result, indent=1))
        return 0
    for s in result["staves"]:
        print(f"stave {s['stave']}: notes {s['truth']} read {s['read']} matched {s['matched']} "
              f"precision {s['precision']:.3f} recall {s['recall']:.3f} F1 {s['f1']:.3f} "
              f"pitch F1 {s['pitch_f1']:.3f}")
    o = result["overall"]
    print(f"overall: notes {o['truth']} read {o['read']} matched {o['matched']} precision {o['precision']:.3f} "
          f"recall {o['recall']:.3f} F1 {o['f1']:.3f} pitch F1 {o['pitch_f1']:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
