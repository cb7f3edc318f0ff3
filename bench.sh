#!/usr/bin/env bash
# Builds a release build with the benchmarks, writes the book a hundred times larger, measures
# the reader's operations on the sample book and on the large one against floors measured in the
# same run, times the whole start-up against a process that only shows an empty window (and
# against one that shows nothing but a title and a page of text), and prints one table. Not part of ./test.sh: these are measurements, not tests.
#
#   ./bench.sh                 # everything
#   BENCH_RUNS=40 ./bench.sh   # more start-up runs (default 20 of each)
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup-common.sh
velathra_ensure_packages libbenchmark-dev time

BUILD=build-release
RUNS=${BENCH_RUNS:-20}
REPS=${BENCH_REPETITIONS:-5}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVELATHRA_TESTS=OFF -DVELATHRA_BENCH=ON \
    ${VELATHRA_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD" -j"$(velathra_jobs)" --target bench_operations bench_startup bench_empty_window \
    bench_text_floor sample_book large_book >/dev/null

SMALL="$PWD/$BUILD/korvin.mdb"
LARGE="$PWD/$BUILD/korvin-x100.mdb"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen

# ---- operations --------------------------------------------------------------------------------
for book in small large; do
    file=$SMALL
    [ "$book" = large ] && file=$LARGE
    echo "Measuring the operations on $(basename "$file") ..." >&2
    "$BUILD/bench/bench_operations" --book="$file" --benchmark_repetitions="$REPS" \
        --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_format=csv \
        >"$WORK/ops-$book.csv" 2>"$WORK/ops-$book.err" || { cat "$WORK/ops-$book.err" >&2; exit 1; }
done

# ---- whole-process start-up ---------------------------------------------------------------
# Each run is a fresh process in a folder of its own holding the book as korvin.mdb, with its
# own settings and data folders, so that the search list finds that book and nothing else.
now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }
run_once() {  # run_once <executable> <folder> -> "<microseconds> <peak KiB> <private KiB>"
    local exe=$1 dir=$2 start end
    start=$(now_us)
    (cd "$dir" && XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" HOME="$dir/home" \
        /usr/bin/time -v -o "$dir/time.txt" "$exe" "$dir/private.txt" >/dev/null 2>&1) ||
        { echo "$exe failed" >&2; exit 1; }
    end=$(now_us)
    echo "$((end - start)) $(awk -F': ' '/Maximum resident set size/ {print $2}' "$dir/time.txt") $(cat "$dir/private.txt")"
}
median() { sort -g | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

for book in small large; do
    file=$SMALL
    [ "$book" = large ] && file=$LARGE
    dir="$WORK/start-$book"
    mkdir -p "$dir/config" "$dir/data" "$dir/home"
    cp "$file" "$dir/korvin.mdb"
    echo "Timing the start-up on $(basename "$file"), $RUNS runs of each ..." >&2
    # One of each first, unmeasured, so that all start from warm file caches.
    for exe in bench_startup bench_empty_window bench_text_floor; do
        run_once "$PWD/$BUILD/bench/$exe" "$dir" >/dev/null
    done
    : >"$WORK/start-$book.txt"
    for ((i = 0; i < RUNS; i++)); do
        read -r tp mp ap < <(run_once "$PWD/$BUILD/bench/bench_startup" "$dir")
        read -r te me ae < <(run_once "$PWD/$BUILD/bench/bench_empty_window" "$dir")
        read -r tt mt at < <(run_once "$PWD/$BUILD/bench/bench_text_floor" "$dir")
        echo "$tp $mp $te $me $ap $ae $tt $mt $at" >>"$WORK/start-$book.txt"
    done
    sqlite3 "$file" "SELECT ifnull(sum(length(CAST(body AS BLOB))), 0) + ifnull(sum(length(CAST(note AS BLOB))), 0) FROM tblMain" \
        >"$WORK/text-$book.txt"
done

# ---- the table -------------------------------------------------------------------------------
# median_ms <csv> <benchmark name>: the median real time in milliseconds.
median_ms() {
    awk -F, -v name="\"$2_median\"" '$1 == name {
        t = $3; u = $5; gsub(/"/, "", u)
        if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
        printf "%.3f", t }' "$1"
}

cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
echo
echo "Machine: $(nproc) processors, ${cpu:-unknown CPU}; $(uname -sr); Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo 6), SQLite $(sqlite3 --version | cut -d' ' -f1)"
echo "Books: sample $(basename "$SMALL") ($(sqlite3 "$SMALL" 'SELECT count(*) FROM tblMain') sections, $(cat "$WORK/text-small.txt") bytes of text);" \
    "large $(basename "$LARGE") ($(sqlite3 "$LARGE" 'SELECT count(*) FROM tblMain') sections, $(cat "$WORK/text-large.txt") bytes of text)"
echo "Times are medians of $REPS repetitions, in milliseconds."
echo

row_format="%-58s %10s %10s  %-26s %8s %8s  %s\n"
printf "$row_format" "Operation" "sample" "x100" "held against" "sample" "x100" "target"
printf "$row_format" "" "ms" "ms" "" "ratio" "ratio" ""
printf -- '-%.0s' {1..140}; echo

# ops: benchmark name | label | floor benchmark or fixed limits "ms:<sample>:<large>" | target text
while IFS='|' read -r name label floor target; do
    s=$(median_ms "$WORK/ops-small.csv" "$name")
    l=$(median_ms "$WORK/ops-large.csv" "$name")
    [ -z "$s" ] && s="-"
    [ -z "$l" ] && l="-"
    case "$floor" in
    ms:*)
        IFS=: read -r _ fs fl <<<"$floor"
        against="${fs} ms / ${fl} ms"
        rs=$(awk -v a="$s" -v b="$fs" 'BEGIN { if (a == "-") print "-"; else printf "%.2f", a / b }')
        rl=$(awk -v a="$l" -v b="$fl" 'BEGIN { if (a == "-") print "-"; else printf "%.2f", a / b }')
        ;;
    "")
        against="-"; rs="-"; rl="-"
        ;;
    *)
        fsv=$(median_ms "$WORK/ops-small.csv" "$floor")
        flv=$(median_ms "$WORK/ops-large.csv" "$floor")
        case "$floor" in
        BM_Floor_Scan) against="scan floor" ;;
        *) against="empty window floor" ;;
        esac
        rs=$(awk -v a="$s" -v b="$fsv" 'BEGIN { if (a == "-" || b == "") print "-"; else printf "%.2f", a / b }')
        rl=$(awk -v a="$l" -v b="$flv" 'BEGIN { if (a == "-" || b == "") print "-"; else printf "%.2f", a / b }')
        ;;
    esac
    printf "$row_format" "$label" "$s" "$l" "$against" "$rs" "$rl" "$target"
