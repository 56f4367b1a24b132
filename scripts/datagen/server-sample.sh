#!/usr/bin/env bash
# Makes the sample server account set archive on a private PostgreSQL server started for the purpose:
# server-sample.sh GENERATOR SHIPPED STATEFILE
set -uo pipefail
gen=${1:?generator}; shipped=${2:?shipped folder}; state=${3:?state file}
scripts=$(cd "$(dirname "$0")/.." && pwd)

"$scripts/pg-test-server.sh" start "$state" >/dev/null || exit 1
trap '"$scripts/pg-test-server.sh" stop "$state"' EXIT
"$gen" "$shipped" "$state"
