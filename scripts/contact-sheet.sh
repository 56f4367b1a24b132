#!/usr/bin/env bash
# Contact sheet: every window of the five programs, opened offscreen at its opening size on the demo data, grabbed
# to one PNG each in FOLDER (default build/contact-sheet), with an index.html that shows them all on one page.
#   scripts/contact-sheet.sh [--size WIDTHxHEIGHT] [FOLDER]   (BUILD_DIR names another build folder than build/)
# --size opens the windows on one screen of that size (default: the 1366×768 office screen of tests/windows).
# The window-text findings of the same run (a window past its screen among them) are printed at the end; they do not
# stop the sheet.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build}
size=
if [ "${1:-}" = --size ]; then
    size=${2:-}
    shift 2
    if ! [[ $size =~ ^([0-9]+)x([0-9]+)$ ]]; then
        echo "usage: $0 [--size WIDTHxHEIGHT] [FOLDER]" >&2
        exit 2
    fi
    width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
fi
folder=$(realpath -m "${1:-$build/contact-sheet}")

if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
fi
cmake --build "$build" -j"${BUILD_JOBS:-$(nproc)}" --target test_korvexwindows test_toolwindows || exit 1

rm -rf "$folder"
mkdir -p "$folder"
state=$(mktemp -u /tmp/vorda-sheet-pg.XXXXXX)
trap '"$root/scripts/pg-test-server.sh" stop "$state" >/dev/null' EXIT
# ZELMAR works on a server account set: a private PostgreSQL server for the run (skipped when absent).
"$root/scripts/pg-test-server.sh" start "$state" >/dev/null || echo "no PostgreSQL server: ZELMAR's windows are left out"

export WINDOW_SHEET_DIR="$folder"
export PGTEST_STATE="$state"
screens="$root/tests/windows/screen.json"
if [ -n "$size" ]; then
    screens="$folder/screen.json"
    printf '{"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [{"name": "sheet", "x": 0, "y": 0, "width": %s, "height": %s, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}\n' \
        "$width" "$height" > "$screens"
fi
export QT_QPA_PLATFORM="offscreen:configfile=$screens"
log="$folder/findings.txt"
: > "$log"
for t in test_korvexwindows test_toolwindows; do
    "$build/tests/$t" >> "$log" 2>&1 || true
done

{
    echo '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Windows</title>'
    echo '<style>body{font-family:sans-serif;background:#ddd} figure{display:inline-block;vertical-align:top;'
    echo 'margin:8px;background:#fff;padding:6px} img{max-width:640px;border:1px solid #999}</style></head><body>'
    for png in "$folder"/*.png; do
        [ -e "$png" ] || continue
        name=$(basename "$png")
        echo "<figure><img src=\"$name\" alt=\"${name%.png}\"><figcaption>${name%.png}</figcaption></figure>"
    done
    echo '</body></html>'
} > "$folder/index.html"

count=$(find "$folder" -maxdepth 1 -name '*.png' | wc -l)
echo "$count windows grabbed into $folder (index.html shows them all; findings.txt has the window-text check)"
grep -E "offences:|faults:|^(KORVEX|ZELMAR|qxprinter|PLOVA|VIVA) |showing [12]: " "$log" || echo "window-text check: no findings"
