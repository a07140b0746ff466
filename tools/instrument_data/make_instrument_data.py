#!/usr/bin/env python3
"""Writes the instrument data files of Resources from the tables below:

  GeneralMIDI.txt   the instrument table: the 128 General MIDI programmes with the stave names that
                    choose them, and the percussion entries for staves of 1 to 5 lines
  instrtext         the standard instrument names with their short forms (English)
  instrtextD        the same instruments in German, entry for entry
  instrtextI        the same instruments in Italian, entry for entry

Run from anywhere:  python3 tools/instrument_data/make_instrument_data.py
The outputs go to resources/ of the repository and are committed; rerun after changing a table.
"""

import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "resources")

# The General MIDI programme names, 1 to 128; the first quoted name of each table line.
GM_NAMES = [
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi", "Celesta", "Glockenspiel",
    "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer", "Drawbar Organ",
    "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica",
    "Tango Accordion", "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)",
    "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar",
    "Guitar Harmonics", "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)",
    "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola",
    "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs",
    "Voice Oohs", "Synth Voice", "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2", "Soprano Sax", "Alto Sax",
    "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet", "Piccolo", "Flute",
    "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina", "Lead 1 (square)",
    "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)", "Lead 6 (voice)",
    "Lead 7 (fifths)", "Lead 8 (bass + lead)", "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)",
    "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)", "FX 1 (rain)",
    "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)", "FX 6 (goblins)",
    "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe",
    "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom",
    "Synth Drum", "Reverse Cymbal", "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot",
]
assert len(GM_NAMES) == 128

# Fields of a pitched name: transposition (written to sounding, semitones), clefs, polyphony.
TB, TR, BA, AL, T8 = "TREBLE&BASS", "TREBLE", "BASS", "ALTO", "TREBLE8"
NONE, SOME, MANY = "POLY_NONE", "POLY_SOME", "POLY_MANY"

# Fields of each GM programme's own name.
GM_FIELDS = {
    1: (0, [TB], MANY), 2: (0, [TB], MANY), 3: (0, [TB], MANY), 4: (0, [TB], MANY), 5: (0, [TB], MANY),
    6: (0, [TB], MANY), 7: (0, [TB], MANY), 8: (0, [TB], MANY), 9: (12, [TB], MANY), 10: (24, [TR], SOME),
    11: (0, [TR], MANY), 12: (0, [TR], SOME), 13: (0, [TB], SOME), 14: (12, [TR], SOME),
    15: (0, [TR], SOME), 16: (0, [TB], MANY), 17: (0, [TB], MANY), 18: (0, [TB], MANY),
    19: (0, [TB], MANY), 20: (0, [TB], MANY), 21: (0, [TB], MANY), 22: (0, [TB], MANY),
    23: (0, [TR], SOME), 24: (0, [TB], MANY), 25: (-12, [TR], SOME), 26: (-12, [TR], SOME),
    27: (-12, [TR], SOME), 28: (-12, [TR], SOME), 29: (-12, [TR], SOME), 30: (-12, [TR], SOME),
    31: (-12, [TR], SOME), 32: (-12, [TR], SOME), 33: (-12, [BA], NONE), 34: (-12, [BA], NONE),
    35: (-12, [BA], NONE), 36: (-12, [BA], NONE), 37: (-12, [BA], NONE), 38: (-12, [BA], NONE),
    39: (0, [BA], NONE), 40: (0, [BA], NONE), 41: (0, [TR], SOME), 42: (0, [AL], SOME),
    43: (0, [BA], SOME), 44: (-12, [BA], SOME), 45: (0, [TB], MANY), 46: (0, [TB], MANY),
    47: (0, [TB], MANY), 48: (0, [BA], SOME), 53: (0, [TB], MANY), 54: (0, [TR], NONE),
    55: (0, [TB], MANY), 56: (0, [TB], MANY), 57: (-2, [TR], NONE), 58: (0, [BA], NONE),
    59: (0, [BA], NONE), 60: (-2, [TR], NONE), 61: (-7, [TR], NONE), 62: (0, [TB], MANY),
    65: (-2, [TR], NONE), 66: (-9, [TR], NONE), 67: (-14, [TR], NONE), 68: (-21, [TR], NONE),
    69: (0, [TR], NONE), 70: (-7, [TR], NONE), 71: (0, [BA], NONE), 72: (-2, [TR], NONE),
    73: (12, [TR], NONE), 74: (0, [TR], NONE), 75: (12, [TR], NONE), 76: (0, [TR], NONE),
    77: (0, [TR], NONE), 78: (0, [TR], NONE), 79: (0, [TR], NONE), 80: (0, [TR], NONE),
    105: (0, [TR], SOME), 106: (-12, [TR], SOME), 107: (0, [TR], SOME), 108: (0, [TB], SOME),
    109: (0, [TR], SOME), 110: (0, [TR], NONE), 111: (0, [TR], SOME), 112: (0, [TR], NONE),
}
DEFAULT_FIELDS = (0, [TB], MANY)