done <<'EOF'
BM_Floor_Scan|Floor: one scan of tblMain, SQLite's own LIKE '%word%'|||
BM_Floor_EmptyWindow|Floor: an empty window shown, its events processed|||
BM_OpenFirstPage|Open the book, compose and show the first page|BM_Floor_EmptyWindow|see start-up below
BM_PageMove/4|Page move, data control next (4 sections a page)|ms:2:16|ratio <= 1
BM_PageMove/10|Page move, data control next (10 sections a page)|ms:2:16|ratio <= 1
BM_PageJumpWidening|Page scroll bar to page 221 (widening, no section)|ms:2:16|ratio <= 1
BM_PageJump|Page scroll bar to page 300 (a section begins there)|ms:2:16|ratio <= 1
BM_FindNextLastSection|Find Next "zephyrine" (last section), the click|ms:2:16|ratio <= 1
BM_FindFirstAbsent|Find First, a word no section holds, the click|ms:2:16|ratio <= 1
BM_QuerySevenTexts|Query of seven texts (AND/OR), the OK click|||
BM_NoteSearch|Note search, Find First (last note), the click|ms:2:16|ratio <= 1
BM_SearchFindNext|  the search of Find Next alone|BM_Floor_Scan|ratio <= 1.5
BM_SearchFindFirstAbsent|  the search of Find First alone|BM_Floor_Scan|ratio <= 1.5
BM_SearchQuerySevenTexts|  the query of seven texts alone|BM_Floor_Scan|ratio <= 1.5
BM_SearchNote|  the note search alone|BM_Floor_Scan|ratio <= 1.5
BM_FeastSearch|Feast search for a theme ("love")|BM_Floor_Scan|ratio <= 1.5
BM_HeadersIndex|Headers index from the first page (up to 500 lines)|ms:5:5|ratio <= 1
BM_LoadSaveSettings|LoadSettings plus SaveSettings|||
EOF

