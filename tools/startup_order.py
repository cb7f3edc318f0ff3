#!/usr/bin/env python3
"""Writes the list of the program's functions that its start-up runs, for src/startup.order.

An optimised build places these functions together at the start of the program's code (the top
CMakeLists.txt), so that a start touches a few pages of the program's code rather than nearly
all of them: the kernel maps a file's pages 64 KB at a time around each one touched. A function
missing from the list only lands among the others; a name no longer in the program is ignored.
Make the list again when the start-up's code has changed much:

    valgrind --tool=callgrind --demangle=no --callgrind-out-file=cg.%p \\
        build-release/bench/bench_startup painted.txt     # in a folder with a book, on a display
    tools/startup_order.py bench_startup cg.* > src/startup.order

The first argument is the file name of the program the counts are of; every function of it with
a cost in any of the callgrind files is listed, once, in the order of their names.
"""
import re
import sys


def functions(program, files):
    names = set()
    entry = re.compile(r"^(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?$")
    for path in files:
        objects, funcs = {}, {}
        current = None
        with open(path, errors="replace") as lines:
            for line in lines:
                match = entry.match(line.rstrip("\n"))
                if not match:
                    continue
                kind, number, name = match.groups()
                table = objects if kind.endswith("ob") else funcs
                if name is not None:
                    table[number] = name
                if kind == "ob":
                    current = objects.get(number, "")
                elif kind == "fn" and current.rsplit("/", 1)[-1] == program:
                    names.add(funcs.get(number, ""))
    # Callgrind marks a function's recursive calls with 'N, and names code without a symbol by
    # its address; neither is a name the linker knows.
    cleaned = {name.split("'")[0] for name in names}
    return sorted(name for name in cleaned if name and not name.startswith(("0x", "(")))


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: startup_order.py PROGRAM CALLGRIND-FILE...")
    for name in functions(sys.argv[1], sys.argv[2:]):
        print(name)


if __name__ == "__main__":
    main()