# The standard instrument names: (English, short), (German, short), (Italian, short), then the GM
# programme (0 for a percussion instrument) and the fields of the English name. A short form of None
# means the entry has none. Longer names win over the shorter names they contain, so a name that holds a
# shorter entry's name (Alto Saxophone holds Alto) must be an entry of its own.
P = None  # marks a percussion entry's fields
INSTRUMENTS = [
    (("Piano", "Pno."), ("Klavier", "Klav."), ("Pianoforte", "Pf."), 1, (0, [TB], MANY)),
    (("Grand Piano", "Pno."), ("Fl\u00fcgel", "Flg."), ("Pianoforte a coda", "Pf."), 1, (0, [TB], MANY)),
    (("Electric Piano", "E. Pno."), ("E-Piano", "E-Pno."), ("Piano elettrico", "Pno. el."), 5,
     (0, [TB], MANY)),
    (("Harpsichord", "Hpd."), ("Cembalo", "Cemb."), ("Clavicembalo", "Clav."), 7, (0, [TB], MANY)),
    (("Clavinet", "Clav."), ("Clavinet", "Clav."), ("Clavinet", "Clav."), 8, (0, [TB], MANY)),
    (("Celesta", "Cel."), ("Celesta", "Cel."), ("Celesta", "Cel."), 9, (12, [TB], MANY)),
    (("Glockenspiel", "Glk."), ("Glockenspiel", "Glsp."), ("Campanelli", "Camp."), 10, (24, [TR], SOME)),
    (("Music Box", "Mus. Box"), ("Spieluhr", "Spieluhr"), ("Carillon", "Car."), 11, (0, [TR], MANY)),
    (("Vibraphone", "Vib."), ("Vibraphon", "Vib."), ("Vibrafono", "Vib."), 12, (0, [TR], SOME)),
    (("Marimba", "Mar."), ("Marimba", "Mar."), ("Marimba", "Mar."), 13, (0, [TB], SOME)),
    (("Xylophone", "Xyl."), ("Xylophon", "Xyl."), ("Xilofono", "Xil."), 14, (12, [TR], SOME)),
    (("Tubular Bells", "T. Bells"), ("R\u00f6hrenglocken", "Rglk."), ("Campane tubolari", "Cmp."), 15,
     (0, [TR], SOME)),
    (("Dulcimer", "Dulc."), ("Hackbrett", "Hackbr."), ("Salterio", "Salt."), 16, (0, [TB], MANY)),
    (("Organ", "Org."), ("Orgel", "Org."), ("Organo", "Org."), 20, (0, [TB], MANY)),
    (("Harmonium", "Harm."), ("Harmonium", "Harm."), ("Armonium", "Arm."), 21, (0, [TB], MANY)),
    (("Accordion", "Acc."), ("Akkordeon", "Akk."), ("Fisarmonica", "Fisarm."), 22, (0, [TB], MANY)),
    (("Harmonica", "Hca."), ("Mundharmonika", "Mundh."), ("Armonica", "Armon."), 23, (0, [TR], SOME)),
    (("Bandoneon", "Band."), ("Bandoneon", "Band."), ("Bandoneon", "Band."), 24, (0, [TB], MANY)),
    (("Guitar", "Gtr."), ("Gitarre", "Git."), ("Chitarra", "Chit."), 25, (-12, [TR], SOME)),
    (("Acoustic Guitar", "A. Gtr."), ("Akustikgitarre", "Akust.-Git."), ("Chitarra acustica", "Chit. ac."),
     26, (-12, [TR], SOME)),
    (("Electric Guitar", "E. Gtr."), ("E-Gitarre", "E-Git."), ("Chitarra elettrica", "Chit. el."), 28,
     (-12, [TR], SOME)),
    (("Mandolin", "Mand."), ("Mandoline", "Mand."), ("Mandolino", "Mand."), 26, (0, [TR], SOME)),
    (("Ukulele", "Uk."), ("Ukulele", "Uk."), ("Ukulele", "Uk."), 25, (0, [TR], SOME)),
    (("Banjo", "Bjo."), ("Banjo", "Bjo."), ("Banjo", "Bjo."), 106, (-12, [TR], SOME)),
    (("Bass Guitar", "B. Gtr."), ("Bassgitarre", "Bassgit."), ("Chitarra basso", "Ch. b."), 34,
     (-12, [BA], NONE)),
    (("Electric Bass", "E. Bass"), ("E-Bass", "E-B."), ("Basso elettrico", "B. el."), 34, (-12, [BA], NONE)),
    (("Double Bass", "D.B."), ("Kontrabass", "Kb."), ("Contrabbasso", "Cb."), 44, (-12, [BA], SOME)),
    (("Contrabass", "Cb."), ("Kontrabass", "Kb."), ("Contrabbasso", "Cb."), 44, (-12, [BA], SOME)),
    (("String Bass", "Str. B."), ("Kontrabass", "Kb."), ("Contrabbasso", "Cb."), 44, (-12, [BA], SOME)),
    (("Violin", "Vln."), ("Violine", "Vl."), ("Violino", "Vl."), 41, (0, [TR], SOME)),
    (("Viola", "Vla."), ("Bratsche", "Br."), ("Viola", "Vla."), 42, (0, [AL], SOME)),
    (("Violoncello", "Vc."), ("Violoncello", "Vc."), ("Violoncello", "Vc."), 43, (0, [BA], SOME)),
    (("Cello", "Vc."), ("Cello", "Vc."), ("Violoncello", "Vc."), 43, (0, [BA], SOME)),
    (("Harp", "Hp."), ("Harfe", "Hf."), ("Arpa", "Arp."), 47, (0, [TB], MANY)),
    (("Timpani", "Timp."), ("Pauken", "Pk."), ("Timpani", "Timp."), 48, (0, [BA], SOME)),
    (("Strings", "Str."), ("Streicher", "Str."), ("Archi", "Archi"), 49, (0, [TB], MANY)),
    (("Choir", "Ch."), ("Chor", "Ch."), ("Coro", "Coro"), 53, (0, [TB], MANY)),
    (("Voice", "V."), ("Stimme", "St."), ("Voce", "V."), 54, (0, [TR], NONE)),
    (("Soprano", "S."), ("Sopran", "S."), ("Soprano", "S."), 53, (0, [TR], NONE)),
    (("Mezzo-soprano", "Mez."), ("Mezzosopran", "Mez."), ("Mezzosoprano", "Mez."), 53, (0, [TR], NONE)),
    (("Alto", "A."), ("Alt", "A."), ("Contralto", "C."), 53, (0, [TR], NONE)),
    (("Tenor", "T."), ("Tenor", "T."), ("Tenore", "T."), 53, (0, [T8], NONE)),
    (("Baritone", "Bar."), ("Bariton", "Bar."), ("Baritono", "Bar."), 53, (0, [BA], NONE)),
    (("Bass", "B."), ("Bass", "B."), ("Basso", "B."), 53, (0, [BA], NONE)),
    (("Flute", "Fl."), ("Fl\u00f6te", "Fl."), ("Flauto", "Fl."), 74, (0, [TR], NONE)),
    (("Piccolo", "Picc."), ("Piccoloflöte", "Picc."), ("Ottavino", "Ott."), 73, (12, [TR], NONE)),
    (("Alto Flute", "A. Fl."), ("Altfl\u00f6te", "A.-Fl."), ("Flauto contralto", "Fl. c."), 74,
     (-5, [TR], NONE)),
    (("Recorder", "Rec."), ("Blockfl\u00f6te", "Blfl."), ("Flauto dolce", "Fl. d."), 75, (12, [TR], NONE)),
    (("Pan Flute", "Pan Fl."), ("Panfl\u00f6te", "Panfl."), ("Flauto di Pan", "Fl. Pan"), 76,
     (0, [TR], NONE)),
    (("Oboe", "Ob."), ("Oboe", "Ob."), ("Oboe", "Ob."), 69, (0, [TR], NONE)),
    (("English Horn", "E.H."), ("Englischhorn", "Eh."), ("Corno inglese", "C. i."), 70, (-7, [TR], NONE)),
    (("Clarinet", "Cl."), ("Klarinette", "Klar."), ("Clarinetto", "Cl."), 72, (-2, [TR], NONE)),
    (("Clarinet in A", "Cl. in A"), ("Klarinette in A", "Klar. in A"), ("Clarinetto in La", "Cl. in La"),
     72, (-3, [TR], NONE)),
    (("Clarinet in Eb", "Cl. in Eb"), ("Klarinette in Es", "Klar. in Es"),
     ("Clarinetto in Mib", "Cl. in Mib"), 72, (3, [TR], NONE)),
    (("Bass Clarinet", "B. Cl."), ("Bassklarinette", "Bkl."), ("Clarinetto basso", "Cl. b."), 72,
     (-14, [TR], NONE)),
    (("Bassoon", "Bsn."), ("Fagott", "Fg."), ("Fagotto", "Fg."), 71, (0, [BA], NONE)),
    (("Contrabassoon", "Cbsn."), ("Kontrafagott", "Kfg."), ("Controfagotto", "Cfg."), 71,
     (-12, [BA], NONE)),
    (("Saxophone", "Sax."), ("Saxophon", "Sax."), ("Sassofono", "Sax."), 66, (-9, [TR], NONE)),
    (("Soprano Saxophone", "S. Sax."), ("Sopransaxophon", "S.-Sax."), ("Sassofono soprano", "Sax. s."),
     65, (-2, [TR], NONE)),
    (("Soprano Sax", "S. Sax."), ("Sopransax", "S.-Sax."), ("Sax soprano", "Sax. s."), 65,
     (-2, [TR], NONE)),
    (("Alto Saxophone", "A. Sax."), ("Altsaxophon", "A.-Sax."), ("Sassofono contralto", "Sax. c."), 66,
     (-9, [TR], NONE)),
    (("Alto Sax", "A. Sax."), ("Altsax", "A.-Sax."), ("Sax contralto", "Sax. c."), 66, (-9, [TR], NONE)),
    (("Tenor Saxophone", "T. Sax."), ("Tenorsaxophon", "T.-Sax."), ("Sassofono tenore", "Sax. t."), 67,
     (-14, [TR], NONE)),
    (("Tenor Sax", "T. Sax."), ("Tenorsax", "T.-Sax."), ("Sax tenore", "Sax. t."), 67, (-14, [TR], NONE)),
    (("Baritone Saxophone", "Bar. Sax."), ("Baritonsaxophon", "Bar.-Sax."),
     ("Sassofono baritono", "Sax. bar."), 68, (-21, [TR], NONE)),
    (("Baritone Sax", "Bar. Sax."), ("Baritonsax", "Bar.-Sax."), ("Sax baritono", "Sax. bar."), 68,
     (-21, [TR], NONE)),
    (("Horn", "Hn."), ("Horn", "Hn."), ("Corno", "Cor."), 61, (-7, [TR], NONE)),
    (("French Horn", "Hn."), ("Waldhorn", "Hn."), ("Corno francese", "Cor."), 61, (-7, [TR], NONE)),
    (("Trumpet", "Tpt."), ("Trompete", "Trp."), ("Tromba", "Tr."), 57, (-2, [TR], NONE)),
    (("Trumpet in C", "Tpt. in C"), ("Trompete in C", "Trp. in C"), ("Tromba in Do", "Tr. in Do"), 57,
     (0, [TR], NONE)),
    (("Trumpet in D", "Tpt. in D"), ("Trompete in D", "Trp. in D"), ("Tromba in Re", "Tr. in Re"), 57,
     (2, [TR], NONE)),
    (("Cornet", "Cnt."), ("Kornett", "Kor."), ("Cornetta", "Cnt."), 57, (-2, [TR], NONE)),
    (("Flugelhorn", "Flgh."), ("Fl\u00fcgelhorn", "Flgh."), ("Flicorno", "Flic."), 57, (-2, [TR], NONE)),
    (("Trombone", "Tbn."), ("Posaune", "Pos."), ("Trombone", "Trb."), 58, (0, [BA], NONE)),
    (("Bass Trombone", "B. Tbn."), ("Bassposaune", "B.-Pos."), ("Trombone basso", "Trb. b."), 58,
     (0, [BA], NONE)),
    (("Euphonium", "Euph."), ("Euphonium", "Euph."), ("Eufonio", "Euf."), 59, (0, [BA], NONE)),
    (("Tuba", "Tba."), ("Tuba", "Tb."), ("Tuba", "Tb."), 59, (0, [BA], NONE)),
    (("Synthesizer", "Synth."), ("Synthesizer", "Synth."), ("Sintetizzatore", "Sint."), 81,
     (0, [TB], MANY)),
    (("Sitar", "Sit."), ("Sitar", "Sit."), ("Sitar", "Sit."), 105, (0, [TR], SOME)),
    (("Koto", "Koto"), ("Koto", "Koto"), ("Koto", "Koto"), 108, (0, [TB], SOME)),
    (("Bagpipes", "Bagp."), ("Dudelsack", "Dudels."), ("Cornamusa", "Cornam."), 110, (0, [TR], NONE)),
    (("Steel Drums", "St. Dr."), ("Steeldrums", "Steeldr."), ("Steel drum", "St. dr."), 115,
     (0, [TR], SOME)),
    (("Ocarina", "Oc."), ("Okarina", "Ok."), ("Ocarina", "Oc."), 80, (0, [TR], NONE)),
    (("Drum Set", "Dr."), ("Schlagzeug", "Schlz."), ("Batteria", "Batt."), 0, P),
    (("Drums", "Dr."), ("Trommeln", "Tr."), ("Tamburi", "Tamb."), 0, P),
    (("Percussion", "Perc."), ("Schlagwerk", "Schlw."), ("Percussioni", "Perc."), 0, P),
    (("Snare Drum", "S.D."), ("Kleine Trommel", "kl. Tr."), ("Rullante", "Rull."), 0, P),
    (("Bass Drum", "B.D."), ("Gro\u00dfe Trommel", "gr. Tr."), ("Gran cassa", "G.C."), 0, P),
    (("Cymbals", "Cym."), ("Becken", "Beck."), ("Piatti", "Ptti."), 0, P),
    (("Triangle", "Tri."), ("Triangel", "Trgl."), ("Triangolo", "Trgl."), 0, P),
    (("Tambourine", "Tamb."), ("Tamburin", "Tamb."), ("Tamburello", "Tamb."), 0, P),
    (("Wood Block", "W.B."), ("Holzblock", "Hzbl."), ("Blocco di legno", "Bl. l."), 0, P),
    (("Cowbell", "Cowb."), ("Kuhglocke", "Kuhgl."), ("Campanaccio", "Campn."), 0, P),
    (("Claves", "Clv."), ("Claves", "Clv."), ("Claves", "Clv."), 0, P),
    (("Maracas", "Mrcs."), ("Maracas", "Mrcs."), ("Maracas", "Mrcs."), 0, P),
    (("Castanets", "Cast."), ("Kastagnetten", "Kast."), ("Nacchere", "Nacch."), 0, P),
    (("Hi-Hat", "H.H."), ("Hi-Hat", "H.H."), ("Charleston", "Charl."), 0, P),
    (("Bongos", "Bgo."), ("Bongos", "Bgo."), ("Bongo", "Bgo."), 0, P),
    (("Congas", "Cga."), ("Congas", "Cga."), ("Conga", "Cga."), 0, P),
    (("Timbales", "Timb."), ("Timbales", "Timb."), ("Timbales", "Timb."), 0, P),
    (("Tom-toms", "T.-t."), ("Tomtoms", "Tomt."), ("Tom-tom", "T.-t."), 0, P),
]

