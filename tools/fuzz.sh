#!/usr/bin/env bash
# Fuzzes the LIKE matcher, the query text and the settings conversions with libFuzzer.
#   tools/fuzz.sh [seconds per target, default 60]
# Builds the program code and the targets with clang (-fsanitize=fuzzer,address,undefined) in
# build-fuzz/ (or $VELATHRA_FUZZ_BUILD), starts each target from its committed corpus and stops
# it after the given time; an input that takes longer than one second counts as a failure. New
# inputs stay in the build folder; a failing input is kept there as crash-*, timeout-* or leak-*.
# To keep an input for every later test run, copy it into tests/fuzz/corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup-common.sh
velathra_ensure_packages clang libclang-rt-14-dev

seconds="${1:-60}"
build="${VELATHRA_FUZZ_BUILD:-build-fuzz}"
jobs="$(velathra_jobs)"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# Coverage instrumentation for all program code, so the fuzzer sees the paths it opens there.
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DVELATHRA_TESTS=ON -DVELATHRA_FUZZ=ON -DVELATHRA_WERROR=OFF \
    -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=fuzzer-no-link $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_like fuzz_query fuzz_settings

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
status=0
total=0
for name in like query settings; do
    work="$build/fuzz-work/$name"
    mkdir -p "$work/corpus" "$work/artifacts"
    log="$work/fuzz.log"
    echo "Fuzzing $name for $seconds s"
    # The first folder receives the new inputs; the committed corpus is only read.
    if ! "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "tests/fuzz/corpus/$name" >"$log" 2>&1; then
        status=1
        tail -n 60 "$log"
        echo "fuzz_$name FAILED; the input is in $work/artifacts/" >&2
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "  fuzz_$name: ${runs:-0} inputs, $(grep -c . <<<"$(ls "$work/corpus")") in its corpus"
    total=$((total + ${runs:-0}))
done
echo "Inputs fuzzed: $total"
exit $status
