#!/usr/bin/env bash
# Builds the program and opens it on the bundled sample book, or on the book named.
set -euo pipefail
# A book named (./run.sh FILE) is taken from the folder the command was given in; an option's
# value (-platform xcb) is passed as it is.
args=()
previous=""
for a in "$@"; do
    case $a in
        -*) args+=("$a") ;;
        *) case $previous in
               -platform | -display | -style | -session | -qwindowgeometry | -qwindowtitle) args+=("$a") ;;
               *) args+=("$(realpath -m -- "$a")") ;;
           esac ;;
    esac
    previous=$a
done
cd "$(dirname "$0")"
. tools/setup-common.sh
velathra_ensure_packages
# A folder of its own: ./test.sh builds another configuration into build/, and neither rebuilds
# what the other built.
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELATHRA_TESTS=OFF >/dev/null
cmake --build build-run -j"$(velathra_jobs)" --target velathra sample_book
cd build-run
exec ./velathra "${args[@]}"
