#!/usr/bin/env bash
# Sets up, builds quarn into build/, then assembles a source file with it:
# the bundled example, or the file given as argument. The .bin and the .log
# land beside the source.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
source=${1:-$racine/examples/compte.qn}

"$racine/scripts/setup.sh"
cmake -S "$racine" -B "$racine/build" >/dev/null
cmake --build "$racine/build" -j"$(nproc)" >/dev/null
"$racine/build/quarn" "$source"
