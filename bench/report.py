#!/usr/bin/env python3
"""Turns the measurements of one ./bench.sh run into its table and into bench.json.

The operations come from Google Benchmark's JSON output, one file per book, holding every
repetition; medians and spreads are computed here from the repetitions. The start-up comes
from bench.sh's own runs, one line per round of the three processes.

A row of the table is an entry of OPERATIONS or STARTUP below; a later benchmark joins the
table by adding its entry there (and its benchmark to bench_operations, or its process to
bench.sh).
"""

import argparse
import json
import os
import statistics
import sys

# ---- the operations ------------------------------------------------------------------------
# (benchmark, label, floor, target)
#   floor:  None, or the floor's key in FLOORS
#   target: None, or the largest ratio allowed on every book, or a dict of book -> ratio for a
#           target that holds on some books only
FLOORS = {
    "scan": ("scan floor", ["BM_Floor_Scan/zephyrine"]),
    "scanabsent": ("scan floor, absent word", ["BM_Floor_Scan/absent"]),
    "scannote": ("scan floor of the notes", ["BM_Floor_Scan/note"]),
    "scanquery": ("scan floor, seven texts", ["BM_Floor_Scan/query"]),
    "scanlove": ("scan floor, \"love\"", ["BM_Floor_Scan/love"]),
    "empty": ("empty window floor", ["BM_Floor_EmptyWindow"]),
    "paint4": ("paint floor, 4 a page", ["BM_Floor_Paint/4"]),
    "paint10": ("paint floor, 10 a page", ["BM_Floor_Paint/10"]),
    "jump": ("paint floor, the jump", ["BM_Floor_PaintJump"]),
    "backforward": ("paint floor, Back/Forward", ["BM_Floor_PaintBackForward"]),
    "walk": ("row walk floor", ["BM_Floor_Walk/body"]),
    "walknote": ("row walk floor, notes", ["BM_Floor_Walk/note"]),
    "walkquery": ("row walk floor, +rowid/ID/page", ["BM_Floor_Walk/query"]),
    "plainword": ("the plain word", ["BM_SearchPattern/plain"]),
    "scrollbar": ("scroll bar floor", ["BM_Floor_ScrollBar"]),
    "listheaders": ("list-window floor", ["BM_Floor_ListWindowHeaders"]),
    "listnotes": ("list-window floor", ["BM_Floor_ListWindowNotes"]),
    "scanpaint": ("scan + paint floors", ["BM_Floor_Scan/zephyrine", "BM_Floor_Paint/4"]),
    "absentpaint": ("scan + paint floors", ["BM_Floor_Scan/absent", "BM_Floor_Paint/4"]),
    "notepaint": ("scan + paint floors", ["BM_Floor_Scan/note", "BM_Floor_Paint/4"]),
    "querypaint": ("scan + paint floors", ["BM_Floor_Scan/query", "BM_Floor_Paint/4"]),
    "open": ("the ordinary first page", ["BM_OpenFirstPage"]),
    "import": ("notes read + rows written", ["BM_Floor_ImportNotes"]),
    "findallopen": ("scan + list floors", ["BM_Floor_ScanFindAll/mercy", "BM_Floor_PaintFindAllList/0"]),
    "findallchange": ("scan + list floors", ["BM_Floor_ScanFindAll/the", "BM_Floor_PaintFindAllList/1"]),
    "scanmercy": ("scan floor, \"mercy\"", ["BM_Floor_ScanFindAll/mercy"]),
    "scanthe": ("scan floor, \"the\"", ["BM_Floor_ScanFindAll/the"]),
}

LARGE_BOOKS = {"x100": 1.0, "x300": 1.0}
WALK_TARGET = {"x100": 1.2, "x300": 1.2}
QUERY_TARGET = {"x100": 1.5, "x300": 1.5}

