#!/bin/sh
# Installs a build into a fresh prefix and builds a C++ host and a C host against that tree alone: the umbrella
# headers must find every header they include there, and the hosts must link against the installed library.
#   check-install.sh <build dir> <library name> <c++ compiler> <c compiler> <source dir> [compiler flag...]
# The flags are those of the build: -m32 for i386, the sanitizer flags for the sanitizer build.
set -e
build="$1"; library="$2"; cxx="$3"; cc="$4"; source="$5"
shift 5
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
[ -f "$prefix/include/kq/kqphysics.h" ] && [ -f "$prefix/include/kq/kqflat.h" ] || { echo "umbrellas not installed"; exit 1; }
libdir=$(dirname "$(find "$prefix" -name "lib$library.so" | head -n 1)")
[ -f "$libdir/lib$library.so" ] || { echo "lib$library.so not installed"; exit 1; }
[ ! -d "$prefix/include/kq/src" ] || { echo "private headers installed"; exit 1; }
$cxx "$@" -std=c++17 -Wall -Wextra -Werror -I"$prefix/include" "$source/InstalledHost.cpp" \
    -L"$libdir" -l"$library" -o "$prefix/cxxhost"
$cc "$@" -std=c11 -Wall -Wextra -Werror -I"$prefix/include" "$source/InstalledHost.c" \
    -L"$libdir" -l"$library" -o "$prefix/chost"
LD_LIBRARY_PATH="$libdir" "$prefix/cxxhost"
LD_LIBRARY_PATH="$libdir" "$prefix/chost"
echo "installed tree: both hosts build and run"
