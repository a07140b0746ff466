#!/usr/bin/env python3
"""Reads the committed pages with the program and scores what it writes against the test suite.

    corpus_run.py --program BIN [--pages N] [--engraver lilypond|musescore] [--readme README.md] [--jobs J]

Each page is read in a fresh home (`tessarelle --read --export-musicxml OUT PAGE`) and OUT is scored with
score_notes.py against the page's MusicXML; a page whose run writes nothing scores as all notes missed.
Prints per page and overall precision, recall and F1 (pitch and value) and the pitch-only F1. With
--readme, the run fails when its overall F1 falls more than 0.02 below the figure the README gives for
that engraver and page count (a line "Corpus figure ENGRAVER N: F1 X").
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import score_notes

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SUITE = os.path.join(ROOT, "tools", "musicxml_corpus", "testsuite")
TOLERANCE = 0.02


def read_page(program, page, out, timeout):
    """Runs the program on the page in a fresh home; answers its exit status and its last error line."""
    home = tempfile.mkdtemp(prefix="tessarelle-corpus-")
    env = {"HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"),
           "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
           "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"}
    if "TESSARELLE_RESOURCES" in os.environ:
        env["TESSARELLE_RESOURCES"] = os.environ["TESSARELLE_RESOURCES"]
    try:
        run = subprocess.run([program, "--read", "--export-musicxml", out, page], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        lines = run.stderr.decode("utf-8", "replace").strip().splitlines()
        return run.returncode, lines[-1] if lines else ""
    except subprocess.TimeoutExpired:
        return -1, "timed out"
    finally:
        shutil.rmtree(home, ignore_errors=True)


def score_page(program, engraver, name, outputs, timeout):
    page = os.path.join(HERE, "pages", engraver, name + ".tif")
    truth = os.path.join(SUITE, name + ".xml")
    read = os.path.join(outputs, name + ".xml")
    status, why = read_page(program, page, read, timeout)
    truth_count = sum(len(bar) for stave in score_notes.read_staves(truth) for bar in stave)
    row = {"page": name, "truth": truth_count, "read": 0, "matched": 0, "pitch_matched": 0,
           "status": status, "why": why if status != 0 else ""}
    if not os.path.exists(read):
        row["why"] = why or "nothing written"
        return row
    try:
        result = score_notes.score(truth, read)["overall"]
    except Exception as error:  # a file the scorer cannot read counts as nothing read
        row["why"] = f"unreadable output: {error}"
        return row
    for key in ("truth", "read", "matched", "pitch_matched"):
        row[key] = result[key]
    return row


def figures(matched, truth, read):
    return score_notes._figures(matched, truth, read)


def readme_figure(readme, engraver, count):
    pattern = re.compile(rf"Corpus figure {engraver} {count}: F1 ([0-9.]+)", re.IGNORECASE)
    with open(readme, encoding="utf-8") as text:
        for line in text:
            found = pattern.search(line)
            if found:
                return float(found.group(1))
    return None


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--pages", type=int, default=0, help="the first N pages of pages.txt (0: all)")
    parser.add_argument("--engraver", default="lilypond")
    parser.add_argument("--readme")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=int, default=300)
    args = parser.parse_args(argv[1:])

    with open(os.path.join(HERE, "pages.txt"), encoding="utf-8") as listed:
        names = [line.strip() for line in listed if line.strip()]
    names = [n for n in names if os.path.exists(os.path.join(HERE, "pages", args.engraver, n + ".tif"))]
    if args.pages > 0:
        names = names[:args.pages]
    if not names:
        print(f"no {args.engraver} pages")
        return 1
    outputs = tempfile.mkdtemp(prefix="tessarelle-corpus-out-")
    try:
        with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            rows = list(pool.map(lambda n: score_page(args.program, args.engraver, n, outputs, args.timeout),
                                 names))
    finally:
        shutil.rmtree(outputs, ignore_errors=True)

    totals = {"truth": 0, "read": 0, "matched": 0, "pitch_matched": 0}
    for row in rows:
        f = figures(row["matched"], row["truth"], row["read"])
        p = figures(row["pitch_matched"], row["truth"], row["read"])
        note = f"  ({row['why']})" if row["why"] else ""
        print(f"{row['page']}: notes {row['truth']} read {row['read']} precision {f['precision']:.3f} "
              f"recall {f['recall']:.3f} F1 {f['f1']:.3f} pitch F1 {p['f1']:.3f} status {row['status']}{note}")
        for key in totals:
            totals[key] += row[key]
    f = figures(totals["matched"], totals["truth"], totals["read"])
    p = figures(totals["pitch_matched"], totals["truth"], totals["read"])
    print(f"overall {args.engraver}, {len(rows)} pages: notes {totals['truth']} read {totals['read']} "
          f"precision {f['precision']:.3f} recall {f['recall']:.3f} F1 {f['f1']:.3f} pitch F1 {p['f1']:.3f}")
    if args.readme:
        figure = readme_figure(args.readme, args.engraver, len(rows))
        if figure is None:
            print(f"the README gives no figure for {args.engraver} on {len(rows)} pages")
            return 1
        if f["f1"] < figure - TOLERANCE:
            print(f"F1 {f['f1']:.3f} is more than {TOLERANCE} below the README's {figure:.3f}")
            return 1
        print(f"F1 {f['f1']:.3f} against the README's {figure:.3f}: within {TOLERANCE}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
