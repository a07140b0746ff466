#!/bin/sh
# One entry point for setting up, building, running the sample and running the tests on Debian 12.
#   ./build.sh setup    install every Debian package the build and the tests need (as root, or through sudo)
#   ./build.sh sample   set up, build the program and read the sample page shipped in samples/ into
#                       build/sample.musicxml
#   ./build.sh test     set up, build with the sanitizers and run every test through CTest, then the reading
#                       figure of the first committed test pages (label "corpus", program build), then every
#                       fuzz target for a short fixed run (tools/fuzz/run.sh ci; longer runs: see its usage)
set -eu
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

PACKAGES="build-essential g++ cmake ninja-build pkg-config git
libgtest-dev libgmock-dev libbenchmark-dev
libicu-dev libtiff-dev libtiff-tools libjpeg-dev zlib1g-dev libpoppler-cpp-dev
libxml2-utils python3 imagemagick locales lilypond python3-mido timidity file
libfreetype-dev fonts-dejavu-core fonts-urw-base35 fonts-freefont-ttf fonts-liberation2 fonts-texgyre fonts-noto-core
clang libclang-rt-14-dev
libfluidsynth-dev fluid-soundfont-gm timgm6mb-soundfont sox libsox-fmt-all
libtesseract-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-deu tesseract-ocr-fra tesseract-ocr-spa tesseract-ocr-ita
tesseract-ocr-dan tesseract-ocr-nld tesseract-ocr-lat
wamerican wngerman wfrench witalian wspanish wdutch wdanish
lilypond-doc-html dict-freedict-eng-deu dict-freedict-eng-fra dict-freedict-eng-ita dict-freedict-eng-spa"

setup() {
    packages
    comma_locale
}

# The formatter's tests need a locale whose decimal separator is a comma.
comma_locale() {
    if locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then return 0; fi
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
    if grep -q '^# *de_DE\.UTF-8 UTF-8' /etc/locale.gen; then
        $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    elif ! grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen; then
        echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    $SUDO locale-gen
}

packages() {
    missing=""
    for p in $PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $p"
        fi
    done
    [ -z "$missing" ] && return 0
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $missing
}

configure() { # dir, extra cmake arguments
    dir=$1; shift
    cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "$@" >/dev/null
}

case "${1:-}" in
setup)
    setup
    ;;
sample)
    setup
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j "$JOBS"
    "$ROOT/build/bin/tessarelle" --read --export-musicxml "$ROOT/build/sample.musicxml" "$ROOT/samples/page.tif"
    echo "The score read from samples/page.tif is in build/sample.musicxml"
    ;;
test)
    setup
    configure build-test -DCMAKE_BUILD_TYPE=Debug -DTESSARELLE_TESTS=ON -DTESSARELLE_SANITIZE=ON
    cmake --build build-test -j "$JOBS"
    (cd build-test && ctest --output-on-failure -j "$JOBS" --timeout 600)
    # The reading figure on the first pages of the committed set, with the program as users run it (no
    # sanitizers), against the figure the README gives.
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARELLE_CORPUS=ON
    cmake --build build -j "$JOBS" --target tessarelle tessarelle_resources tessarelle_pdf
    (cd build && ctest --output-on-failure -L '^corpus$' --timeout 1200)
    exec "$ROOT/tools/fuzz/run.sh" ci
    ;;
*)
    echo "usage: $0 setup|sample|test" >&2
    exit 2
    ;;
esac
