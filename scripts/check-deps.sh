#!/usr/bin/env bash
# Checks, after CMake's configure step, that every package configuration file CMake read (Qt6*Config, GTest, ...)
# and every pkg-config module it asked for comes from a Debian package that scripts/install-deps.sh brings to a
# fresh machine: its list plus what those packages depend on (Depends and PreDepends, never Recommends, as the
# script installs without recommends). A package that happens to be installed here but would be missing on a fresh
# machine makes the check fail and is named.
#
#   scripts/check-deps.sh [--build DIR] [PACKAGE...]
#
# Without packages the list is install-deps.sh's own (install-deps.sh --list). DIR defaults to build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [ "${1:-}" = "--build" ]; then
    build="$2"
    shift 2
fi
if [ $# -gt 0 ]; then
    listed=("$@")
else
    mapfile -t listed < <("$root/scripts/install-deps.sh" --list)
fi
cache="$build/CMakeCache.txt"
ninja_file="$build/build.ninja"
if [ ! -f "$cache" ] || [ ! -f "$ninja_file" ]; then
    echo "check-deps: $build is not configured; run CMake's configure step first" >&2
    exit 2
fi

# Files outside the source tree that the configure step read: CMake lists them as what re-runs it.
mapfile -t files < <(awk '/^build build\.ninja: RERUN_CMAKE/{p=1} p{print} p&&!/\$$/{exit}' "$ninja_file" |
    tr ' ' '\n' | grep '^/' | grep -v -e "^$root/" -e "^$build/" | sort -u)
# pkg-config modules asked for, their .pc files, and the libraries found through them.
while IFS= read -r module; do
    pc=$(pkg-config --path "$module" 2>/dev/null || true)
    [ -n "$pc" ] && files+=("$(readlink -f "$pc")")
done < <(sed -n 's/^__pkg_config_arguments_[^:]*:INTERNAL=//p' "$cache" | tr ';' '\n' |
    grep -v -x -e REQUIRED -e QUIET -e IMPORTED_TARGET -e GLOBAL -e NO_CMAKE_PATH -e NO_CMAKE_ENVIRONMENT_PATH |
    sed 's/[<>=].*//' | sort -u)
while IFS= read -r lib; do
    [ -e "$lib" ] && files+=("$lib")
done < <(sed -n 's/^pkgcfg_lib_[^:]*:FILEPATH=//p' "$cache")

if [ ${#files[@]} -eq 0 ]; then
    echo "check-deps: found no file that the configure step read in $ninja_file" >&2
    exit 2
fi

# Each file's package(s), as "path<TAB>package package..."; a file no package owns under its own name is looked up
# under its real path.
declare -A owners=()
unowned=()
lookup() {
    dpkg-query -S "$@" 2>/dev/null | awk -F': ' '!/^diversion by/ {
        p = $1; gsub(/:[a-z0-9]+/, "", p); gsub(/,/, "", p); print $2 "\t" p }'
}
while IFS=$'\t' read -r path packages; do
    owners["$path"]="$packages"
done < <(lookup "${files[@]}")
for f in "${files[@]}"; do
    [ -n "${owners[$f]:-}" ] && continue
    packages=$(lookup "$(readlink -f "$f")" | head -n1 | cut -f2)
    if [ -n "$packages" ]; then
        owners["$f"]="$packages"
    else
        unowned+=("$f")
    fi
done

# What a fresh machine gets: the list and its Depends/PreDepends closure.
mapfile -t closure < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "${listed[@]}" 2>/dev/null | grep -v '^ ' | tr -d '<>' | sed 's/:.*//' | sort -u)
declare -A brought=()
for p in "${closure[@]}" "${listed[@]}"; do
    brought["$p"]=1
done

declare -A missing=()
for f in "${!owners[@]}"; do
    ok=0
    for p in ${owners[$f]}; do
        [ -n "${brought[$p]:-}" ] && ok=1 && break
    done
    if [ $ok -eq 0 ]; then
        missing["${owners[$f]}"]+="    $f"$'\n'
    fi
done

for f in "${unowned[@]}"; do
    echo "check-deps: warning: no Debian package owns $f" >&2
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "check-deps: the configure step read files from packages that scripts/install-deps.sh does not bring:" >&2
    for p in $(printf '%s\n' "${!missing[@]}" | sort); do
        echo "  $p" >&2
        printf '%s' "${missing[$p]}" | sort | head -n 3 >&2
    done
    echo "Add the package(s) to scripts/install-deps.sh." >&2
    exit 1
fi
echo "check-deps: ${#owners[@]} files from $(printf '%s\n' "${owners[@]}" | tr ' ' '\n' | sort -u | wc -l) packages, all brought by scripts/install-deps.sh"
