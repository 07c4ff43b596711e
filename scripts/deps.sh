#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, run and test the project (idempotent).
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for pkg in cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev \
           libbenchmark-dev locales libpng-dev librsvg2-bin librsvg2-dev pkg-config \
           fonts-wqy-zenhei; do
    have "$pkg" || need+=("$pkg")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
updated=0
if [ ${#need[@]} -gt 0 ]; then
    $SUDO apt-get update -qq
    updated=1
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
# GDAL's ogrinfo reads design files as an independent reader in the tests; they skip, saying
# so, when it cannot be installed.
if ! have gdal-bin; then
    { [ "$updated" -eq 1 ] || $SUDO apt-get update -qq; } &&
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends gdal-bin >/dev/null ||
        echo "deps.sh: gdal-bin could not be installed; the tests that use ogrinfo will skip" >&2
fi

# A decimal-comma locale, so the tests that number formatting ignores the process locale
# run instead of skipping.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
