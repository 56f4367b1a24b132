#!/usr/bin/env bash
# Checks the folders' layers from their include lines: each source folder includes only itself and the folders it
# may build on, and no header or source file reaches itself again through its includes.
#   KORVEX: common <- platform <- widgets <- shell <- masterdata <- documents <- queries <- printing <- korvex
#   assembly, printmanager, servertools: common, platform and widgets only
# tests/, bench/ and scripts/ may include anything. Prints every offending include and exits 1; 0 when clean.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

allowed() { # folder -> the folders its files may include besides itself
    case "$1" in
    common) echo "" ;;
    platform) echo "common" ;;
    widgets) echo "common platform" ;;
    shell) echo "common platform widgets" ;;
    masterdata) echo "common platform widgets shell" ;;
    documents) echo "common platform widgets shell masterdata" ;;
    queries) echo "common platform widgets shell masterdata documents" ;;
    printing) echo "common platform widgets shell masterdata documents queries" ;;
    korvex) echo "common platform widgets shell masterdata documents queries printing" ;;
    assembly | printmanager | servertools) echo "common platform widgets" ;;
    *) return 1 ;;
    esac
}

folders=(common platform widgets shell masterdata documents queries printing korvex assembly printmanager servertools)
bad=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

for folder in "${folders[@]}"; do
    [ -d "$folder" ] || continue
    may=" $folder $(allowed "$folder") "
    while IFS= read -r file; do
        dir=$(dirname "$file")
        while IFS= read -r target; do
            # "x.h" beside the file, or "folder/x.h" from the root.
            if [ -f "$dir/$target" ]; then
                resolved=$(realpath --relative-to=. "$dir/$target")
            elif [ -f "$target" ]; then
                resolved=$target
            else
                continue # a generated or system header
            fi
            echo "$file $resolved" >>"$edges"
            top=${resolved%%/*}
            if [[ "$may" != *" $top "* ]]; then
                echo "layer: $file includes $resolved ($folder may use:$(allowed "$folder" | sed 's/^/ /;s/^ $/ nothing else/'))"
                bad=1
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done

# tsort names the files of every loop it meets on its standard error.
if ! tsort "$edges" >/dev/null 2>"$edges.loops"; then
    echo "include circle:"
    grep -v '^tsort: .*input contains a loop:$' "$edges.loops" | sed 's/^tsort: /  /'
    bad=1
fi
rm -f "$edges.loops"

[ "$bad" = 0 ] && echo "layers: every include goes downward, no circle"
exit "$bad"
