#!/usr/bin/env bash
# Builds a release build with the benchmarks, writes the books a hundred and three hundred times
# larger than the sample, and measures on each book the reader's operations against floors
# measured in the same process, their repetitions interleaved at random, and the whole start-up
# from exec to the first page painted and to ready to use on an X display (Xvfb), warm and cold,
# in rounds with the window floor process (the program's windows in plain Qt), a process that
# shows only a page of text and one that shows an empty window, each round in its own order;
# then the start-up's instructions under callgrind. The page moves run once more, without and
# with an accessibility bus. Prints one table and writes build-release/bench.json.
# Not part of ./test.sh: these are measurements, not tests.
#
#   ./bench.sh                           # everything (about twenty minutes on 15 processors)
#   BENCH_REPETITIONS=30 ./bench.sh      # more repetitions of each operation (default 20)
#   BENCH_MIN_TIME=0.2 ./bench.sh        # longer repetitions, in seconds of timed work (default 0.08)
#   BENCH_RUNS=40 ./bench.sh             # more start-up rounds (default 20; BENCH_COLD_RUNS the cold ones)
#   BENCH_OPERATIONS=0 ./bench.sh        # the start-up only
#   BENCH_BUS_ROUNDS=5 ./bench.sh        # more rounds of the page moves without and with an
#                                        # accessibility bus (default 3)
#   BENCH_CALLGRIND_ROUNDS=5 ./bench.sh  # more counts of the start-up under callgrind (default 3)
#   BENCH_BOOKS="sample x100" ./bench.sh # fewer books
#   BENCH_PLATFORM=offscreen ./bench.sh  # the operations headless rather than on Xvfb
#   BENCH_DISPLAY=:92 ./bench.sh         # another display number for Xvfb
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup-common.sh
velathra_ensure_packages libbenchmark-dev time xvfb libxcb1-dev python3 mdbtools dbus at-spi2-core valgrind

BUILD=build-release
RUNS=${BENCH_RUNS:-20}
REPS=${BENCH_REPETITIONS:-20}
MIN_TIME=${BENCH_MIN_TIME:-0.08}
BUS_ROUNDS=${BENCH_BUS_ROUNDS:-3}
BOOKS=${BENCH_BOOKS:-sample x100 x300}
PLATFORM=${BENCH_PLATFORM:-xcb}
DISPLAY_NUMBER=${BENCH_DISPLAY:-:91}

# book <name> -> its file name in the build folder, and its build target
book_file() { case $1 in sample) echo korvin.mdb ;; *) echo "korvin-$1.mdb" ;; esac; }
book_target() { case $1 in sample) echo sample_book ;; x100) echo large_book ;; x300) echo larger_book ;; esac; }

targets=""
for book in $BOOKS; do
    t=$(book_target "$book")
    [ -n "$t" ] || { echo "unknown book $book (sample, x100, x300)" >&2; exit 2; }
    targets="$targets $t"
done
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVELATHRA_TESTS=OFF -DVELATHRA_BENCH=ON \
    ${VELATHRA_CMAKE_ARGS:-} >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD" -j"$(velathra_jobs)" --target bench_operations bench_startup bench_window_floor \
    bench_empty_window bench_text_floor bench_convert $targets >/dev/null

