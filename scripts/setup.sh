#!/usr/bin/env bash
# Installs the Debian packages that quarn needs and are missing.
#   scripts/setup.sh           what building and running need
#   scripts/setup.sh --tests   that, and what the tests need
#   scripts/setup.sh --paquet  that, and what building the Debian package needs
#   scripts/setup.sh --vscode  that, and node and npm (scripts/vscode.sh)
#   scripts/setup.sh --web     that, emscripten, node and npm (scripts/web.sh)
#   scripts/setup.sh --fuzz    that, and clang's fuzzer and coverage tools
#                              (fuzz/run.sh, fuzz/couverture.sh)
# As root it installs them with apt-get; otherwise it prints the line to run
# and stops with status 1.
set -euo pipefail

paquets=(cmake make g++ flex libfl-dev bison libfltk1.3-dev libx11-dev nlohmann-json3-dev)
case "${1:-}" in
  # The tests; the package's test also checks its desktop entry, manual
  # pages and lintian's verdict; the editors' highlighting is tested in Vim,
  # GtkSourceView and KSyntaxHighlighting themselves, and the completion in
  # bash-completion. The core is also built with clang and emscripten; the
  # language server is driven from Neovim and from Vim with ALE; the web
  # page is driven in a headless Chromium.
  --tests) paquets+=(libgtest-dev libgmock-dev python3 xvfb xdotool
                     dpkg-dev desktop-file-utils groff-base lintian
                     shared-mime-info libglib2.0-bin bash-completion vim-nox time
                     python3-gi gir1.2-gtksource-4 libkf5syntaxhighlighting-tools
                     clang emscripten neovim vim-ale
                     chromium chromium-driver python3-selenium) ;;
  # dpkg-shlibdeps computes the Debian package's dependencies.
  --paquet) paquets+=(dpkg-dev) ;;
  # The VS Code extension is built with npm (scripts/vscode.sh).
  --vscode) ;;
  # The web page: the core compiled to WebAssembly, the editor bundled
  # with npm's esbuild (scripts/web.sh).
  --web) paquets+=(emscripten) ;;
  # libFuzzer and the sanitizers' runtime for clang; llvm-profdata and
  # llvm-cov for the coverage of the corpora.
  --fuzz) paquets+=(clang libclang-rt-14-dev llvm-14) ;;
esac

# node and npm, for the VS Code extension and its tests: Debian's, unless
# the machine has them already (a node of its own brings its npm).
case "${1:-}" in
  --tests|--vscode|--web) command -v npm >/dev/null 2>&1 || paquets+=(nodejs npm) ;;
esac

manquants=()
for paquet in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$paquet" 2>/dev/null | grep -q "ok installed" || manquants+=("$paquet")
done
[ ${#manquants[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "quarn needs these packages; install them as root, then run this again:" >&2
  echo "  apt-get install -y ${manquants[*]}" >&2
  exit 1
fi
echo "Installing: ${manquants[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${manquants[@]}" >/dev/null
