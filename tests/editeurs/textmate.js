// VS Code's own engine (vscode-textmate on vscode-oniguruma) colouring a
// file with the extension's grammar.
//
//   node textmate.js MODULES GRAMMAR FILE
//
// Writes JSON: for each line, one letter per character (m keyword, n
// number, e label, c comment, x a "/*" that quarn refuses, "." plain),
// read from the innermost scope that names a class, and the texts marked
// invalid for their letter case.
const fs = require("fs");
const path = require("path");
const [modules, grammaire, fichier] = process.argv.slice(2).map((a) => path.resolve(a));
const textmate = require(path.join(modules, "vscode-textmate"));
const oniguruma = require(path.join(modules, "vscode-oniguruma"));

const CLASSES = [
  ["invalid.illegal.commentaire", "x"],
  ["comment.", "c"],
  ["entity.name.label", "e"],
  ["keyword.", "m"],
  ["constant.numeric", "n"],
];

async function principal() {
  const wasm = fs.readFileSync(path.join(modules, "vscode-oniguruma", "release", "onig.wasm")).buffer;
  await oniguruma.loadWASM(wasm);
  const registre = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async () => textmate.parseRawGrammar(fs.readFileSync(grammaire, "utf8"), grammaire),
  });
  const g = await registre.loadGrammar("source.quarn");
  let etat = textmate.INITIAL;
  const lignes = [];
  const casse = [];
  for (const ligne of fs.readFileSync(fichier, "latin1").split("\n")) {
    const r = g.tokenizeLine(ligne, etat);
    let classes = "";
    let mot = null;  // a word marked for its case, over the tokens inside it
    for (const j of r.tokens) {
      let lettre = ".";
      for (let k = j.scopes.length - 1; k >= 0 && lettre === "."; --k)
        for (const [prefixe, l] of CLASSES)
          if (j.scopes[k].startsWith(prefixe)) { lettre = l; break; }
      const fin = Math.min(j.endIndex, ligne.length);
      classes += lettre.repeat(Math.max(0, fin - j.startIndex));
      if (j.scopes.some((s) => s.startsWith("invalid.illegal.casse"))) {
        mot = (mot || "") + ligne.slice(j.startIndex, fin);
      } else if (mot !== null) {
        casse.push(mot);
        mot = null;
      }
    }
    if (mot !== null) casse.push(mot);
    lignes.push(classes);
    etat = r.ruleStack;
  }
  if (lignes.length && lignes[lignes.length - 1] === "") lignes.pop();
  process.stdout.write(JSON.stringify({ lignes, casse }));
}
principal().catch((e) => { console.error(e); process.exit(1); });
