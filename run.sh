#!/usr/bin/env bash
# Builds the program and opens it on the bundled sample book.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup-common.sh
velathra_ensure_packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELATHRA_TESTS=OFF >/dev/null
cmake --build build -j"$(velathra_jobs)" --target velathra sample_book
cd build
exec ./velathra
