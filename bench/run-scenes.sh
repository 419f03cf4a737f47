#!/bin/sh
# Runs every standard scene in each scene program that was built and prints the table.
#   bench/run-scenes.sh <directory of the programs> [file for the run lines, default <directory>/scenes.txt]
#                       [directory of a kqscene_kq built with KQ_STEP_TIMERS, for the step-cost breakdown]
# Scenes: box and sphere at 1000 and 4000 bodies in 10 layers, and 1000 boxes in one layer; the peers in both
# sleep modes, kqphysics (its own rest rules) once per scene. Each program runs pinned to one CPU when taskset
# exists: BENCH_CPU picks it, by default the last CPU this shell may use.
set -u
dir=$1
out=${2:-$dir/scenes.txt}
timers=${3:-}
here=$(dirname "$0")

pin=""
if command -v taskset > /dev/null 2>&1; then
    cpu=${BENCH_CPU:-$(taskset -pc $$ | sed 's/.*: //' | tr ',-' '\n\n' | tail -n 1)}
    pin="taskset -c $cpu"
    echo "pinned to CPU $cpu"
fi

: > "$out"
run() {
    program=$dir/kqscene_$1
    shift
    [ -x "$program" ] || return 0
    $pin "$program" "$@" | tee -a "$out"
}

for scene in "box 1000 10" "box 4000 10" "sphere 1000 10" "sphere 4000 10" "box 1000 1"; do
    set -- $scene
    run kq --shape "$1" --bodies "$2" --layers "$3"
    for sleep in default matched; do
        run bullet --shape "$1" --bodies "$2" --layers "$3" --sleep "$sleep"
        run ode --shape "$1" --bodies "$2" --layers "$3" --sleep "$sleep"
    done
done

# The breakdown: one repeat of each scene in the build with the phase clocks (its times are not the headline).
if [ -n "$timers" ] && [ -x "$timers/kqscene_kq" ]; then
    for scene in "box 1000 10" "box 4000 10" "sphere 1000 10" "sphere 4000 10" "box 1000 1"; do
        set -- $scene
        $pin "$timers/kqscene_kq" --shape "$1" --bodies "$2" --layers "$3" --repeats 1 | tee -a "$out"
    done
fi

echo
awk -f "$here/scene-table.awk" "$out"