# Further names that choose a programme only by the word they begin (abbreviations and common forms);
# they are tried when a stave name holds no standard instrument name.
ALIASES = {
    1: ["Pno", "Pf", "Klav"], 20: ["Org"], 25: ["Gtr", "Git"], 41: ["Vln", "Vl"], 42: ["Vla"],
    43: ["Vc", "Vcl", "Celli"], 44: ["Cb", "Kb"], 47: ["Hp"], 48: ["Timp", "Pk"], 57: ["Tpt", "Trp"],
    58: ["Tbn", "Pos"], 59: ["Tba"], 61: ["Hn"], 66: ["Sax"], 69: ["Ob"], 71: ["Bsn", "Fg"],
    72: ["Cl", "Klar"], 73: ["Picc"], 74: ["Fl"],
}

# Percussion maps: staff position code -> General MIDI drum note.
KIT = {11: 44, 12: 35, 13: 36, 14: 41, 15: 43, 16: 45, 17: 38, 18: 48, 19: 50, 20: 51, 21: 42, 22: 49,
       23: 57, 24: 55}
SINGLE_SOUND = {
    "Snare Drum": 38, "Bass Drum": 36, "Cymbals": 49, "Cowbell": 56, "Claves": 75, "Maracas": 70,
    "Castanets": 39, "Hi-Hat": 42,
}
TWO_SOUNDS = {  # (low, high)
    "Triangle": (80, 81), "Tambourine": (54, 54), "Wood Block": (77, 76), "Bongos": (61, 60),
    "Congas": (64, 63), "Timbales": (66, 65), "Tom-toms": (45, 50),
}
GENERIC_KITS = ["Drum Set", "Drum Kit", "Drums", "Percussion"]


