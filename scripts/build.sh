#!/usr/bin/env bash
# Configures (once) and builds everything into build/; the program folder is build/bin.
# With --configure it only brings the configure step up to date (CMake re-runs when a CMakeLists.txt changed).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "${1:-}" = "--configure" ]; then
    exec cmake --build build --target build.ninja
fi
cmake --build build -j"${BUILD_JOBS:-$(nproc)}"
