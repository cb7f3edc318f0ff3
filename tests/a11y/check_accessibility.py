#!/usr/bin/python3
"""What a screen reader hears of the program, read over the accessibility bus (AT-SPI).

    check_accessibility.py PROGRAM DRIVER

Run inside a private D-Bus session with the accessibility bus up, on an X display, in a working
folder that holds the book (check_accessibility.sh sets all that up). First the program itself is
started: after its start-up it must have exactly one window, the main window, whose controls carry
their names. Then the driver (the program started the same way, taking commands) opens every other
window in turn. Each window must be announced as a window, a frame or a dialog as the table of roles
gives, named by its title; in each the controls of the table below must be found by their names
(list boxes through the label they are labelled by), and no control that takes the focus may be
without a name.

Exits 0 when all holds, 1 with every fault listed otherwise, 77 when pyatspi is missing.
"""

import os
import subprocess
import sys
import time

try:
    import pyatspi
except ImportError:
    print("SKIP: pyatspi is not installed (Debian package python3-pyatspi)")
    sys.exit(77)

# The controls that have no caption of their own, with the names they are announced by. A list box
# ("combo box") is found by the label it is labelled by, as a screen reader names it.
TEXT, COMBO, SCROLL, LIST, BUTTON = "text", "combo box", "scroll bar", "list", "push button"
TREE, FILLER = "tree", "filler"
EXPECTED = {
    "frmMain": [(TEXT, "Page text"), (TEXT, "Note"), (TEXT, "Text to look for"), (SCROLL, "Page"),
                (COMBO, "To Section"), (BUTTON, "First section"), (BUTTON, "Previous section"),
                (BUTTON, "Next section"), (BUTTON, "Last section"), (BUTTON, "LOCATE")],
    "frmQuery": [(TEXT, "Text %d" % i) for i in range(1, 8)] + [(COMBO, "Join %d" % i) for i in range(2, 8)],
    "frmHeaders": [(LIST, "Headers")],
    "frmNoteSearch": [(TEXT, "Find what:")],
    "frmGoto": [(COMBO, "Page number")],
    "frmTempWindow": [(TEXT, "Temporary text")],
    "frmoptions": [(COMBO, "# of sections to display per page"), (TEXT, "Sample")],
    "frmAbout": [],
    "frmAddBookMark": [(TEXT, "Describe your bookmark")],
    "frmBookMark": [(TEXT, "Description %d" % i) for i in range(1, 10)],
    "frmFeast": [(TEXT, "Community name"), (COMBO, "Feast"), (COMBO, "Number of writings"), (TEXT, "Theme")],
    "frmFeastSelect": [(LIST, "Writings")],
    "frmAllNotes": [(TEXT, "Show notes containing:"), (TREE, "Notes")],
    "frmReadingPlan": [(TEXT, "Sections a day"), (TEXT, "Finish in days"), (TEXT, "First day"),
                       (LIST, "Days of the plan")],
    # The print preview of the page, the one window the program shows that is not a form of its own.
    "PrintPreviewDialog": [(FILLER, "Print preview"), (FILLER, "Sheets")],
}

# The role each window is announced by: the windows of their own as frames, like the main window,
# the rest as dialogs. Anything else ("filler", "panel") announces no window at all.
FRAME, DIALOG = "frame", "dialog"
ROLES = {name: DIALOG for name in EXPECTED}
ROLES.update({"frmMain": FRAME, "frmFeast": FRAME, "frmAllNotes": FRAME, "frmReadingPlan": FRAME})

faults = []


def fault(window, text):
    faults.append("%s: %s" % (window, text))