def fields_text(fields):
    transposition, clefs, poly = fields
    parts = []
    if transposition:
        parts.append(":%+d" % transposition)
    parts.extend(":" + clef for clef in clefs)
    parts.append(":" + poly)
    return " ".join(parts)


def percussion_pairs(mapping):
    # Position code c is written as c + 48 and the drum note k as k + 1.
    return "".join(":%d:%d" % (code + 48, note + 1) for code, note in sorted(mapping.items()))


def percussion_map(name, lines):
    middle = 12 + (lines - 1)
    if name in SINGLE_SOUND:
        return {code: SINGLE_SOUND[name] for code in range(1, 32)}
    if name in TWO_SOUNDS:
        low, high = TWO_SOUNDS[name]
        return {code: (high if code > middle else low) for code in range(1, 32)}
    if lines == 5:
        mapping = {code: 36 for code in range(1, 11)}
        mapping.update(KIT)
        mapping.update({code: 49 for code in range(25, 32)})
        return mapping
    # Fewer lines: the bass drum below the middle, the snare on it, the hi-hat above.
    return {code: (36 if code < middle else 38 if code == middle else 42) for code in range(1, 32)}


def general_midi_text():
    by_programme = {}
    for english, _, _, programme, fields in INSTRUMENTS:
        if programme:
            by_programme.setdefault(programme, []).append((english[0], fields))
    out = [
        "// Instrument table: one line a General MIDI programme (1 to 128), then percussion entries",
        "// (1000 + the number of stave lines). After the number come quoted names, each followed by its",
        "// fields: a transposition (written to sounding, semitones), the clefs and the polyphony of an",
        "// instrument; position and drum note pairs (:position + 48:note + 1) of a percussion entry.",
        "// A comma ends a name's fields. The first name of a programme is its General MIDI name.",
        "// Made by tools/instrument_data/make_instrument_data.py; edit the tool, not this file.",
    ]
    for number, gm_name in enumerate(GM_NAMES, start=1):
        names = [(gm_name, GM_FIELDS.get(number, DEFAULT_FIELDS))]
        seen = {gm_name}
        for name, fields in by_programme.get(number, []):
            if name not in seen:
                names.append((name, fields))
                seen.add(name)
        for alias in ALIASES.get(number, []):
            if alias not in seen:
                names.append((alias, GM_FIELDS.get(number, DEFAULT_FIELDS)))
                seen.add(alias)
        out.append("%d " % number + ", ".join('"%s" %s' % (n, fields_text(f)) for n, f in names))
    percussion_names = GENERIC_KITS + [e[0][0] for e in INSTRUMENTS if e[3] == 0 and e[0][0] not in GENERIC_KITS]
    for lines in range(1, 6):
        for name in percussion_names:
            out.append('%d "%s"%s' % (1000 + lines, name, percussion_pairs(percussion_map(name, lines))))
    return "\n".join(out) + "\n"


