#!/usr/bin/env bash
# A fuzzing campaign with every target, on every core:
#
#   fuzz/run.sh [seconds]      (default: one hour)
#
# libFuzzer runs each target of fuzz/ in process, on inputs from memory,
# built with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/programmes/. Each target checks what the library answers, not
# only that it survives (tests/proprietes.h):
#   lectures     the scanner's fast path against its one-character reads;
#   accord       quarn's first problem against quarn-verifie's errors;
#   liste        the listing's bytes against the machine file, and the
#                machine file disassembled and assembled again;
#   desassemble  any bytes: refused with a reason, or read back exactly.
# The four run side by side for the whole campaign, the kernel sharing the
# cores among them; a target that finds something starts again on its
# corpus until the time is up. Seeds: the examples, the fixtures, the
# regression inputs, and the corpus of the earlier AFL++ campaign when
# build-fuzz/sorties/ still holds it; the dictionary: fuzz/quarn.dict.
# Each corpus grows in build-fuzz/corpus/<target> from one campaign to the
# next. At the end every corpus is run again with the sanitizers' full
# checks, leaks included.
#
# Findings land in build-fuzz/trouvailles/<target>/; each one fixed goes
# into tests/regressions/<target>/, which the unit tests check. The script
# prints each target's executions and edges, and ends with status 1 if
# anything was found. fuzz/couverture.sh then tells which lines of the
# library the corpora reach.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
duree=${1:-3600}
construction="$racine/build-fuzz"
cibles=(lectures accord liste desassemble serveur)

"$racine/scripts/setup.sh" --fuzz
programmes="$construction/programmes"
CC=clang CXX=clang++ cmake -S "$racine" -B "$programmes" -DQUARN_FUZZ=ON -DQUARN_SANITIZE=ON \
  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$programmes" -j"$(nproc)" --target "${cibles[@]/#/fuzz_}"

# The seeds of each target: sources, or machine files for the
# disassembler, with the target's regression inputs.
graines="$construction/graines"
rm -rf "$graines"
mkdir -p "$graines/sources" "$graines/machines" "$graines/sessions"
cp "$racine"/fuzz/graines_serveur/* "$graines/sessions/"
# (Named after their path: two folders may hold the same name.)
for graine in "$racine"/examples/*.qn "$racine"/tests/e2e/cas/*.qn "$racine"/tests/outils/*/*.qn; do
  nom=${graine#"$racine"/}
  cp "$graine" "$graines/sources/${nom//\//_}"
done
cp "$racine"/tests/e2e/cas/*.bin "$graines/machines/"
for ancien in "$construction"/sorties/*/queue; do
  [ -d "$ancien" ] && find "$ancien" -maxdepth 1 -type f -name 'id*' -exec cp {} "$graines/sources/" \;
done
for cible in "${cibles[@]}"; do
  mkdir -p "$construction/corpus/$cible" "$construction/trouvailles/$cible" "$graines/$cible"
  if [ -d "$racine/tests/regressions/$cible" ]; then
    cp "$racine/tests/regressions/$cible"/* "$graines/$cible/"
  fi
done

journaux="$construction/journaux"
rm -rf "$journaux"
mkdir -p "$journaux"

# The campaign's sanitizer settings trade some reach for speed, and the
# replay at the end has them all: no leak check on each input (it costs
# ten times the run), a small quarantine for freed memory (a large one
# makes every allocation touch fresh pages; an input here uses a few
# hundred kilobytes), no allocation stacks in reports.
export ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=1:malloc_context_size=0
export UBSAN_OPTIONS=print_stacktrace=1
fin=$(($(date +%s) + duree))

# One target until the end of the campaign, started again after a finding
# (at most 25 times) without the input found, which would otherwise stop
# the next run at once.
campagne() {
  local cible=$1 graine=$2 longueur=$3 priorite=$4 tour=0 reste trouvaille empreinte
  while reste=$((fin - $(date +%s))); [ "$reste" -gt 0 ] && [ "$tour" -lt 25 ]; do
    tour=$((tour + 1))
    nice -n "$priorite" "$programmes/fuzz/fuzz_$cible" "$construction/corpus/$cible" "$graines/$graine" "$graines/$cible" \
      -dict="$racine/fuzz/quarn.dict" -max_len="$longueur" -timeout=10 -max_total_time="$reste" -reload=0 \
      -artifact_prefix="$construction/trouvailles/$cible/" -print_final_stats=1 \
      >"$journaux/$cible.$tour" 2>&1 && continue
    for trouvaille in "$construction/trouvailles/$cible"/*-*; do
      empreinte=${trouvaille##*-}
      rm -f "$construction/corpus/$cible/$empreinte"
      find "$graines" -type f -exec sha1sum {} + | awk -v e="$empreinte" '$1 == e { print $2 }' | xargs -r rm -f
    done
  done
}
# Inputs up to 512 bytes, machine files up to 256: every path of the
# disassembler is taken by short files, and longer ones only repeat them
# at a higher cost per run. accord runs at a lower priority: an input
# costs it some thirty times what it costs the others (it is often
# stretched past the scanner's 16383-character limit, and every
# character then becomes a diagnostic), and at an equal share it would
# take a quarter of the machine for one execution in a hundred.
campagne lectures sources 512 0 &
campagne accord sources 512 5 &
campagne liste sources 512 0 &
campagne desassemble machines 256 0 &
campagne serveur sessions 4096 0 &
wait

# The replay with every check, leaks included.
export ASAN_OPTIONS=detect_leaks=1
for cible in "${cibles[@]}"; do
  "$programmes/fuzz/fuzz_$cible" -runs=0 -detect_leaks=1 -timeout=10 \
    -artifact_prefix="$construction/trouvailles/$cible/" "$construction/corpus/$cible" \
    >"$journaux/$cible.relecture" 2>&1 || true
done

# What libFuzzer leaves behind for a fault, under a folder.
trouvailles() {
  find "$1" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \)
}

printf '%-12s %14s %10s %8s %8s %10s\n' cible executions "exec/s" edges corpus trouvailles
total=0
for cible in "${cibles[@]}"; do
  executions=$(cat "$journaux/$cible".[0-9]* | awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }')
  aretes=$(cat "$journaux/$cible".[0-9]* | awk '/(DONE|pulse|NEW|REDUCE) +cov:/ { for (i = 1; i < NF; i++) if ($i == "cov:") c = $(i + 1) } END { print c + 0 }')
  corpus=$(find "$construction/corpus/$cible" -type f | wc -l)
  trouvees=$(trouvailles "$construction/trouvailles/$cible" | wc -l)
  printf '%-12s %14d %10d %8d %8d %10d\n' "$cible" "$executions" $((executions / duree)) "$aretes" "$corpus" "$trouvees"
  total=$((total + executions))
done
printf '%-12s %14d %10d   (%d s on %d cores)\n' total "$total" $((total / duree)) "$duree" "$(nproc)"

if [ -n "$(trouvailles "$construction/trouvailles")" ]; then
  echo "Findings in $construction/trouvailles (journals in $journaux)." >&2
  exit 1
fi
