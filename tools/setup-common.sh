# Shared by run.sh, test.sh and bench.sh: checks for the Debian packages the build needs and
# installs the missing ones when it can (as root, or through sudo).

VELATHRA_PACKAGES="cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools \
libsqlite3-dev sqlite3 fonts-liberation libgl-dev mdbtools-dev libmdb3 util-linux libqt6svg6 lld"
# libqt6svg6 draws the program's icon, an SVG picture, into its PNG pictures at build time.
# lld links an optimised build with the start-up's functions placed together (src/startup.order).

# What the tests need beyond the build: a platform theme that sets a large desktop font (qt6ct),
# the desktop's validators for the installed entry and AppStream data, an X display, a session
# bus and the accessibility bus with its Python client for the screen-reader test, and pdftoppm,
# which turns printed PDF files into pictures to be compared with the print preview's pages, and
# cmark, the CommonMark renderer that shows how the notes export reads.
VELATHRA_TEST_PACKAGES="qt6ct fonts-dejavu-core desktop-file-utils appstream xvfb dbus at-spi2-core \
python3-pyatspi poppler-utils qt6-translations-l10n man-db groff-base x11-utils cmark"
# qt6-translations-l10n: Qt's own translations, which the test of Qt's texts in the desktop's
# language loads; man-db and groff-base render and check the installed manual page; x11-utils
# (xprop, xwininfo) gives an X display a panel and reads where the main window is.

velathra_missing_packages() {
    local missing=""
    for p in $VELATHRA_PACKAGES "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    echo "$missing"
}

velathra_ensure_packages() {
    local missing
    missing=$(velathra_missing_packages "$@")
    [ -z "$missing" ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            sudo="sudo"
        else
            echo "These Debian packages are needed:$missing" >&2
            echo "Install them with: sudo apt-get install$missing" >&2
            exit 1
        fi
    fi
    echo "Installing:$missing"
    # apt's own progress, one line a step, so that a long installation is seen to go on.
    echo "Reading the package lists..."
    $sudo apt-get update -q -o=Dpkg::Use-Pty=0 | sed -u 's/^/  /' || true
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q -o=Dpkg::Use-Pty=0 $missing |
        grep --line-buffered -E '^(Get:|Unpacking|Setting up|Need to get|[0-9]+ upgraded)' | sed -u 's/^/  /' || true
    [ -z "$(velathra_missing_packages "$@")" ] || { echo "Some packages could not be installed." >&2; exit 1; }
}

velathra_jobs() {
    nproc 2>/dev/null || echo 2
}
