#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (or $VELATHRA_ASAN_BUILD) and runs the whole test suite headless. Fails on a failing
# test and on any sanitizer report, also one from a program that a test starts and whose exit
# status it does not look at.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup-common.sh
velathra_ensure_packages $VELATHRA_TEST_PACKAGES

build="${VELATHRA_ASAN_BUILD:-build-asan}"
jobs="$(velathra_jobs)"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# -O1 keeps the instrumented build and its test run short enough; warnings are the plain
# build's business (optimisation changes which ones the compiler finds).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVELATHRA_TESTS=ON -DVELATHRA_WERROR=OFF \
    -DCMAKE_CXX_FLAGS="-O1 -g $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" -j"$jobs"

reports="$(cd "$build" && pwd)/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Qt keeps some allocations until the process ends; those are not leaks of this program.
# AddressSanitizer writes its reports to files, so that one from a program whose output a test
# throws away is seen too. UndefinedBehaviorSanitizer writes to the error output only (its
# log_path is not honoured next to AddressSanitizer); its reports are found in the test log.
export ASAN_OPTIONS="detect_leaks=0:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs") || status=1
if compgen -G "$reports/*" >/dev/null; then
    for f in "$reports"/*; do
        echo "==== $f"
        cat "$f"
    done
    echo "AddressSanitizer reports were written (above)." >&2
    status=1
fi
# The output of every test, the passing ones included.
if grep -n -E "runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer" \
    "$build/Testing/Temporary/LastTest.log"; then
    echo "Sanitizer reports in the test output (above; $build/Testing/Temporary/LastTest.log)." >&2
    status=1
fi
[ $status -eq 0 ] && echo "Sanitizer run clean."
exit $status
