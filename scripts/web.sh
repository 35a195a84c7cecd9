#!/usr/bin/env bash
# Builds quarn's web page and serves it:
#   scripts/web.sh              sets up, builds both outputs, serves the
#                               folder on http://127.0.0.1:8000
#   scripts/web.sh --construire sets up and builds, without serving
# The outputs, in build-web/:
#   site/        the folder for any static host: index.html, the bundles and
#                the module (quarn_noyau.wasm); site/quarn.js is the ES
#                module that the page and power users import
#   quarn.html   the page in one file, module and all, that works opened
#                from disk with no network
# The core is compiled by emscripten (emcmake) into build-web/noyau; the
# editor and the bundler are the npm packages pinned by web/package-lock.json.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
sortie="$racine/build-web"

"$racine/scripts/setup.sh" --web
(cd "$racine/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

# Debian's emscripten finds acorn there; its default emulator flag is
# refused by Debian's node.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$racine" -B "$sortie/noyau" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR=node >/dev/null
cmake --build "$sortie/noyau" -j"$(nproc)" --target quarn_noyau quarn_noyau_seul >/dev/null
noyau="$sortie/noyau/web"

esbuild="$racine/web/node_modules/.bin/esbuild"
site="$sortie/site"
rm -rf "$site"
mkdir -p "$site"
# The folder: quarn.js on the module beside it, the page importing it.
"$esbuild" "$racine/web/quarn.js" --bundle --format=esm --minify --log-level=warning \
  --alias:noyau="$noyau/quarn_noyau.js" --define:EMBARQUE=false --external:node:fs/promises \
  --outfile="$site/quarn.js"
cp "$noyau/quarn_noyau.wasm" "$site/"
"$esbuild" "$racine/web/page.js" --bundle --format=esm --minify --log-level=warning \
  --external:./quarn.js --loader:.qn=text --outfile="$site/page.js"
cp "$racine/web/index.html" "$racine/web/style.css" "$site/"
# Under node, quarn.js is an ES module too.
echo '{"type": "module"}' > "$site/package.json"

# The page in one file: everything bundled into one script, the module
# inside it, then the script and the style inlined.
"$esbuild" "$racine/web/page.js" --bundle --format=esm --minify --log-level=warning \
  --alias:noyau="$noyau/quarn_noyau_seul.js" --define:EMBARQUE=true --external:node:fs/promises --loader:.qn=text \
  --outfile="$sortie/une_page.js"
node "$racine/web/une_page.mjs" "$racine/web/index.html" "$racine/web/style.css" "$sortie/une_page.js" \
  > "$sortie/quarn.html"
rm "$sortie/une_page.js"

[ "${1:-}" = "--construire" ] && exit 0
echo "quarn : la page est servie sur http://127.0.0.1:8000 (Ctrl-C pour arreter)"
exec python3 -m http.server 8000 --bind 127.0.0.1 --directory "$site"
