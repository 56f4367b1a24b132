#!/usr/bin/env bash
# Builds the suite and starts one of its programs: ./run.sh [korvex|zelmar|qxprinter|plova|viva]
set -euo pipefail
cd "$(dirname "$0")"

case "${1:-korvex}" in
    korvex) program=KORVEX ;;
    zelmar) program=ZELMAR ;;
    qxprinter) program=qxprinter ;;
    plova) program=PLOVA ;;
    viva) program=VIVA ;;
    *)
        echo "usage: ./run.sh [korvex|zelmar|qxprinter|plova|viva]" >&2
        exit 2 ;;
esac

scripts/install-deps.sh
scripts/build.sh
if [ "$program" = PLOVA ]; then
    cmake --build build --target server_sample ||
        echo "The sample server account set could not be made; 创建例子帐套 will say it is missing." >&2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && \
   [[ ! "${QT_QPA_PLATFORM:-}" =~ ^(offscreen|minimal|vnc|linuxfb|eglfs) ]]; then
    echo "No display is available: $program is a desktop program and needs one." >&2
    echo "Start it inside a virtual display with:  xvfb-run -a ./run.sh ${1:-korvex}" >&2
    exit 2
fi

exec "build/bin/$program"
