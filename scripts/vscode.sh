#!/usr/bin/env bash
# Builds the VS Code extension into build-vscode/quarn-VERSION.vsix:
# installs the pinned npm packages (package-lock.json, npm ci), bundles the
# client with esbuild, and packs it offline with vsce. Prints the file's
# path. Install it with: code --install-extension build-vscode/quarn-VERSION.vsix
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
extension="$racine/editeurs/vscode"
sortie="$racine/build-vscode"

"$racine/scripts/setup.sh" --vscode
cd "$extension"
npm ci --no-audit --no-fund --loglevel=error >/dev/null
npm run --silent bundle >/dev/null
version=$(node -p 'require("./package.json").version')

# vsce packs a folder of its own: the files the manifest names, and the
# licence.
rm -rf "$sortie"
mkdir -p "$sortie/extension"
cp -r package.json language-configuration.json syntaxes dist README.md .vscodeignore "$sortie/extension/"
cp "$racine/LICENSE" "$sortie/extension/LICENSE"
cd "$sortie/extension"
"$extension/node_modules/.bin/vsce" package --no-dependencies --allow-missing-repository \
  --out "$sortie/quarn-$version.vsix" </dev/null >/dev/null
echo "$sortie/quarn-$version.vsix"
