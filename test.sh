#!/usr/bin/env bash
# Builds the suite and runs every test through ctest (a private PostgreSQL server is started and stopped by it).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
scripts/build.sh
cd build
exec ctest --output-on-failure -j"$(nproc)"