echo
printf "%-58s %10s %10s  %-26s %8s %8s  %s\n" "Whole-process start-up ($RUNS runs of each, alternately)" "sample" "x100" "" "sample" "x100" "target"
printf -- '-%.0s' {1..140}; echo
for book in small large; do
    awk '{print $1 / 1000}' "$WORK/start-$book.txt" | median >"$WORK/tp-$book"
    awk '{print $3 / 1000}' "$WORK/start-$book.txt" | median >"$WORK/te-$book"
    awk '{print $1 / $3}' "$WORK/start-$book.txt" | median >"$WORK/ratio-$book"
    awk '{print $2}' "$WORK/start-$book.txt" | median >"$WORK/mp-$book"
    awk '{print $4}' "$WORK/start-$book.txt" | median >"$WORK/me-$book"
    awk '{print $5}' "$WORK/start-$book.txt" | median >"$WORK/ap-$book"
    awk '{print $6}' "$WORK/start-$book.txt" | median >"$WORK/ae-$book"
    awk '{print $7 / 1000}' "$WORK/start-$book.txt" | median >"$WORK/tt-$book"
    awk '{print $7 / $3}' "$WORK/start-$book.txt" | median >"$WORK/tratio-$book"
    awk '{print $1 / $7}' "$WORK/start-$book.txt" | median >"$WORK/ptratio-$book"
    awk '{print $8}' "$WORK/start-$book.txt" | median >"$WORK/mt-$book"
    awk '{print $9}' "$WORK/start-$book.txt" | median >"$WORK/at-$book"
done
f() { printf "%.${2:-1}f" "$(cat "$1")"; }
printf "$row_format" "Start-up to the first page, median ms" "$(f "$WORK/tp-small")" "$(f "$WORK/tp-large")" "empty window process" \
    "$(f "$WORK/ratio-small" 2)" "$(f "$WORK/ratio-large" 2)" "ratio <= 1.5 / <= 2"
printf "$row_format" "Empty window process, median ms" "$(f "$WORK/te-small")" "$(f "$WORK/te-large")" "" "" "" ""
printf "$row_format" "Text floor process (a title, one page of text), median ms" "$(f "$WORK/tt-small")" "$(f "$WORK/tt-large")" \
    "empty window process" "$(f "$WORK/tratio-small" 2)" "$(f "$WORK/tratio-large" 2)" ""
printf "$row_format" "Start-up to the first page against the text floor" "" "" "text floor process" \
    "$(f "$WORK/ptratio-small" 2)" "$(f "$WORK/ptratio-large" 2)" ""
mem_limit() { awk -v e="$(cat "$WORK/me-$1")" -v t="$(cat "$WORK/text-$1.txt")" 'BEGIN { printf "%.0f", e + 2 * t / 1024 }'; }
ms=$(mem_limit small)
ml=$(mem_limit large)
printf "$row_format" "Peak memory of the start-up, KiB" "$(f "$WORK/mp-small" 0)" "$(f "$WORK/mp-large" 0)" "empty window + 2 x text" \
    "$(awk -v a="$(cat "$WORK/mp-small")" -v b="$ms" 'BEGIN { printf "%.2f", a / b }')" \
    "$(awk -v a="$(cat "$WORK/mp-large")" -v b="$ml" 'BEGIN { printf "%.2f", a / b }')" "ratio <= 1"
printf "$row_format" "Peak memory of the empty window process, KiB" "$(f "$WORK/me-small" 0)" "$(f "$WORK/me-large" 0)" \
    "limit: $ms / $ml KiB" "" "" ""
printf "$row_format" "Peak memory of the text floor process, KiB" "$(f "$WORK/mt-small" 0)" "$(f "$WORK/mt-large" 0)" \
    "empty window + 2 x text" \
    "$(awk -v a="$(cat "$WORK/mt-small")" -v b="$ms" 'BEGIN { printf "%.2f", a / b }')" \
    "$(awk -v a="$(cat "$WORK/mt-large")" -v b="$ml" 'BEGIN { printf "%.2f", a / b }')" ""
pmem_limit() { awk -v e="$(cat "$WORK/ae-$1")" -v t="$(cat "$WORK/text-$1.txt")" 'BEGIN { printf "%.0f", e + 2 * t / 1024 }'; }
ps=$(pmem_limit small)
pl=$(pmem_limit large)
printf "$row_format" "Private memory at the first page, KiB" "$(f "$WORK/ap-small" 0)" "$(f "$WORK/ap-large" 0)" \
    "empty window + 2 x text" \
    "$(awk -v a="$(cat "$WORK/ap-small")" -v b="$ps" 'BEGIN { printf "%.2f", a / b }')" \
    "$(awk -v a="$(cat "$WORK/ap-large")" -v b="$pl" 'BEGIN { printf "%.2f", a / b }')" "ratio <= 1"
