#!/usr/bin/env bash
# Which lines of the library the fuzzing corpora reach:
#
#   fuzz/couverture.sh         (after fuzz/run.sh)
#
# Builds the fuzz targets with clang's source-based coverage and without
# the sanitizers into build-fuzz/couverture/, runs each target once over
# its corpus (build-fuzz/corpus/<target>), and prints the lines and
# branches reached in each source of the library. The lines never reached
# are written, with their source, to build-fuzz/couverture/non_atteintes.txt.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
construction="$racine/build-fuzz"
couverture="$construction/couverture"
cibles=(lectures accord liste desassemble)

"$racine/scripts/setup.sh" --fuzz
CC=clang CXX=clang++ cmake -S "$racine" -B "$couverture" -DQUARN_FUZZ=ON -DQUARN_COUVERTURE=ON \
  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$couverture" -j"$(nproc)" --target "${cibles[@]/#/fuzz_}"

profils="$couverture/profils"
rm -rf "$profils"
mkdir -p "$profils"
objets=()
for cible in "${cibles[@]}"; do
  [ -d "$construction/corpus/$cible" ] || { echo "no corpus for $cible: run fuzz/run.sh first" >&2; exit 1; }
  LLVM_PROFILE_FILE="$profils/$cible.profraw" "$couverture/fuzz/fuzz_$cible" -runs=0 \
    "$construction/corpus/$cible" >/dev/null 2>&1
  objets+=(-object "$couverture/fuzz/fuzz_$cible")
done
llvm-profdata-14 merge -sparse "$profils"/*.profraw -o "$profils/fusion.profdata"

# The library's own sources and the scanner and grammar that flex and bison
# write from it; not the tests, the targets or the C++ library.
filtre='(/usr/|/tests/|/fuzz/)'
llvm-cov-14 report "${objets[@]:1}" -instr-profile="$profils/fusion.profdata" \
  -ignore-filename-regex="$filtre" -show-region-summary=false
llvm-cov-14 show "${objets[@]:1}" -instr-profile="$profils/fusion.profdata" \
  -ignore-filename-regex="$filtre" -show-line-counts -use-color=false \
  | awk '/^\/.*:$/ { fichier = $0; next } /^ +[0-9]+\| +0\|/ { print fichier " " $0 }' \
  >"$couverture/non_atteintes.txt"
echo "Lines never reached: $couverture/non_atteintes.txt"