# Targets in milliseconds besides the ratio: benchmark -> {book: ms}.
MAX_MS = {"BM_AllNotesOpen": {"sample": 16.0, "x100": 16.0}, "BM_FindAllChange": {"sample": 16.0}}
# A first page that holds a huge text: shown within a few seconds, and the reader's key, the
# pointer and a page move answered at once. These run on the sample book only (the huge text
# is the same on every book, and writing it into the larger books would only lengthen the run).
HUGE = ["note of 10 MB, one line", "note of 10 MB in lines", "body of 50 MB, one line", "body of 50 MB in lines"]
for kind in range(len(HUGE)):
    MAX_MS[f"BM_OpenHugeFirstPage/{kind}"] = {"sample": 3000.0}
    MAX_MS[f"BM_HugeFirstPageKeystroke/{kind}"] = {"sample": 50.0}
    MAX_MS[f"BM_HugeFirstPageMove/{kind}"] = {"sample": 500.0}
# A paste of five million characters in one line is refused, and the key after it takes a frame.
MAX_MS["BM_HugePasteRefusedThenKey"] = {"sample": 16.7}

OPERATIONS = [
    ("BM_Floor_Scan/zephyrine", "Floor: one scan of tblMain, SQLite's own LIKE '%zephyrine%'", None, None),
    ("BM_Floor_Scan/absent", "Floor: the same for a word no section holds", None, None),
    ("BM_Floor_Scan/note", "Floor: the same over the notes", None, None),
    ("BM_Floor_Scan/query", "Floor: the seven texts of the query, rowid, ID and page", None, None),
    ("BM_Floor_Scan/love", "Floor: LIKE '%love%', rowid, ID and page", None, None),
    ("BM_Floor_EmptyWindow", "Floor: an empty window shown and painted", None, None),
    ("BM_Floor_Paint/4", "Floor: bare text box, the pages of 4 sections, painted", None, None),
    ("BM_Floor_Paint/10", "Floor: bare text box, the pages of 10 sections, painted", None, None),
    ("BM_Floor_PaintJump", "Floor: bare text box, page 1 then page 300, painted", None, None),
    ("BM_Floor_PaintBackForward", "Floor: bare text box, page 1 then the last page, painted", None, None),
    ("BM_Floor_ScanNotes", "Floor: one scan of tblMain for the notes, SQLite's own trim", None, None),
    ("BM_Floor_Walk/body", "Floor: row walk of tblMain reading body, prepared once", None, None),
    ("BM_Floor_Walk/note", "Floor: row walk of tblMain reading note, prepared once", None, None),
    ("BM_Floor_Walk/query", "Floor: row walk reading rowid, ID, page and body", None, None),
    ("BM_Floor_ScrollBar", "Floor: bare scroll bar, page 1 then page 221, painted", None, None),
    ("BM_Floor_ListWindowHeaders", "Floor: list window of the headers' size, filled, painted", None, None),
    ("BM_Floor_ListWindowNotes", "Floor: list window of the all-notes size, filled, painted", None, None),
    ("BM_OpenFirstPage", "Open the book, compose and paint the first page", "empty", None),
    ("BM_OpenBookChecked", "  the book opened and checked whole (quick_check), not on that path", None, None),
    ("BM_OpenRowList", "  the whole row list read (rowid, ID, page), not on that path", None, None),
    ("BM_OpenRest", "After the first paint: the check and the rest of the row list", None, None),
    ("BM_PageMove/4", "Page move, data control next (4 sections a page)", "paint4", 1.3),
    ("BM_PageMove/10", "Page move, data control next (10 sections a page)", "paint10", 1.3),
    ("BM_PageJump", "Page scroll bar to page 300 (a section begins there)", "jump", 1.3),
    ("BM_PageJumpWidening", "Page scroll bar to page 221 (widening, no section)", "scrollbar", 1.3),
    ("BM_BackForward", "Back, then Forward (first page, last page), each painted", "backforward", 1.3),
    ("BM_AllNotesOpen", "All notes window opened and painted (1,000 notes, or every section)", "listnotes", 1.3),
    ("BM_HeadersIndex", "Headers index from the first page (up to 500 lines)", "listheaders", 1.15),
    ("BM_FindNextLastSection", "Find Next \"zephyrine\" (last section), the click", "scanpaint", None),
    ("BM_FindFirstAbsent", "Find First, a word no section holds, the click", "absentpaint", None),
    ("BM_QuerySevenTexts", "Query of seven texts (AND/OR), the OK click", "querypaint", None),
    ("BM_NoteSearch", "Note search, Find First (last note), the click", "notepaint", None),
    ("BM_SearchFindNext", "  the search of Find Next alone", "walk", WALK_TARGET),
    ("BM_SearchFindFirstAbsent", "  the search of Find First alone", "walk", WALK_TARGET),
    ("BM_SearchQuerySevenTexts", "  the query of seven texts alone", "walkquery", QUERY_TARGET),
    ("BM_SearchNote", "  the note search alone", "walknote", WALK_TARGET),
    ("BM_SearchFindNext", "    the same against SQLite's LIKE scan", "scan", None),
    ("BM_SearchQuerySevenTexts", "    the query against SQLite's seven LIKEs", "scanquery", None),
    ("BM_SearchPattern/plain", "Find First *quillowbrand* alone (no match)", "walk", None),
    ("BM_SearchPattern/list", "  *[Qq]uillowbrand* (a character list)", "plainword", 3.0),
    ("BM_SearchPattern/digit", "  *quillowbrand#* (a digit)", "plainword", 3.0),
    ("BM_FeastSearch", "Feast search for a theme (\"love\")", "scanlove", LARGE_BOOKS),
    ("BM_Floor_ScanFindAll/mercy", "Floor: LIKE '%mercy%', rowid, ID, number, page and text", None, None),
    ("BM_Floor_ScanFindAll/the", "Floor: LIKE '%the%', rowid, ID, number, page and text", None, None),
    ("BM_Floor_PaintFindAllList/0", "Floor: bare list in a window of its own, the lines of \"mercy\"", None, None),
    ("BM_Floor_PaintFindAllList/1", "Floor: the bare list given the lines of \"the\" instead", None, None),
    ("BM_FindAllOpen", "Find All opened on \"mercy\", its list painted", "findallopen", 1.3),
    ("BM_FindAllChange", "  the text changed to \"the\", after the pause, repainted", "findallchange", 1.3),
    ("BM_FindAllSearch/mercy", "  the search of the list alone, \"mercy\", every match counted", "scanmercy", None),
    ("BM_FindAllSearch/the", "  the same for \"the\"", "scanthe", None),
    ("BM_LoadSaveSettings", "LoadSettings plus SaveSettings", None, None),
    ("BM_Floor_ImportNotes", "Floor: the other copy's notes read, as many rows written, one transaction", None, None),
    ("BM_ImportNotes", "Import Notes of a copy with every note changed (1,000 joined)", "import", {"x100": 1.5}),
] + [row for k in range(len(HUGE)) for row in (
    (f"BM_OpenHugeFirstPage/{k}", f"First page holding a {HUGE[k]}: opened, painted", "open", None),
    (f"BM_HugeFirstPageKeystroke/{k}", "  on it: a key typed, the pointer over the note, painted", None, None),
    (f"BM_HugeFirstPageMove/{k}", "  on it: the next section and back, each shown", None, None))] + [
    ("BM_HugePasteRefused", "Paste of 5,000,000 characters in one line, refused, told", None, None),
    ("BM_HugePasteRefusedThenKey", "  the key typed right after it, painted", None, None),
]

