#!/bin/sh
# Runs one fuzz target for a fixed time: tests/fuzz/run-fuzz.sh BUILD_DIR NAME SECONDS
# The fuzzer grows a working corpus in BUILD_DIR/corpus/NAME from the kept seeds in tests/fuzz/corpus/NAME (which
# it only reads), writes any input that breaks the library to BUILD_DIR/artifacts/NAME/, and its log with the
# final statistics to BUILD_DIR/NAME.log. A failing input fails the run; keep it in the seeds once mended.
set -e
build=$1
name=$2
seconds=$3
seeds=$(dirname "$0")/corpus/$name
mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
"$build/kqfuzz_$name" -max_total_time="$seconds" -timeout=20 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name/" "$build/corpus/$name" "$seeds" > "$build/$name.log" 2>&1 || {
    tail -n 60 "$build/$name.log"
    echo "fuzz target $name failed: see $build/$name.log and $build/artifacts/$name/" >&2
    exit 1
}
grep -E '^#[0-9]+.*(DONE|pulse)|stat::' "$build/$name.log" | tail -n 12