printf "$row_format" "Private memory of the empty window process, KiB" "$(f "$WORK/ae-small" 0)" "$(f "$WORK/ae-large" 0)" \
    "limit: $ps / $pl KiB" "" "" ""
printf "$row_format" "Private memory of the text floor process, KiB" "$(f "$WORK/at-small" 0)" "$(f "$WORK/at-large" 0)" \
    "" "" "" ""

# ==== Books in the Access format ================================================================
# The conversion of tests/data/access/sample-V2000.mdb, by bench/bench_convert, against the floor
# of Debian's own reader doing the same reading in the same run (mdb-export ... tblMain with its
# output thrown away). Then the whole first start on that Access book in the working folder (the
# conversion included; a fresh data folder each run) and the second start (which opens the
# converted book), both against the text floor process, alternately, $RUNS runs of each.
velathra_ensure_packages mdbtools
cmake --build "$BUILD" -j"$(velathra_jobs)" --target bench_convert bench_startup bench_text_floor >/dev/null
ACCESS="$PWD/tests/data/access/sample-V2000.mdb"
echo "Timing the conversion of $(basename "$ACCESS"), $RUNS runs of each ..." >&2
"$BUILD/bench/bench_convert" --book="$ACCESS" --runs="$RUNS" >"$WORK/convert.txt"
adir="$WORK/start-access"
tdir="$WORK/text-access"
mkdir -p "$adir/config" "$adir/data" "$adir/home" "$tdir/config" "$tdir/data" "$tdir/home"
cp "$ACCESS" "$adir/korvin.mdb"
echo "Timing the first and second start on $(basename "$ACCESS"), $RUNS runs of each ..." >&2
run_once "$PWD/$BUILD/bench/bench_startup" "$adir" >/dev/null  # unmeasured, warms the caches
cp "$adir/data/korvin/korvin.mdb" "$tdir/korvin.mdb"          # the text floor reads the converted book
: >"$WORK/start-access.txt"
for ((i = 0; i < RUNS; i++)); do
    rm -rf "$adir/data/korvin"
    read -r t1 m1 _ < <(run_once "$PWD/$BUILD/bench/bench_startup" "$adir")
    [ -f "$adir/data/korvin/korvin.mdb" ] || { echo "the first start converted nothing" >&2; exit 1; }
    read -r t2 m2 _ < <(run_once "$PWD/$BUILD/bench/bench_startup" "$adir")
    read -r tt mt _ < <(run_once "$PWD/$BUILD/bench/bench_text_floor" "$tdir")
    echo "$t1 $t2 $tt $m1 $m2 $mt" >>"$WORK/start-access.txt"
done
cv() { awk -v k="$1" '$1 == k {print $2}' "$WORK/convert.txt"; }
col() { awk -v c="$1" '{print $c / 1000}' "$WORK/start-access.txt" | median; }
colratio() { awk -v a="$1" -v b="$2" '{print $a / $b}' "$WORK/start-access.txt" | median; }
echo
printf "%-58s %10s  %-26s %8s  %s\n" "Books in the Access format (sample-V2000.mdb)" "ms" "held against" "ratio" "target"
printf -- '-%.0s' {1..140}; echo
printf "%-58s %10.3f  %-26s %8s  %s\n" "Floor: mdb-export sample-V2000.mdb tblMain > /dev/null" "$(cv floor_ms)" "-" "-" ""
printf "%-58s %10.3f  %-26s %8.2f  %s\n" "Conversion at start-up (converter, check, placing)" "$(cv conversion_ms)" \
    "mdb-export floor" "$(cv conversion_ratio)" "ratio <= 1.5"
printf "%-58s %10.3f  %-26s %8.2f  %s\n" "  the converter process alone" "$(cv converter_ms)" "mdb-export floor" \
    "$(cv converter_ratio)" ""
printf "%-58s %10.1f  %-26s %8.2f  %s\n" "First start on the Access book (conversion included)" "$(col 1)" \
    "text floor process" "$(colratio 1 3)" ""
printf "%-58s %10.1f  %-26s %8.2f  %s\n" "Second start (the converted book)" "$(col 2)" "text floor process" \
    "$(colratio 2 3)" ""
printf "%-58s %10.1f\n" "Text floor process on the converted book" "$(col 3)"
printf "%-58s %10.0f  %-26s %8.2f\n" "Peak memory of the first start, KiB" \
    "$(awk '{print $4}' "$WORK/start-access.txt" | median)" "text floor process" "$(colratio 4 6)"