# ---- the start-up ----------------------------------------------------------------------------
# Each line of a start-up file is one round: for each process in PROCESSES its time from exec
# to the first paint (microseconds), its peak resident memory (KiB, the whole process), its
# private memory at the paint (KiB), its time from exec to the key answered (microseconds) and its
# peak resident memory up to the paint (KiB). The warm rounds hold every process, the cold rounds
# COLD_PROCESSES. A later process joins by its name here and in bench.sh.
PROCESSES = ["program", "window", "text", "empty"]
COLD_PROCESSES = ["program", "window"]
FIELDS = 5
PROCESS_NAMES = {"program": "the program", "window": "window floor process", "text": "text floor process",
                 "empty": "empty window process"}
# A floor of memory: the window floor's, plus this many KiB.
MEMORY_SLACK_KIB = 1024

# (label, rounds, process, measure, floor process, target)
#   rounds: "warm" or "cold"; floor: None, a process, or "window+1MB" (the window floor's peak
#   plus MEMORY_SLACK_KIB); target: None, a ratio, or a dict of book -> ratio
STARTUP = [
    ("Start-up to the first page painted, warm, ms", "warm", "program", "time", "window", 1.05),
    ("Start-up to the first page painted, cold, ms", "cold", "program", "time", "window", 1.10),
    ("Ready to use (a key sent at the first paint answered), ms", "warm", "program", "ready", "window",
     {"sample": 1.10, "x100": 1.3, "x300": 1.3}),
    ("Window floor process (the program's windows, plain Qt), ms", "warm", "window", "time", "text", None),
    ("  the same, cold, ms", "cold", "window", "time", None, None),
    ("  the same, ready to use, ms", "warm", "window", "ready", None, None),
    ("Text floor process (a title, one page of text), ms", "warm", "text", "time", "empty", None),
    ("Empty window process, ms", "warm", "empty", "time", None, None),
    ("Peak memory of the start-up, to ready to use, KiB", "warm", "program", "peak", "window+1MB", 1.0),
    ("Peak memory of the start-up, to the first page, KiB", "warm", "program", "hwm", "window+1MB", None),
    ("Peak memory of the window floor process, KiB", "warm", "window", "peak", None, None),
    ("Peak memory of the text floor process, KiB", "warm", "text", "peak", None, None),
    ("Peak memory of the empty window process, KiB", "warm", "empty", "peak", None, None),
    ("Private memory at the first page, KiB", "warm", "program", "private", "window", None),
    ("Private memory of the window floor process, KiB", "warm", "window", "private", None, None),
]
MEASURES = {"time": 0, "peak": 1, "private": 2, "ready": 3, "hwm": 4}
TIMES = ("time", "ready")
# Instructions under callgrind (bench.sh: book, process, to the first paint, to the key answered).
# (label, index of the count, target)
CALLGRIND = [("Start-up to the first page, instructions (callgrind)", 0, 1.04),
             ("Start-up to ready to use, instructions (callgrind)", 1, None)]

