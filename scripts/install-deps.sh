#!/bin/sh
# Installs the Debian packages the build needs that a fresh Debian 12 machine may lack. As root it runs
# apt-get itself (one update, one install); otherwise it prints the one command to run and fails.
#   scripts/install-deps.sh         what the libraries, their tests and the demo need
#   scripts/install-deps.sh bench   besides, the two peer engines the scene benchmarks link
#   scripts/install-deps.sh fuzz    besides, clang with its sanitizer runtimes and libFuzzer (make fuzz)
set -e

missing=""
need() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" || missing="$missing $1"; }

need cmake
need make
need g++
need g++-multilib        # the i386 deliverable and its tests
need libgl-dev           # glMultMatrixf for the x86-64 deliverable
need googletest          # GoogleTest sources, built in-tree once per architecture
need libbenchmark-dev    # bench/ (x86-64 only)
need binutils            # nm and readelf for the symbol tests
need file
if [ "${1:-}" = bench ]; then
    need libbullet-dev   # bench/kqscene_bullet
    need libode-dev      # bench/kqscene_ode
    need pkgconf         # pkg-config, which bench/Bench.cmake finds them with
fi
if [ "${1:-}" = fuzz ]; then
    need clang-14            # tests/fuzz: the libFuzzer targets are built with clang
    need libclang-rt-14-dev  # clang's AddressSanitizer, UndefinedBehaviorSanitizer and fuzzer runtimes
    need libfuzzer-14-dev
fi

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "installing:$missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
    echo "missing packages:$missing" >&2
    echo "run: sudo apt-get install -y$missing" >&2
    exit 1
fi
