#!/usr/bin/env bash
# Configures (once) and builds everything into build/; the program folder is build/bin.
# With --configure it only brings the configure step up to date (CMake re-runs when a CMakeLists.txt changed).
# With --sanitize it builds into build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer; run its tests
# with `cd build-sanitize && ctest -j3` before a large change.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=build
options=()
if [ "${1:-}" = "--sanitize" ]; then
    folder=build-sanitize
    options=(-DVORDA_SANITIZE=ON)
    shift
fi
if [ ! -f "$folder/build.ninja" ]; then
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
fi
if [ "${1:-}" = "--configure" ]; then
    exec cmake --build "$folder" --target build.ninja
fi
cmake --build "$folder" -j"${BUILD_JOBS:-$(nproc)}"