# ---- a book in the Access format ---------------------------------------------------------------
# From bench_convert (one "name value" a line) and bench.sh's rounds of the first start, the
# second start and the text floor process on the converted book.
# (label, key in the conversion output or (start, measure), floor label, ratio key or (start, floor start), target)
ACCESS = [
    ("Floor: mdb-export <book> tblMain > /dev/null, ms", "floor_ms", None, None, None),
    ("Conversion at the first start (converter, check, placing), ms", "conversion_ms", "mdb-export floor",
     "conversion_ratio", 1.5),
    ("  the converter process alone, ms", "converter_ms", "mdb-export floor", "converter_ratio", None),
    ("First start on the Access book to the first page, ms", ("first", "time"), "text floor process",
     ("first", "text"), None),
    ("Second start (the converted book), ms", ("second", "time"), "text floor process", ("second", "text"), 1.15),
    ("Text floor process on the converted book, ms", ("text", "time"), None, None, None),
    ("Peak memory of the first start, KiB", ("first", "peak"), "text floor process", ("first", "text"), None),
]
ACCESS_STARTS = ["first", "second", "text"]

# ---- page moves and the accessibility bus ----------------------------------------------------
# The page moves and their floors once more, in a process without a session bus and in one with
# the accessibility bus up, on which the program registers.
MOVES = [
    ("BM_PageMove/4", "Page move, 4 sections a page"),
    ("BM_PageMove/10", "Page move, 10 sections a page"),
    ("BM_Floor_Paint/4", "Floor: bare text box, the pages of 4 sections"),
    ("BM_Floor_Paint/10", "Floor: bare text box, the pages of 10 sections"),
]


