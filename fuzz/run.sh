#!/usr/bin/env bash
# A fuzzing campaign over the whole assembly of one source: scanner,
# grammar, label resolution, encoding and the machine file.
#
#   fuzz/run.sh [seconds]      (default: one hour)
#
# AFL++ runs the real program, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, under its fork server: each input is written
# to a .qn file that quarn assembles, so an error in the source ends the
# process with quarn's own message and status as it does for a user, while
# a sanitizer report or a signal is a crash. Seeds are the examples and the
# end-to-end fixtures; the dictionary holds the language's keywords.
# Findings are in build-fuzz/sorties/default/{crashes,hangs}; a campaign
# started again goes on from where the last one stopped. Exits with status 1
# when the campaign has found any crash or hang.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
duree=${1:-3600}
construction="$racine/build-fuzz"

"$racine/scripts/setup.sh" --fuzz
CC=afl-clang-fast CXX=afl-clang-fast++ cmake -S "$racine" -B "$construction" \
  -DQUARN_SANITIZE=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$construction" --target quarn -j"$(nproc)"

graines="$construction/graines"
mkdir -p "$graines"
cp "$racine"/examples/*.qn "$racine"/tests/e2e/cas/*.qn "$graines/"

# quarn writes the .log and .bin beside the source on every run: keep them
# in memory.
travail=$(mktemp -d /dev/shm/quarn-fuzz.XXXXXX)
trap 'rm -rf "$travail"' EXIT

export AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_AUTORESUME=1
export AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
# A sanitizer report must abort, so that AFL++ sees a crash.
# Leaks are looked for by the sanitizer test run: the leak check at exit
# would slow every execution down threefold.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0
env -u DISPLAY afl-fuzz -i "$graines" -o "$construction/sorties" -x "$racine/fuzz/quarn.dict" \
  -t 2000 -V "$duree" -f "$travail/source.qn" -- "$construction/quarn" "$travail/source"

stats="$construction/sorties/default/fuzzer_stats"
grep -E '^(run_time|execs_done|execs_per_sec|corpus_count|edges_found|total_edges|bitmap_cvg|saved_crashes|saved_hangs) ' "$stats"
trouves=$(awk '$1 == "saved_crashes" || $1 == "saved_hangs" { n += $3 } END { print n + 0 }' "$stats")
[ "$trouves" -eq 0 ]
