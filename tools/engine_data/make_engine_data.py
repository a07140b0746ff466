#!/usr/bin/env python3
"""Writes the smallest text reference file with which the engine starts, under resources/Velnor/:

  Learned/Text                    text references: the 104-byte header with zero counts

The learned references (Learned/fssOLD and Learned/nhOLD) come from tools/refgen, the language data
(Langs/) and the user dictionary (User/dict.txt) from tools/langdata; this file only lets the engine
start and reads nothing in particular.

Usage: make_engine_data.py [OUTPUT_FOLDER]   (default: resources/Velnor of this repository)
"""
import os
import struct
import sys


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = argv[1] if len(argv) > 1 else os.path.join(here, '..', '..', 'resources', 'Velnor')
    write(os.path.join(root, 'Learned', 'Text'), struct.pack('<6i', 0, 0, 0, 0, 0, 0) + bytes(80))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