def spread_percent(values):
    """The interquartile range as a percentage of the median."""
    if len(values) < 4:
        return None
    q = statistics.quantiles(values, n=4, method="inclusive")
    return 100.0 * (q[2] - q[0]) / statistics.median(values)


def to_ms(value, unit):
    return value * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[unit]


def read_operations(path):
    """benchmark name -> {"times": [ms per repetition], "error": text or None, "label": ...}"""
    return read_run(path)[0]


def read_run(path):
    """read_operations, and the context of the run (nothing when the run was left out)"""
    if not os.path.exists(path):
        return {}, {}
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    runs = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue
        name = b.get("run_name", b["name"])
        entry = runs.setdefault(name, {"times": [], "error": None, "label": b.get("label")})
        if b.get("error_occurred"):
            entry["error"] = b.get("error_message", "failed")
            continue
        entry["times"].append(to_ms(b["real_time"], b.get("time_unit", "ns")))
    return runs, data.get("context", {})


def read_rounds(path, processes, fields=FIELDS):
    rounds = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            values = [float(x) for x in line.split()]
            if len(values) == fields * len(processes):
                rounds.append({p: values[fields * i:fields * i + fields] for i, p in enumerate(processes)})
    return rounds


def fmt(value, digits=3):
    return "-" if value is None else f"{value:.{digits}f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--book", action="append", default=[],
                        help="NAME:FILE:ROWS:TEXTBYTES:OPS_JSON:STARTUP_TXT:COLD_TXT (in table order)")
    parser.add_argument("--callgrind", default="", help="the instruction counts of the start-up")
    parser.add_argument("--machine", default="")
    parser.add_argument("--load", default="")
    parser.add_argument("--access", default="", help="NAME:CONVERT_TXT:STARTS_TXT")
    parser.add_argument("--moves", action="append", default=[],
                        help="NAME:WITHOUT_BUS_JSONS:ON_BUS_JSONS, the files of each separated by commas")
    parser.add_argument("--platform", default="")
    parser.add_argument("--repetitions", type=int, default=0)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    books = []
    for argument in args.book:
        name, file, rows, text, ops, startup, cold = argument.split(":")
        books.append({"name": name, "file": file, "rows": int(rows), "text_bytes": int(text),
                      "ops": read_operations(ops), "warm": read_rounds(startup, PROCESSES),
                      "cold": read_rounds(cold, COLD_PROCESSES)})
    names = [b["name"] for b in books]

    out_rows = []
    failures = []

    def median_of(book, benchmark):
        run = book["ops"].get(benchmark)
        if not run or run["error"] or not run["times"]:
            return None
        return statistics.median(run["times"])

    print(f"Machine: {args.machine}")
    if args.load:
        print(f"Load: {args.load}")
    print("Books: " + "; ".join(f"{b['name']} {b['file']} ({b['rows']} sections, {b['text_bytes']} bytes of text)"
                                for b in books))
    print(f"Operations on the {args.platform} platform, every benchmark in one process per book, "
          f"{args.repetitions} repetitions interleaved at random; times are medians of the repetitions in ms; "
          f"spread is the interquartile range of the repetitions as % of the median, the largest of the books.")
    print()
    width = 60
    head = f"{'Operation':<{width}}" + "".join(f"{n + ' ms':>10}" for n in names) + \
        f"  {'held against':<24}" + "".join(f"{n:>8}" for n in names) + f"  {'target':<18}{'spread %':>8}"
    print(head)
    print("-" * len(head))
    for benchmark, label, floor, target in OPERATIONS:
        medians, ratios, spreads = [], [], []
        for book in books:
            run = book["ops"].get(benchmark)
            m = median_of(book, benchmark)
            s = spread_percent(run["times"]) if run and not run["error"] else None
            if run and run["error"]:
                failures.append(f"{benchmark} on {book['name']}: {run['error']}")
            ratio, floor_median = None, None
            if floor:
                parts = [median_of(book, f) for f in FLOORS[floor][1]]
                floor_median = None if None in parts else sum(parts)
                if m is not None and floor_median:
                    ratio = m / floor_median
            limit = target.get(book["name"]) if isinstance(target, dict) else target
            if ratio is not None and limit is not None and ratio > limit:
                failures.append(f"{label.strip()} on {book['name']}: {ratio:.2f} > {limit}")
            limit_ms = MAX_MS.get(benchmark, {}).get(book["name"])
            if m is not None and limit_ms is not None and m >= limit_ms:
                failures.append(f"{label.strip()} on {book['name']}: {m:.1f} ms, not under {limit_ms:g} ms")
            medians.append(m)
            ratios.append(ratio)
            spreads.append(s)
            out_rows.append({
                "operation": label.strip(), "benchmark": benchmark, "book": book["name"],
                "median_ms": m, "spread_percent": s,
                "repetitions": len(run["times"]) if run else 0,
                "label": run["label"] if run else None,
                "floor": FLOORS[floor][0] if floor else None,
                "floor_benchmarks": FLOORS[floor][1] if floor else None,
                "floor_median_ms": floor_median, "ratio": ratio, "target": limit,
                "target_ms": limit_ms,
                "error": run["error"] if run else "not run",
            })
        if isinstance(target, dict):
            target_text = "<= " + "/".join(str(v) for v in sorted(set(target.values()))) + " " + \
                ",".join(k for k in target)
        else:
            target_text = "-" if target is None else f"<= {target}"
        if benchmark in MAX_MS:
            target_text += ", < " + "/".join(f"{v:g}" for v in sorted(set(MAX_MS[benchmark].values()))) + " ms"
        known = [s for s in spreads if s is not None]
        print(f"{label:<{width}}" + "".join(f"{fmt(m):>10}" for m in medians) +
              f"  {(FLOORS[floor][0] if floor else '-'):<24}" + "".join(f"{fmt(r, 2):>8}" for r in ratios) +
              f"  {target_text:<18}{fmt(max(known) if known else None, 1):>8}")

    print()
    runs = max((len(b["warm"]) for b in books), default=0)
    cold_runs = max((len(b["cold"]) for b in books), default=0)
    head = f"{'Whole-process start-up, ' + str(runs) + ' warm, ' + str(cold_runs) + ' cold rounds':<{width}}" + \
        "".join(f"{n:>10}" for n in names) + f"  {'held against':<24}" + "".join(f"{n:>8}" for n in names) + \
        f"  {'target':<18}{'spread %':>8}"
    print(head)
    print("-" * len(head))
    for label, kind, process, measure, floor, target in STARTUP:
        values, ratios, spreads = [], [], []
        index = MEASURES[measure]
        floor_name = None
        for book in books:
            rounds = book[kind]
            series = [r[process][index] for r in rounds]
            if measure in TIMES:
                series = [v / 1000.0 for v in series]
            m = statistics.median(series) if series else None
            ratio, floor_value = None, None
            if floor == "window+1MB":
                floor_name = "window floor + 1 MB"
                floor_series = [r["window"][index] for r in rounds]
                if floor_series and m is not None:
                    floor_value = statistics.median(floor_series) + MEMORY_SLACK_KIB
                    ratio = m / floor_value
            elif floor:
                floor_name = PROCESS_NAMES[floor]
                # The rounds pair each start with the floor's run beside it: the median of the
                # ratios of the pairs.
                pairs = [r[process][index] / r[floor][index] for r in rounds if r[floor][index] > 0]
                floor_series = [r[floor][index] for r in rounds]
                if measure in TIMES:
                    floor_series = [v / 1000.0 for v in floor_series]
                floor_value = statistics.median(floor_series) if floor_series else None
                ratio = statistics.median(pairs) if pairs else None
            s = spread_percent(series) if measure in TIMES else None
            limit = target.get(book["name"]) if isinstance(target, dict) else target
            if ratio is not None and limit is not None and ratio > limit:
                failures.append(f"{label} on {book['name']}: {ratio:.2f} > {limit}")
            values.append(m)
            ratios.append(ratio)
            spreads.append(s)
            timed = measure in TIMES
            out_rows.append({
                "operation": label.strip(), "process": process, "measure": measure, "rounds": kind,
                "book": book["name"], "median_ms" if timed else "median_kib": m, "spread_percent": s,
                "runs": len(series), "floor": floor_name,
                "floor_median_ms" if timed else "floor_kib": floor_value,
                "ratio": ratio, "target": limit,
            })
        digits = 1 if measure in TIMES else 0
        known = [s for s in spreads if s is not None]
        if isinstance(target, dict):
            target_text = "<= " + "/".join(str(target[n]) for n in names if n in target)
        else:
            target_text = "-" if target is None else f"<= {target}"
        print(f"{label:<{width}}" + "".join(f"{fmt(v, digits):>10}" for v in values) +
              f"  {(floor_name or '-'):<24}" + "".join(f"{fmt(r, 2):>8}" for r in ratios) +
              f"  {target_text:<18}{fmt(max(known) if known else None, 1):>8}")

    if args.callgrind:
        # Every run's counts; each measure is the median of its runs.
        runs = {}
        with open(args.callgrind, encoding="utf-8") as f:
            for line in f:
                parts = line.split()
                if len(parts) == 4:
                    runs.setdefault((parts[0], parts[1]), []).append((int(parts[2]), int(parts[3])))
        counts = {key: tuple(statistics.median(run[i] for run in found) for i in range(2))
                  for key, found in runs.items()}
        for label, index, target in CALLGRIND:
            values, ratios = [], []
            for book in books:
                program = counts.get((book["name"], "bench_startup"))
                window = counts.get((book["name"], "bench_window_floor"))
                value = program[index] / 1e6 if program else None
                ratio = program[index] / window[index] if program and window and window[index] else None
                if ratio is not None and target is not None and ratio > target:
                    failures.append(f"{label} on {book['name']}: {ratio:.3f} > {target}")
                values.append(value)
                ratios.append(ratio)
                if value is not None:
                    out_rows.append({"operation": label, "process": "program", "measure": "instructions",
                                     "book": book["name"], "median_minstr": value,
                                     "floor": "window floor process",
                                     "floor_minstr": window[index] / 1e6 if window else None,
                                     "ratio": ratio, "target": target})
            print(f"{label + ', M':<{width}}" + "".join(f"{fmt(v, 1):>10}" for v in values) +
                  f"  {'window floor process':<24}" + "".join(f"{fmt(r, 3):>8}" for r in ratios) +
                  f"  {('-' if target is None else '<= ' + str(target)):<18}{'-':>8}")

    if args.access:
        name, convert_path, starts_path = args.access.split(":")
        converted = {}
        with open(convert_path, encoding="utf-8") as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2:
                    converted[parts[0]] = float(parts[1])
        rounds = read_rounds(starts_path, ACCESS_STARTS)
        print()
        head = f"{'Access book ' + name + ', ' + str(len(rounds)) + ' rounds':<{width}}{'value':>10}  " \
            f"{'held against':<24}{'ratio':>8}  {'target':<18}{'spread %':>8}"
        print(head)
        print("-" * len(head))
        for label, key, floor_label, ratio_key, target in ACCESS:
            spread = None
            if isinstance(key, str):
                value = converted.get(key)
                ratio = converted.get(ratio_key) if ratio_key else None
            else:
                start, measure = key
                series = [r[start][MEASURES[measure]] for r in rounds]
                if measure == "time":
                    series = [v / 1000.0 for v in series]
                    spread = spread_percent(series)
                value = statistics.median(series) if series else None
                ratio = None
                if ratio_key:
                    a, b = ratio_key
                    index = MEASURES[measure]
                    pairs = [r[a][index] / r[b][index] for r in rounds if r[b][index] > 0]
                    ratio = statistics.median(pairs) if pairs else None
            if ratio is not None and target is not None and ratio > target:
                failures.append(f"{label} ({name}): {ratio:.2f} > {target}")
            digits = 0 if "KiB" in label else (3 if isinstance(key, str) else 1)
            print(f"{label:<{width}}{fmt(value, digits):>10}  {(floor_label or '-'):<24}{fmt(ratio, 2):>8}  "
                  f"{('-' if target is None else '<= ' + str(target)):<18}{fmt(spread, 1):>8}")
            out_rows.append({"operation": label, "book": name, "median": value, "spread_percent": spread,
                             "runs": len(rounds) if not isinstance(key, str) else None,
                             "floor": floor_label, "ratio": ratio, "target": target})

    if args.moves:
        def pooled(paths):
            """The runs of the rounds as one: every repetition, and every round's context."""
            runs, contexts = {}, []
            for path in paths.split(","):
                round_runs, context = read_run(path)
                contexts.append(context)
                for benchmark, run in round_runs.items():
                    entry = runs.setdefault(benchmark, {"times": [], "error": None, "label": run["label"]})
                    entry["times"] += run["times"]
                    entry["error"] = entry["error"] or run["error"]
            return runs, contexts

        moves = []
        for argument in args.moves:
            name, without, on_bus = argument.split(":")
            moves.append((name, pooled(without), pooled(on_bus)))
        print()
        rounds = len(args.moves[0].split(":")[1].split(","))
        head = f"{'Page moves without and with a bus, ' + str(rounds) + ' rounds, ms':<{width}}" + \
            "".join(f"{n + ' none':>12}{'bus':>9}{'+ %':>7}" for n, _, _ in moves)
        print(head)
        print("-" * len(head))
        for name, (_, without_contexts), (_, bus_contexts) in moves:
            # Without a session bus the process has nothing to register on; with one it must
            # have registered, or the round measured nothing new.
            if any(c.get("accessibility_bus") != "none" for c in without_contexts):
                failures.append(f"page moves without a bus on {name}: registered on a bus")
            if any(c.get("accessibility_bus") != "registered" for c in bus_contexts):
                failures.append(f"page moves on the accessibility bus on {name}: not registered on it")
        for benchmark, label in MOVES:
            cells = ""
            for name, (without, _), (on_bus, _) in moves:
                values = []
                for runs in (without, on_bus):
                    run = runs.get(benchmark)
                    if run and run["error"]:
                        failures.append(f"{benchmark} ({name}, accessibility bus run): {run['error']}")
                    values.append(statistics.median(run["times"]) if run and not run["error"] and run["times"]
                                  else None)
                a, b = values
                more = 100.0 * (b - a) / a if a and b is not None else None
                cells += f"{fmt(a):>12}{fmt(b):>9}{fmt(more, 1):>7}"
                out_rows.append({"operation": label + ", without and with an accessibility bus",
                                 "benchmark": benchmark, "book": name, "median_ms_without_bus": a,
                                 "median_ms_on_bus": b, "more_percent": more})
            print(f"{label:<{width}}{cells}")

    with open(args.out, "w", encoding="utf-8") as f:
        json.dump({"machine": args.machine, "load": args.load, "platform": args.platform,
                   "repetitions": args.repetitions,
                   "books": [{k: b[k] for k in ("name", "file", "rows", "text_bytes")} for b in books],
                   "rows": out_rows}, f, indent=1)
        f.write("\n")

    if failures:
        print()
        print("Outside the targets or failed:")
        for line in failures:
            print("  " + line)


if __name__ == "__main__":
    sys.exit(main())
