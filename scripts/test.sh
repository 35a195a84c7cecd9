#!/usr/bin/env bash
# Sets up, builds quarn and its tests, and runs every test. First the unit
# and end-to-end suites on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-san/), where any report fails the run;
# then every suite on build/: unit, end to end, package, window, editors
# (the VS Code extension packed first), language server, web page (built
# first into build-web/; node and a headless Chromium) (the window tests
# start their own X server). Fails on the first failure;
# CTest's summary of build/ closes the output.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)

"$racine/scripts/setup.sh" --tests
# The VS Code extension, packed (its tests read the .vsix and run its
# grammar with the npm packages this installs).
"$racine/scripts/vscode.sh" >/dev/null
# The web page, both outputs (its tests run them in node and Chromium).
"$racine/scripts/web.sh" --construire

cmake -S "$racine" -B "$racine/build-san" -DQUARN_SANITIZE=ON >/dev/null
# Only what the sanitizer run uses: the programs and the unit tests.
cmake --build "$racine/build-san" -j"$(nproc)" --target quarn quarn-verifie quarn-liste quarn-desassemble quarn-formate tests_unitaires
(
  cd "$racine/build-san"
  # A report aborts the program, so the test that ran it fails; leaks are
  # reported at exit.
  ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$(nproc)" -L 'unitaire|e2e'
)

cmake -S "$racine" -B "$racine/build" >/dev/null
cmake --build "$racine/build" -j"$(nproc)"
cd "$racine/build"
ctest --output-on-failure -j"$(nproc)"
