#!/bin/sh
# Builds the fuzz targets (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs them over their seed corpora in tools/fuzz/corpus/.
#   tools/fuzz/run.sh ci                         every target for a short fixed number of runs (CI)
#   tools/fuzz/run.sh long [target] [seconds]    one target, or all, for a while each (default 600 s)
#   tools/fuzz/run.sh seeds                      writes the seeds that the program's own writers make
# Targets: tiff jpeg bmp pdf page_index page_data page_image score_document wave niff. A finding is written to
# build-fuzz/findings/ and makes the run fail; the inputs a long run finds interesting go to
# build-fuzz/corpus/<target>/, beside the committed seeds.
set -eu
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
BUILD="$ROOT/build-fuzz"
SEEDS="$ROOT/tools/fuzz/corpus"
TARGETS="tiff jpeg bmp pdf page_index page_data page_image score_document wave niff"
# Runs of each target in CI: a few seconds each (a PDF input is drawn, page by page: fewer of them).
CI_RUNS=2000
CI_RUNS_PDF=500
JOBS=$(nproc 2>/dev/null || echo 2)

build() {
    # The recognition engine and the stages are left out: nothing a reader calls needs them (it does need
    # the page scale of the assembly folder). Light optimisation and line tables only: quick to build,
    # quick enough to run, findings still name lines.
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=None \
        "-DCMAKE_C_FLAGS=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS=-O1 -gline-tables-only" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESSARELLE_FUZZ=ON \
        "-DTESSARELLE_ONLY=platform;foundation;score;documents;recognition;assembly;shell;view;output;handwriting" \
        >/dev/null
    cmake --build "$BUILD" -j "$JOBS"
}

# target, then libFuzzer's options; the seeds are read, never written.
fuzz() {
    target=$1
    shift
    mkdir -p "$BUILD/findings" "$BUILD/corpus/$target"
    echo "fuzz_$target $*"
    "$BUILD/bin/fuzz_$target" -artifact_prefix="$BUILD/findings/$target-" -timeout=30 -print_final_stats=1 \
        "$@" "$BUILD/corpus/$target" "$SEEDS/$target"
}

case "${1:-}" in
ci)
    build
    for t in $TARGETS; do
        runs=$CI_RUNS
        if [ "$t" = pdf ]; then runs=$CI_RUNS_PDF; fi
        # A fixed seed, so that a CI run is the same run every time.
        fuzz "$t" -runs="$runs" -seed=1
    done
    ;;
long)
    build
    only=${2:-}
    seconds=${3:-600}
    for t in $TARGETS; do
        if [ -z "$only" ] || [ "$only" = "$t" ]; then
            fuzz "$t" -max_total_time="$seconds"
        fi
    done
    ;;
seeds)
    build
    "$BUILD/bin/make_seeds" "$SEEDS"
    ;;
*)
    echo "usage: $0 ci | long [target] [seconds] | seeds" >&2
    exit 2
    ;;
esac
