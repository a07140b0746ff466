#!/usr/bin/env python3
"""Reads corpus pages with the program and keeps what each run gives, so that two builds, two machine
loads or many repeats of one page can be compared byte for byte.

    same_runs.py --program build/bin/tessarelle --out DIR [--engraver lilypond] [--pages 33a-Spanners,...]
                 [--repeat K] [--jobs N] [--wrap "taskset -c 0"] [--against OTHER_DIR]

Each page is read in a fresh home (`--read --export-musicxml`); DIR/NAME.rK.xml, .err and .status hold the
MusicXML, standard error and exit status of repeat K. Every repeat is compared with repeat 0, and with
--against, repeat 0 with that folder's repeat 0. Answers 1 when anything differs.
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = os.path.join(os.path.dirname(HERE), "score_notes", "pages")
LISTED = os.path.join(os.path.dirname(HERE), "score_notes", "pages.txt")


def read_page(program, wrap, page, stem, timeout):
    home = tempfile.mkdtemp(prefix="tessarelle-same-")
    env = {"HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"),
           "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
           "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"}
    for name in ("TESSARELLE_RESOURCES", "TSAN_OPTIONS", "ASAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    xml = stem + ".xml"
    try:
        run = subprocess.run(wrap + [program, "--read", "--export-musicxml", xml, page], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
        status, err = run.returncode, run.stderr
    except subprocess.TimeoutExpired:
        status, err = -1, b"timed out\n"
    finally:
        shutil.rmtree(home, ignore_errors=True)
    with open(stem + ".err", "wb") as f:
        f.write(err)
    with open(stem + ".status", "w") as f:
        f.write(f"{status}\n")


def contents(stem):
    parts = []
    for ext in (".xml", ".err", ".status"):
        try:
            with open(stem + ext, "rb") as f:
                parts.append(f.read())
        except OSError:
            parts.append(None)
    return parts


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--engraver", default="lilypond")
    parser.add_argument("--pages", default="", help="names separated by commas (default: every listed page)")
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--wrap", default="", help="a command the program is run under")
    parser.add_argument("--against", default="")
    parser.add_argument("--timeout", type=int, default=600)
    args = parser.parse_args(argv[1:])

    if args.pages:
        names = args.pages.split(",")
    else:
        with open(LISTED, encoding="utf-8") as listed:
            names = [line.strip() for line in listed if line.strip()]
    names = [n for n in names if os.path.exists(os.path.join(PAGES, args.engraver, n + ".tif"))]
    os.makedirs(args.out, exist_ok=True)
    program = os.path.abspath(args.program)
    wrap = shlex.split(args.wrap)
    jobs = [(n, k) for k in range(max(1, args.repeat)) for n in names]
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        list(pool.map(lambda job: read_page(program, wrap, os.path.join(PAGES, args.engraver, job[0] + ".tif"),
                                            os.path.join(args.out, f"{job[0]}.r{job[1]}"), args.timeout),
                      jobs))

    differ = 0
    for n in names:
        first = contents(os.path.join(args.out, f"{n}.r0"))
        for k in range(1, max(1, args.repeat)):
            if contents(os.path.join(args.out, f"{n}.r{k}")) != first:
                print(f"{n}: repeat {k} differs from repeat 0")
                differ += 1
        if args.against and contents(os.path.join(args.against, f"{n}.r0")) != first:
            print(f"{n}: differs from {args.against}")
            differ += 1
    print(f"{len(names)} pages, {len(jobs)} runs, {differ} differences")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
