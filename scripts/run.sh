#!/usr/bin/env bash
# Installs what is missing, builds Marquetide and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMQ_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)" --target Marquetide MarquetideHelper
exec "$BUILD_DIR/bin/Marquetide" "$@"
