#!/usr/bin/env python3
"""Evicts the files listed in a file (one path a line) from the page cache, for a cold start.

posix_fadvise(POSIX_FADV_DONTNEED) on each file: no root is needed and nothing outside these
files is dropped. Pages that another running process has mapped (a library the X server or
another program uses as well) stay, as they would on a reader's desktop.
"""

import os
import sys


def main():
    with open(sys.argv[1], encoding="utf-8") as listed:
        for line in listed:
            path = line.rstrip("\n")
            try:
                fd = os.open(path, os.O_RDONLY)
            except OSError:
                continue  # gone (a deleted file still mapped), or not a file
            try:
                os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
            finally:
                os.close(fd)


if __name__ == "__main__":
    main()