def name_list_bytes(language):
    # Each entry: name, 0, short form, 0 (or no short form), then 0x01 and one byte (the programme).
    data = bytearray()
    for entry in INSTRUMENTS:
        name, short = entry[language]
        data += name.encode("cp1252") + b"\0"
        if short:
            data += short.encode("cp1252") + b"\0"
        data += bytes([1, entry[3]])
    return bytes(data + b"\0\0")


def check():
    text = general_midi_text()
    quoted = {}
    for line in text.splitlines():
        if line.startswith("//"):
            continue
        number = int(line.split(" ", 1)[0])
        for part in line.split('"')[1::2]:
            quoted.setdefault(part, []).append(number)
    for english, _, _, programme, _ in INSTRUMENTS:
        numbers = quoted.get(english[0], [])
        ordinary = [n for n in numbers if n < 1000]
        if programme and ordinary != [programme]:
            sys.exit("%s must name programme %d once, not %s" % (english[0], programme, ordinary))
        if not programme and (ordinary or sorted(n - 1000 for n in numbers) != [1, 2, 3, 4, 5]):
            sys.exit("%s must be a percussion entry for 1 to 5 lines" % english[0])
    for line in text.splitlines():
        if len(line) > 4095:
            sys.exit("line too long: " + line[:40])


def main():
    check()
    with open(os.path.join(OUT, "GeneralMIDI.txt"), "w", encoding="ascii", newline="\n") as f:
        f.write(general_midi_text())
    for language, suffix in ((0, ""), (1, "D"), (2, "I")):
        with open(os.path.join(OUT, "instrtext" + suffix), "wb") as f:
            f.write(name_list_bytes(language))


if __name__ == "__main__":
    main()
