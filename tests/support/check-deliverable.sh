#!/bin/sh
# Checks a built deliverable: its ELF class and machine, and whether it needs libGL.
#   check-deliverable.sh <library> <ELF32|ELF64> <machine as readelf names it> <needs-gl: yes|no>
set -e
library="$1"; class="$2"; machine="$3"; needsGl="$4"
header=$(readelf -h "$library")
echo "$header" | grep -q "Class: *$class" || { echo "$library: not $class"; exit 1; }
echo "$header" | grep -q "Machine: *$machine" || { echo "$library: not $machine"; exit 1; }
if readelf -d "$library" | grep -q 'NEEDED.*libGL\.so'; then hasGl=yes; else hasGl=no; fi
[ "$hasGl" = "$needsGl" ] || { echo "$library: needs libGL: $hasGl, expected $needsGl"; exit 1; }
echo "$library: $class $machine, libGL needed: $hasGl"
