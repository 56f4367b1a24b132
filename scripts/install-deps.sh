#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, test and run; does nothing when all are present.
# With --list it prints the packages, one a line, and installs nothing (scripts/check-deps.sh reads it).
set -euo pipefail

packages=(g++ ccache cmake ninja-build pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev libqt6opengl6-dev
          qt6-translations-l10n poppler-utils python3-fonttools python3-openpyxl
          libsodium-dev libsqlite3-dev libpq-dev libxlsxwriter-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
          fonts-noto-cjk fonts-arphic-ukai fonts-hanazono
          postgresql xvfb xauth x11-xserver-utils x11-utils openbox)

if [ "${1:-}" = "--list" ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
else
    echo "Please run as root: apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
