#!/usr/bin/env bash
# Builds the suite and runs every test through ctest (a private PostgreSQL server is started and stopped by it).
# Between configuring and compiling it checks that every package the configure step used is one that
# scripts/install-deps.sh brings to a fresh machine.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
scripts/build.sh --configure
scripts/check-deps.sh
scripts/build.sh
cmake --build build --target server_sample ||
    echo "The sample server account set could not be made; PLOVA's 创建例子帐套 will say it is missing." >&2
cd build
exec ctest --output-on-failure -j"$(nproc)"
