#!/usr/bin/env bash
# The benchmark of quarn against nasm and GNU as.
#   bench/run.sh [ROUNDS]      (7 rounds by default)
#   QUARN_AVANT=/path/to/an/earlier/build/quarn bench/run.sh   times that one beside
# Builds quarn in Release into build-bench/, installs what is missing (nasm,
# binutils, valgrind), writes the programs into build-bench/programmes,
# checks that the three assemblers give the same files byte for byte, then
# prints the table of times and memory and the callgrind figures.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
tours=${1:-7}
construction=$racine/build-bench

"$racine/scripts/setup.sh"
manquants=()
for paquet in nasm binutils valgrind python3; do
  dpkg-query -W -f='${Status}' "$paquet" 2>/dev/null | grep -q "ok installed" || manquants+=("$paquet")
done
if [ ${#manquants[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "the benchmark needs: apt-get install -y ${manquants[*]} (as root)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${manquants[@]}" >/dev/null
fi

cmake -S "$racine" -B "$construction" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$construction" -j2 --target quarn quarn-verifie quarn-liste quarn-formate >/dev/null
# In a folder of its own: the build folder itself is on the include path,
# where a file named chrono would stand for <chrono>.
mkdir -p "$construction/mesure"
c++ -O2 -o "$construction/mesure/chrono" "$racine/bench/chrono.cpp"
python3 "$racine/bench/genere.py" "$construction/programmes"
python3 "$racine/bench/mesure.py" "$construction/mesure/chrono" "$construction/quarn" "$construction/programmes" "$tours"