WORK=$(mktemp -d)
XVFB_PID=""
DBUS_PID=""
cleanup() {
    [ -n "$DBUS_PID" ] && kill "$DBUS_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# ---- the X display -------------------------------------------------------------------------
# The start-up is always timed on a display; the operations too unless BENCH_PLATFORM says
# otherwise. The screen is of an ordinary size, so that the main window (98 % of it) and the
# page text box are as large as a reader's.
Xvfb "$DISPLAY_NUMBER" -screen 0 1920x1080x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
socket="/tmp/.X11-unix/X${DISPLAY_NUMBER#:}"
xvfb_failed() {
    cat "$WORK/xvfb.log" >&2
    echo "Xvfb did not start on $DISPLAY_NUMBER (BENCH_DISPLAY picks another display)" >&2
    exit 1
}
for ((i = 0; i < 100; i++)); do
    kill -0 "$XVFB_PID" 2>/dev/null || xvfb_failed
    [ -S "$socket" ] && break
    sleep 0.05
done
# A display already taken makes this Xvfb give up after the socket check could see the other's.
sleep 0.2
{ [ -S "$socket" ] && kill -0 "$XVFB_PID" 2>/dev/null; } || xvfb_failed
export DISPLAY=$DISPLAY_NUMBER

# ---- a session bus -------------------------------------------------------------------------
# A reader's desktop has one; without it every Qt process would start its own through
# dbus-launch and wait for it. One private bus for the start-up processes of the whole run (it
# starts the accessibility bus when the first process asks for it, as a desktop's does).
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$WORK/dbus.txt" ||
    { echo "dbus-daemon did not start" >&2; exit 1; }
STARTUP_BUS=$(sed -n 1p "$WORK/dbus.txt")
DBUS_PID=$(sed -n 2p "$WORK/dbus.txt")
load_start=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- operations ----------------------------------------------------------------------------
# All benchmarks of a book in one process, floors among them, each repeated REPS times, the
# repetitions of all of them shuffled together.
operations() {  # operations <book file> <output name> [benchmark options]; run inside RUN_IN
    local file=$1 name=$2
    shift 2
    "${RUN_IN[@]}" env QT_QPA_PLATFORM="$PLATFORM" "$BUILD/bench/bench_operations" --book="$file" "$@" \
        --benchmark_repetitions="$REPS" --benchmark_enable_random_interleaving=true \
        --benchmark_min_time="$MIN_TIME" --benchmark_display_aggregates_only=true \
        --benchmark_out="$WORK/$name.json" --benchmark_out_format=json \
        >"$WORK/$name.txt" 2>"$WORK/$name.err" || { cat "$WORK/$name.err" >&2; exit 1; }
}
RUN_IN=()
for book in $BOOKS; do
    [ "${BENCH_OPERATIONS:-1}" = 0 ] && break
    file="$PWD/$BUILD/$(book_file "$book")"
    echo "Measuring the operations on $(basename "$file"), $REPS repetitions interleaved ..." >&2
    # The first page holding a huge text is measured on the sample book: the text is the same on
    # every book, and each repetition writes it into a copy of the book.
    only=()
    [ "$book" = sample ] || only=(--benchmark_filter=-Huge)
    operations "$file" "ops-$book" "${only[@]}"
done

# ---- page moves on the accessibility bus ---------------------------------------------------
# The program registers on the accessibility bus whenever there is one, as there is on a
# desktop whether a screen reader is on or not. The page moves and their paint floors once more,
# in a process without a session bus and in one inside a session bus of its own with the
# accessibility bus up, alternately, BUS_ROUNDS rounds; the table pools the rounds.
MOVES=--benchmark_filter='BM_PageMove/|BM_Floor_Paint/'
for book in $BOOKS; do
    file="$PWD/$BUILD/$(book_file "$book")"
    echo "Measuring the page moves on $(basename "$file") without and with an accessibility bus, $BUS_ROUNDS rounds ..." >&2
    for ((i = 0; i < BUS_ROUNDS; i++)); do
        RUN_IN=(env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS)
        operations "$file" "moves-nobus-$book-$i" "$MOVES"
        RUN_IN=(bash bench/accessibility_bus.sh)
        operations "$file" "moves-bus-$book-$i" "$MOVES"
    done
done
RUN_IN=()

# ---- whole-process start-up ----------------------------------------------------------------
# Each run is a fresh process in a folder of its own holding the book as korvin.mdb, with its
# own settings and data folders, so that the search list finds that book and nothing else. The
# process writes when its first page was painted and when a key sent at that moment was
# answered; the times are counted from just before its exec. The window floor builds the
# program's windows from the description bench_startup --describe writes first. Each round runs
# the processes in an order shuffled afresh. Warm rounds follow one unmeasured run of each; before
# every run of a cold round the files the process maps (its binary, Qt's libraries and plugins,
# the fonts and font caches it opened) and the book are evicted from the page cache
# (bench/evict.py), for the program and the window floor alike. Another process joins PROCESSES
# here and in bench/report.py.
PROCESSES="bench_startup bench_window_floor bench_text_floor bench_empty_window"
COLD_PROCESSES="bench_startup bench_window_floor"
COLD_RUNS=${BENCH_COLD_RUNS:-$RUNS}
now_us() { echo "${EPOCHREALTIME/./}"; }
# run_once <executable> <folder> [<maps file>]
#   -> "<us to the paint> <peak KiB> <private KiB at the paint> <us to the key answered> <peak KiB at the paint>"
run_once() {
    local exe=$1 dir=$2 start painted private ready hwm
    rm -f "$dir/painted.txt"
    start=$(now_us)
    (cd "$dir" && XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" HOME="$dir/home" QT_QPA_PLATFORM=xcb \
        DBUS_SESSION_BUS_ADDRESS="$STARTUP_BUS" exec /usr/bin/time -v -o "$dir/time.txt" "$exe" "$dir/painted.txt" ${3:+"$3"} >/dev/null 2>&1) ||
        { echo "$exe failed" >&2; exit 1; }
    read -r painted private ready hwm <"$dir/painted.txt"
    echo "$((painted - start)) $(awk -F': ' '/Maximum resident set size/ {print $2}' "$dir/time.txt") $private" \
        "$((ready - start)) $hwm"
}
# A round: each process once, in a shuffled order; the line lists them in the order given.
round() {  # round <folder> <cold: 0/1> <process>... -> one line
    local dir=$1 cold=$2 exe line=""
    shift 2
    declare -A result
    for exe in $(printf '%s\n' "$@" | shuf); do
        [ "$cold" = 1 ] && python3 bench/evict.py "$dir/evict.txt"
        result[$exe]=$(run_once "$PWD/$BUILD/bench/$exe" "$dir")
    done
    for exe in "$@"; do line="$line ${result[$exe]}"; done
    echo "$line"
}

for book in $BOOKS; do
    file="$PWD/$BUILD/$(book_file "$book")"
    dir="$WORK/start-$book"
    mkdir -p "$dir/config" "$dir/data" "$dir/home"
    cp "$file" "$dir/korvin.mdb"
    echo "Timing the start-up on $(basename "$file"), $RUNS warm and $COLD_RUNS cold rounds ..." >&2
    bench="$PWD/$BUILD/bench"
    (cd "$dir" && XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" HOME="$dir/home" QT_QPA_PLATFORM=xcb \
        DBUS_SESSION_BUS_ADDRESS="$STARTUP_BUS" "$bench/bench_startup" --describe "$dir/windows.json" >/dev/null 2>&1) ||
        { echo "bench_startup could not describe its windows" >&2; exit 1; }
    # One of each first, unmeasured, so that the warm rounds start from warm file caches; it
    # also tells which files a cold start reads.
    for exe in $PROCESSES; do
        run_once "$PWD/$BUILD/bench/$exe" "$dir" "$dir/maps-$exe.txt" >/dev/null
    done
    { for exe in $COLD_PROCESSES; do cat "$dir/maps-$exe.txt"; done
      echo "$dir/korvin.mdb"; echo "$dir/windows.json"; } | sort -u >"$dir/evict.txt"
    : >"$WORK/start-$book.txt"
    : >"$WORK/cold-$book.txt"
    for ((i = 0; i < RUNS; i++)); do
        # shellcheck disable=SC2086
        round "$dir" 0 $PROCESSES >>"$WORK/start-$book.txt"
    done
    for ((i = 0; i < COLD_RUNS; i++)); do
        # shellcheck disable=SC2086
        round "$dir" 1 $COLD_PROCESSES >>"$WORK/cold-$book.txt"
    done
done

# ---- instructions of the start-up ---------------------------------------------------------------
# The start-up of the program and of the window floor on the sample book under callgrind, whose
# counts the shared machine's other work does not move: the instructions up to the first paint
# and up to the key answered (the processes dump their counts at those moments). A count moves a
# little from run to run all the same (the threads of a Qt process, the session bus and the display
# answer in their own time: one floor run in a full bench counted 4 M fewer than the usual 124 M),
# so each is taken CALLGRIND_ROUNDS times, the two processes in turn, and the report takes medians.
CALLGRIND_BOOKS=${BENCH_CALLGRIND_BOOKS:-sample}
CALLGRIND_ROUNDS=${BENCH_CALLGRIND_ROUNDS:-3}
: >"$WORK/callgrind.txt"
for book in $CALLGRIND_BOOKS; do
    dir="$WORK/start-$book"
    [ -d "$dir" ] || continue
    echo "Counting the instructions of the start-up on $book under callgrind, $CALLGRIND_ROUNDS rounds ..." >&2
    bench="$PWD/$BUILD/bench"
    for ((round = 0; round < CALLGRIND_ROUNDS; round++)); do
        order="bench_startup bench_window_floor"
        [ $((round % 2)) = 1 ] && order="bench_window_floor bench_startup"
        for exe in $order; do
            rm -f "$dir"/callgrind.*
            (cd "$dir" && XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" HOME="$dir/home" QT_QPA_PLATFORM=xcb \
                DBUS_SESSION_BUS_ADDRESS="$STARTUP_BUS" valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.%p" "$bench/$exe" \
                "$dir/painted.txt" >/dev/null 2>&1) || { echo "$exe failed under callgrind" >&2; exit 1; }
            # The first dump is the first paint, the second the key answered.
            paint=$(awk '/^summary:|^totals:/ {print $2; exit}' "$(ls "$dir"/callgrind.*.1)")
            key=$(awk '/^summary:|^totals:/ {print $2; exit}' "$(ls "$dir"/callgrind.*.2)")
            echo "$book $exe $paint $((paint + key))" >>"$WORK/callgrind.txt"
        done
    done
done

# ---- a book in the Access format --------------------------------------------------------------
# The conversion of tests/data/access/sample-V2000.mdb (the sample book with five notes) by
# bench/bench_convert, against the floor of Debian's own reader doing the same reading in the same
# run (mdb-export ... tblMain, its output thrown away). Then the whole first start on that Access
# book in the working folder (the conversion included; a fresh data folder each round) and the
# second start (which opens the converted book like any book), both alternately with the text
# floor process on the converted book, RUNS rounds.
ACCESS="$PWD/tests/data/access/sample-V2000.mdb"
echo "Timing the conversion of $(basename "$ACCESS"), $RUNS runs of each ..." >&2
"$BUILD/bench/bench_convert" --book="$ACCESS" --runs="$RUNS" >"$WORK/convert.txt"
adir="$WORK/start-access"
tdir="$WORK/text-access"
mkdir -p "$adir/config" "$adir/data" "$adir/home" "$tdir/config" "$tdir/data" "$tdir/home"
cp "$ACCESS" "$adir/korvin.mdb"
echo "Timing the first and second start on $(basename "$ACCESS"), $RUNS rounds ..." >&2
run_once "$PWD/$BUILD/bench/bench_startup" "$adir" >/dev/null  # unmeasured, warms the caches
[ -f "$adir/data/korvin/korvin.mdb" ] || { echo "the first start converted nothing" >&2; exit 1; }
cp "$adir/data/korvin/korvin.mdb" "$tdir/korvin.mdb"           # the text floor reads the converted book
run_once "$PWD/$BUILD/bench/bench_text_floor" "$tdir" >/dev/null
: >"$WORK/start-access.txt"
for ((i = 0; i < RUNS; i++)); do
    rm -rf "$adir/data/korvin"
    first=$(run_once "$PWD/$BUILD/bench/bench_startup" "$adir")
    [ -f "$adir/data/korvin/korvin.mdb" ] || { echo "the first start converted nothing" >&2; exit 1; }
    second=$(run_once "$PWD/$BUILD/bench/bench_startup" "$adir")
    text=$(run_once "$PWD/$BUILD/bench/bench_text_floor" "$tdir")
    echo "$first $second $text" >>"$WORK/start-access.txt"
done

# ---- the table and bench.json --------------------------------------------------------------
# The raw runs are kept beside bench.json, so that the table can be made again from them.
rm -rf "$BUILD/bench-raw"
mkdir -p "$BUILD/bench-raw"
cp "$WORK"/*.txt "$BUILD/bench-raw/"
cp "$WORK"/ops-*.json "$BUILD/bench-raw/" 2>/dev/null || true
cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
machine="$(nproc) processors, ${cpu:-unknown CPU}, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo);"
machine="$machine $(uname -sr); Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo 6), SQLite $(sqlite3 --version | cut -d' ' -f1)"
args=()
for book in $BOOKS; do
    file="$PWD/$BUILD/$(book_file "$book")"
    rows=$(sqlite3 "$file" 'SELECT count(*) FROM tblMain')
    text=$(sqlite3 "$file" "SELECT ifnull(sum(length(CAST(body AS BLOB))), 0) + ifnull(sum(length(CAST(note AS BLOB))), 0) FROM tblMain")
    args+=(--book "$book:$(basename "$file"):$rows:$text:$WORK/ops-$book.json:$WORK/start-$book.txt:$WORK/cold-$book.txt")
    without=() on_bus=()
    for ((i = 0; i < BUS_ROUNDS; i++)); do
        without+=("$WORK/moves-nobus-$book-$i.json")
        on_bus+=("$WORK/moves-bus-$book-$i.json")
    done
    # BENCH_BUS_ROUNDS=0 leaves the table of page moves with and without a bus out.
    if [ "$BUS_ROUNDS" -gt 0 ]; then
        args+=(--moves "$book:$(IFS=,; echo "${without[*]}"):$(IFS=,; echo "${on_bus[*]}")")
    fi
done
echo
load="load average $load_start at the start of the run, $(cut -d' ' -f1-3 /proc/loadavg) at its end;"
load="$load run on processors $(taskset -pc $$ 2>/dev/null | awk -F': ' '{print $2}')"
python3 bench/report.py "${args[@]}" --machine "$machine" --load "$load" --platform "$PLATFORM" \
    --repetitions "$REPS" --access "sample-V2000.mdb:$WORK/convert.txt:$WORK/start-access.txt" --callgrind "$WORK/callgrind.txt" \
    --out "$BUILD/bench.json"
