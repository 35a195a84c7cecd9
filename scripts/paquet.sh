#!/usr/bin/env bash
# Sets up, builds quarn into build/ and makes its Debian package there:
# build/quarn_<version>_<architecture>.deb, ready for apt install.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)

"$racine/scripts/setup.sh" --paquet
cmake -S "$racine" -B "$racine/build" >/dev/null
cmake --build "$racine/build" -j"$(nproc)" >/dev/null
cd "$racine/build"
cpack -G DEB
