#!/usr/bin/env python3
"""Writes the smallest set of engine data files with which the engine starts, under resources/Velnor/:

  User/dict.txt                   an empty user dictionary
  Langs/<language>/langdata.txt   language data that parses, each known symbol with a lone cost
  Langs/<language>/sylngram.bin   letter n-gram tables with every cost the same (27 letters, 20,962 bytes)

for each text language of the engine. The learned references (Learned/fssOLD, Learned/nhOLD and Learned/Text) come
from tools/refgen and the real language tables from their own generators; these files only let the
engine start and read nothing in particular. The engine's
text code is Windows Latin 1: the language's own letters are written as single bytes of that code.

Usage: make_engine_data.py [OUTPUT_FOLDER]   (default: resources/Velnor of this repository)
"""
import os
import struct
import sys

LANGUAGES = {
    'Danish': 'æøåÆØÅ',
    'Dutch': 'éëïèÉËÏ',
    'English': '',
    'French': 'àâçéèêëîïôùûüÿœÀÂÇÉÈÊËÎÏÔÙÛÜŸŒ',
    'German': 'äöüßÄÖÜ',
    'Italian': 'àèéìíòóùúÀÈÉÌÍÒÓÙÚ',
    'Latin': '',
    'Spanish': 'áéíñóúüÁÉÍÑÓÚÜ¡¿',
}

LOWER = 'abcdefghijklmnopqrstuvwxyz'
UPPER = LOWER.upper()
DIGITS = '0123456789'

COSTS = [
    ('tgramtowordfreq_len3', 10), ('tgramtowordfreq_len4', 10), ('tgramtowordfreq_per1', 10),
    ('notindictcost', 100), ('wierdtgramcharcost', 60), ('ucifornonucicost', 50), ('blockcapscost', 20),
    ('twoletterwordcost', 20), ('wordtoolongcost', 100), ('inuserdictcost', 10), ('wierdcost', 200),
    ('wierdperlencost', 40), ('nodictwordcost', 30), ('nodictwordperlencost', 15), ('numbercost', 20),
    ('numberperlencost', 5), ('numberperlensqcostx10', 1), ('wordseparatorcost', 10),
    ('apostropheesscost', 5), ('knownpuncper1cost', 5), ('unknownpuncper1cost', 30), ('badpuncper1cost', 80),
]


def latin1(text):
    return text.encode('cp1252')


def langdata(extra):
    lower_extra = ''.join(c for c in extra if c.islower())
    upper_extra = ''.join(c for c in extra if c.isupper())
    other_extra = ''.join(c for c in extra if not c.isalpha())
    letters = LOWER + UPPER + extra.replace(other_extra, '') if other_extra else LOWER + UPPER + extra
    punctuation_before = '(["\'' + other_extra
    punctuation_after = ')].,;:!?"\''
    known = letters + DIGITS + "().,;:!?'\"-&[]" + other_extra
    classes = [
        ('knownsymbols', known),
        ('wordstart', letters),
        ('wordend', letters),
        ('wordmiddle', letters + "'-"),
        ('mustbeword', letters),
        ('numberstart', DIGITS),
        ('numberend', DIGITS),
        ('numbermiddle', DIGITS + '.,'),
        ('mustbenumber', DIGITS),
        ('wordseparator', '-'),
        ('hyphenator', '-'),
        ('styleindicator', LOWER + UPPER),
        ('widthindicator', 'mwMW'),
        ('couldbegraphic', '-.'),
        ('uppercase', UPPER + upper_extra),
        ('lowercase', LOWER + lower_extra),
        ('okbeforeword', punctuation_before),
        ('okafterword', punctuation_after),
        ('okbeforenumber', '($'),
        ('okafternumber', ').,;:%'),
    ]
    out = [b'SymbolTypesStart']
    for key, chars in classes:
        out.append(key.encode() + b' ' + latin1(chars))
    out.append(b'SymbolTypesEnd')
    out.append(b'PuncStringsStart')
    out.append(b'beforeword ( [ " \'')
    out.append(b'afterword ) ] . , ; : ! ? " \'')
    out.append(b'beforenumber ( $')
    out.append(b'afternumber ) . , %')
    out.append(b'PuncStringsEnd')
    out.append(b'DictionaryCostsStart')
    for key, value in COSTS:
        out.append(('%s %d' % (key, value)).encode())
    out.append(b'DictionaryCostsEnd')
    out.append(b'LoneCostsStart')
    for ch in known:
        cost = 40 if ch.isalpha() or ch.isdigit() else 60
        out.append(latin1(ch) + (' %d' % cost).encode())
    out.append(b'LoneCostsEnd')
    out.append(b'UnsafeStringSegStart')
    out.append(b'unsafesegs rn cl vv li')
    out.append(b'unsafeingoodword rn cl')
    out.append(b'UnsafeStringSegsEnd')
    return b'\n'.join(out) + b'\n'


def sylngram():
    n = 27
    letter_map = bytearray([255] * 256)
    for i, ch in enumerate(LOWER):
        letter_map[ord(ch)] = i
        letter_map[ord(ch.upper())] = i
    flat = 128
    data = struct.pack('<i', n) + bytes(256) + bytes(letter_map)
    data += bytes([flat] * n) + bytes(n % 4)
    data += bytes([flat] * n * n) + bytes((n * n) % 4)
    data += bytes([flat] * n * n * n) + bytes((n * n * n) % 4)
    assert len(data) == 20962
    return data


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = argv[1] if len(argv) > 1 else os.path.join(here, '..', '..', 'resources', 'Velnor')
    write(os.path.join(root, 'User', 'dict.txt'), b'')
    for language, extra in sorted(LANGUAGES.items()):
        write(os.path.join(root, 'Langs', language, 'langdata.txt'), langdata(extra))
        write(os.path.join(root, 'Langs', language, 'sylngram.bin'), sylngram())
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
