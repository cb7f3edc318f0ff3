#!/usr/bin/env bash
# Builds the program and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup-common.sh
velathra_ensure_packages $VELATHRA_TEST_PACKAGES
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug -DVELATHRA_TESTS=ON ${VELATHRA_CMAKE_ARGS:-} >/dev/null
cmake --build build -j"$(velathra_jobs)"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(velathra_jobs)"
