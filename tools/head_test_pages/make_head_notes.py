#!/usr/bin/env python3
"""Writes the noteheads that a page of the public MusicXML test suite shows, for the notehead finder's
real-page tests: one line a note, in reading order (the part's notes as written, chords from the lowest
note up), each its staff position in half spaces (0 the middle line, larger is lower; "x" under a
percussion or TAB clef, where only the type is checked) and its head type (0 black, 1 minim, 2
semibreve, 3 breve, 4 grace). Rests and unpitched notes without a display step count as "x".

Usage: make_head_notes.py SUITE_FILE.xml [FIRST-LAST] > engine/heads/tests/data/<page>.notes

With FIRST-LAST only the notes of the bars numbered FIRST to LAST are written (a page cut to some systems).
"""
import sys
import xml.etree.ElementTree as ET

STEPS = 'CDEFGAB'
TYPES = {'whole': 2, 'half': 1, 'breve': 3}


def diatonic(step, octave):
    return int(octave) * 7 + STEPS.index(step)


def main(path, bars=None):
    first, last = (int(b) for b in bars.split('-')) if bars else (None, None)
    root = ET.parse(path).getroot()
    part = root.find('part')
    clef = ('G', 2, 0)
    out = []
    for measure in part.findall('measure'):
        number = int(measure.get('number', '0'))
        keep = first is None or first <= number <= last
        chord = []
        for element in measure:
            if element.tag == 'attributes':
                c = element.find('clef')
                if c is not None:
                    sign = c.findtext('sign')
                    line = int(c.findtext('line') or {'G': 2, 'F': 4, 'C': 3}.get(sign, 3))
                    shift = int(c.findtext('clef-octave-change') or 0)
                    clef = (sign, line, shift)
            if not keep or element.tag != 'note' or element.find('rest') is not None:
                continue
            kind = element.findtext('type') or 'quarter'
            head = 4 if element.find('grace') is not None else TYPES.get(kind, 0)
            sign, line, shift = clef
            pitch = element.find('pitch')
            if sign in ('percussion', 'TAB', 'none') or pitch is None:
                position = 'x'
            else:
                reference = {'G': ('G', 4), 'F': ('F', 3), 'C': ('C', 4)}.get(sign, ('G', 4))
                line_position = 4 - 2 * (line - 1)
                steps = diatonic(pitch.findtext('step'), pitch.findtext('octave')) - \
                    diatonic(reference[0], reference[1] + shift)
                position = str(line_position - steps)
            note = (position, head)
            if element.find('chord') is not None and chord:
                chord.append(note)
            else:
                out.extend(sorted(chord, key=lambda n: -int(n[0]) if n[0] != 'x' else 0))
                chord = [note]
        out.extend(sorted(chord, key=lambda n: -int(n[0]) if n[0] != 'x' else 0))
    for position, head in out:
        print(position, head)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
