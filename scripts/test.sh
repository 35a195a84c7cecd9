#!/usr/bin/env bash
# Sets up, builds quarn and its tests into build/, and runs every test:
# unit, end to end and window (the window tests start their own X server).
# Fails on the first failure; CTest's summary closes the output.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)

"$racine/scripts/setup.sh" --tests
cmake -S "$racine" -B "$racine/build" >/dev/null
cmake --build "$racine/build" -j"$(nproc)"
cd "$racine/build"
ctest --output-on-failure -j"$(nproc)"
