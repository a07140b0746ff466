#!/bin/sh
# One entry point for setting up, building, running the sample and running the tests on Debian 12.
#   ./build.sh setup    install every Debian package the build and the tests need (as root, or through sudo)
#   ./build.sh sample   set up, build the program and run it on the sample page shipped in samples/
#   ./build.sh test     set up, build with the sanitizers and run every test through CTest
set -eu
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

PACKAGES="build-essential g++ cmake ninja-build pkg-config git
libgtest-dev libgmock-dev libbenchmark-dev
libicu-dev libtiff-dev libtiff-tools libjpeg-dev zlib1g-dev libpoppler-cpp-dev
libxml2-utils python3 imagemagick lilypond"

setup() {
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
    exec "$ROOT/build/bin/tessarelle" "$ROOT/samples/page.tif"
    ;;
test)
    setup
    configure build-test -DCMAKE_BUILD_TYPE=Debug -DTESSARELLE_TESTS=ON -DTESSARELLE_SANITIZE=ON
    cmake --build build-test -j "$JOBS"
    cd build-test
    exec ctest --output-on-failure -j "$JOBS" --timeout 600
    ;;
*)
    echo "usage: $0 setup|sample|test" >&2
    exit 2
    ;;
esac