def wait_for(what, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        try:
            found = what()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(0.2)
    return None


def application_of(pid):
    def find():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        return None
    return wait_for(find)


def window_named(app, title):
    def find():
        for child in app:
            if child is not None and child.name == title:
                return child
        return None
    return wait_for(find)


def label_names(obj):
    """The names of the labels an object is labelled by, leaving out its own frames (a screen
    reader does not read an ancestor as the label)."""
    ancestors = set()
    parent = obj.parent
    while parent is not None:
        ancestors.add(hash(parent))
        parent = parent.parent
    names = []
    for relation in obj.getRelationSet():
        if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
            continue
        for i in range(relation.getNTargets()):
            target = relation.getTarget(i)
            if target is not None and hash(target) not in ancestors and target.name:
                names.append(target.name)
    return names


def walk(obj):
    """The object and everything under it, except the entries of lists (named by their text)."""
    yield obj
    if obj.getRoleName() == LIST:
        return
    for child in obj:
        if child is not None:
            yield from walk(child)


def check_window(name, window):
    controls = list(walk(window))
    for role, expected in EXPECTED[name]:
        if role == COMBO:
            hits = [c for c in controls if c.getRoleName() == COMBO and expected in label_names(c)]
        else:
            hits = [c for c in controls if c.getRoleName() == role and c.name == expected]
        if len(hits) != 1:
            fault(name, "%d %s named \"%s\" (one expected)" % (len(hits), role, expected))
    for c in controls:
        if not c.getState().contains(pyatspi.STATE_FOCUSABLE) or c.getRoleName() == "list item":
            continue
        # A list box's own name is its current entry; its name is the label's.
        named = label_names(c) if c.getRoleName() == COMBO else [c.name] if c.name else []
        if not named:
            fault(name, "a focusable %s without a name (value \"%s\")" % (c.getRoleName(), c.name))


def start(program):
    # Nothing on this bus says a screen reader is on: the program registers by itself, as it must
    # for a screen reader started after it.
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    env.pop("QT_QPA_PLATFORMTHEME", None)
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    return subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True)


def stop(process):
    if process.poll() is None:
        process.kill()
    process.wait()


def check_program(program):
    """The program as a reader starts it: one window after start-up, the main window."""
    process = start(program)
    try:
        app = application_of(process.pid)
        if app is None:
            fault("start-up", "the program never appeared on the accessibility bus")
            return
        main = window_named_prefix(app, "Velathra")
        if main is None:
            fault("start-up", "no main window")
            return
        # The splash is closed before the main window's first page; nothing else may remain.
        time.sleep(1.0)
        windows = [child.name for child in app if child is not None]
        if len(windows) != 1:
            fault("start-up", "%d windows after start-up: %s" % (len(windows), windows))
        check_window("frmMain", main)
    finally:
        stop(process)


def window_named_prefix(app, prefix):
    def find():
        for child in app:
            if child is not None and child.name.startswith(prefix) and child.getRoleName() == ROLES["frmMain"]:
                return child
        return None
    return wait_for(find)


def check_windows(driver):
    process = start(driver)
    try:
        if process.stdout.readline().strip() != "ready":
            fault("driver", "did not start")
            return
        app = application_of(process.pid)
        if app is None:
            fault("driver", "never appeared on the accessibility bus")
            return
        for name in EXPECTED:
            if name == "frmMain":
                continue
            process.stdin.write("open %s\n" % name)
            process.stdin.flush()
            reply = process.stdout.readline().strip()
            if not reply.startswith("ok "):
                fault(name, "could not be opened (%s)" % reply)
                continue
            window = window_named(app, reply[3:])
            if window is None:
                fault(name, "window \"%s\" not found on the accessibility bus" % reply[3:])
            else:
                if window.getRoleName() != ROLES[name]:
                    fault(name, "announced as a %s (a %s expected)" % (window.getRoleName(), ROLES[name]))
                check_window(name, window)
            process.stdin.write("close\n")
            process.stdin.flush()
            process.stdout.readline()
        process.stdin.write("quit\n")
        process.stdin.flush()
    finally:
        stop(process)


def main():
    program, driver = sys.argv[1], sys.argv[2]
    check_program(program)
    check_windows(driver)
    for f in faults:
        print("FAIL: " + f)
    if faults:
        return 1
    print("All windows heard by their names: %s" % ", ".join(EXPECTED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
