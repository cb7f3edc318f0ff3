#!/usr/bin/env bash
# Installs the built program into a temporary prefix, as `cmake --install` does for a reader, and
# checks what a desktop needs of it: the program, its desktop entry, its icon and its AppStream
# data, with the desktop's own validators; its manual page, with man and the linters there are;
# and the licence.
#
#   check_install.sh BUILD_DIR APPLICATION_ID VERSION
#
# Exits 77 (skipped) only when a validator is not installed.
set -uo pipefail

build=$1
id=$2
version=$3
source=$(cd "$(dirname "$0")/../.." && pwd)

for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (Debian packages desktop-file-utils and appstream)"
        exit 77
    fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
    cat "$prefix.log"
    rm -f "$prefix.log"
    echo "FAIL: cmake --install"
    exit 1
fi
rm -f "$prefix.log"

entry="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
for f in "$prefix/bin/velathra" "$entry" "$metainfo" "$prefix/share/velathra/korvin/korvin.mdb"; do
    [ -f "$f" ] || fail "not installed: ${f#"$prefix"/}"
done
[ -x "$prefix/bin/velathra" ] || fail "the program is not executable"
# Qt's printing is a library of its own, which the program loads from the install's library
# folder when it first prints: the program itself does not link Qt Print Support.
[ -n "$(find "$prefix" -path '*/velathra/libvelathra-print.so' -type f)" ] ||
    fail "not installed: the print support library (velathra/libvelathra-print.so)"
if readelf -d "$prefix/bin/velathra" | grep -q 'PrintSupport'; then
    fail "the program links Qt Print Support itself"
fi

# The entry starts the installed program by its full path, whatever PATH holds.
value() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
exec_line=$(value Exec)
program=${exec_line%% *}
case "$program" in
    /*) ;;
    *) fail "Exec is not an absolute path: $exec_line" ;;
esac
[ "$program" = "$prefix/bin/velathra" ] || fail "Exec names $program, not the installed $prefix/bin/velathra"
[ -x "$program" ] || fail "Exec names no executable: $program"

# It opens the file it is given, and the desktop matches its windows to it by their class.
case "$exec_line" in
    *" %f") ;;
    *) fail "Exec does not take a file (%f): $exec_line" ;;
esac
[ "$(value StartupWMClass)" = "Velathra" ] || fail "StartupWMClass is '$(value StartupWMClass)', not Velathra"

# The icon it names is found in the hicolor theme of the same prefix, and is a picture.
icon=$(value Icon)
[ "$icon" = "$id" ] || fail "Icon is '$icon', not the application id $id"
found=$(find "$prefix/share/icons/hicolor" -path "*/apps/$icon.*" \( -name '*.svg' -o -name '*.png' \) 2>/dev/null)
[ -n "$found" ] || fail "no icon $icon in $prefix/share/icons/hicolor"
while IFS= read -r file; do
    if [[ $file == *.svg ]]; then
        /usr/bin/python3 - "$file" <<'PY' || fail "the icon is not an SVG picture: $file"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
sys.exit(0 if root.tag == "{http://www.w3.org/2000/svg}svg" and root.get("viewBox") else 1)
PY
    else
        # A PNG picture as large as the folder of its size says (16x16/apps/...).
        /usr/bin/python3 - "$file" <<'PY' || fail "the icon is not a PNG picture of its folder's size: $file"
import re, struct, sys
data = open(sys.argv[1], "rb").read(24)
size = re.search(r"/(\d+)x(\d+)/apps/", sys.argv[1])
ok = data[:8] == b"\x89PNG\r\n\x1a\n" and size and struct.unpack(">II", data[16:24]) == (int(size[1]), int(size[2]))
sys.exit(0 if ok else 1)
PY
    fi
done <<<"$found"

# The validators say nothing at all about the entry, and pass the AppStream data.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
[ -z "$report" ] || fail "desktop-file-validate: $report"
if ! report=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1); then
    fail "appstreamcli validate: $report"
fi

# With a web page for the project, the AppStream data names it and shows the main window's
# picture, and still passes.
linked="$prefix/linked.metainfo.xml"
if cmake -DMETAINFO_IN="$source/data/$id.metainfo.xml.in" -DMETAINFO_OUT="$linked" -DPROJECT_VERSION="$version" \
        -DVELATHRA_PROJECT_URL=https://velathra.example.org -P "$source/data/metainfo.cmake" >/dev/null 2>&1; then
    grep -q "<image>https://velathra.example.org/docs/main-window.png</image>" "$linked" ||
        fail "the metainfo with a web page shows no screenshot"
    grep -q '<url type="homepage">https://velathra.example.org</url>' "$linked" || fail "the metainfo names no web page"
    if ! report=$(appstreamcli validate --no-net --strict "$linked" 2>&1); then
        fail "appstreamcli validate (with a web page): $report"
    fi
else
    fail "the metainfo cannot be written with a web page"
fi

# The manual page: installed where man finds it, rendered whole, and clean for the linters that
# are there.
page="$prefix/share/man/man1/velathra.1"
if [ ! -f "$page" ]; then
    fail "not installed: share/man/man1/velathra.1"
else
    rendered=$(MANWIDTH=80 man -l "$page" 2>"$prefix/man.err") || fail "man -l cannot render the manual page"
    [ -s "$prefix/man.err" ] && fail "man -l: $(cat "$prefix/man.err")"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "THE BOOK" FILES; do
        grep -q "^$section" <<<"$rendered" || fail "the manual page has no $section"
    done
    for word in --help --version korvin.mdb korvin.ini XDG_DATA_HOME; do
        grep -q -- "$word" <<<"$rendered" || fail "the manual page does not mention $word"
    done
    if command -v lexgrog >/dev/null 2>&1; then
        lexgrog "$page" | grep -q 'velathra - ' || fail "lexgrog finds no whatis line in the manual page"
    fi
    if command -v mandoc >/dev/null 2>&1; then
        lint=$(mandoc -T lint -W warning "$page" 2>&1) || fail "mandoc -T lint: $lint"
    fi
    # groff's own warnings (unknown requests, bad escapes).
    warnings=$(groff -man -T utf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff warnings on the manual page: $warnings"
fi

# The licence, whole.
cmp -s "$source/LICENSE" "$prefix/share/doc/velathra/LICENSE" || fail "the licence is not installed as share/doc/velathra/LICENSE"

# The AppStream data names the same program, its licence and this version.
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo has another id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches another entry"
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" || fail "the metainfo names another licence"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo names no release $version"

if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "installed and valid: $id $version"
