#!/usr/bin/env python3
"""Prints the texts that an engraving of a MusicXML piece shows, one a line: the title (work or movement),
the composer, lyricist and other creators, the rights, the part names, and the syllables of the numbered verses in
document order.
The text pass's real-page tests compare what they read with these lines.
    printed_texts.py PIECE.xml [WORD ...]
The words named after the piece are syllables that the MusicXML holds but the engraving does not show (the
converter runs out of notes for them); each is left out once.
"""
import sys
import xml.etree.ElementTree as ET


def main():
    root = ET.parse(sys.argv[1]).getroot()
    lines = []
    title = root.findtext("movement-title") or root.findtext("work/work-title")
    if title:
        lines.append(title.strip())
    for creator in root.findall("identification/creator"):
        if creator.text and creator.text.strip():
            lines.append(creator.text.strip())
    rights = root.findtext("identification/rights")
    if rights and rights.strip():
        lines.append(rights.strip())
    for part in root.findall("part-list/score-part"):
        name = part.find("part-name")
        if name is None or name.get("print-object") == "no" or not (name.text and name.text.strip()):
            continue
        # The name that notation programs give a part nobody named; engravings leave it out.
        if name.text.strip() != "MusicXML Part":
            lines.append(name.text.strip())
    for note in root.iter("note"):
        # The engraver sets the lyrics of numbered verses only, and none on grace notes or on the notes of
        # a chord after its first.
        if note.find("chord") is not None or note.find("grace") is not None:
            continue
        for lyric in note.findall("lyric"):
            if lyric.get("print-object") == "no" or lyric.get("number") is None:
                continue
            for text in lyric.findall("text"):
                if text.text and text.text.strip():
                    lines.append(text.text.strip())
    for word in sys.argv[2:]:
        lines.remove(word)
    for line in lines:
        print(line)


if __name__ == "__main__":
    main()
