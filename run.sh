#!/usr/bin/env bash
# Builds the program and opens it on the bundled sample book.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup-common.sh
velathra_ensure_packages
# A folder of its own: ./test.sh builds another configuration into build/, and neither rebuilds
# what the other built.
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELATHRA_TESTS=OFF >/dev/null
cmake --build build-run -j"$(velathra_jobs)" --target velathra sample_book
cd build-run
exec ./velathra "$@"
