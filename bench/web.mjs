// The web module's speed and memory under node (bench/web.py runs it).
//   node web.mjs SITE PROGRAMMES_DIR
// Prints one JSON object: for n1000 and n25000, the median time of the
// page's analysis (messages, columns, labels, tokens) and of verifie, the
// first call and warmed up; the module's memory before and after 10,000
// edits of n1000, each analysed.
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const [site, programmes] = process.argv.slice(2);
const t0 = performance.now();
const quarn = await import(pathToFileURL(`${site}/quarn.js`).href);
await quarn.pret;
const resultats = { chargement_ms: performance.now() - t0 };

function mediane(f, fois) {
  const v = [];
  for (let i = 0; i < fois; ++i) {
    const d = performance.now();
    f();
    v.push(performance.now() - d);
  }
  v.sort((a, b) => a - b);
  return v[v.length >> 1];
}

for (const nom of ["n1000", "n25000"]) {
  const texte = readFileSync(`${programmes}/${nom}.qn`, "utf8");
  const d = performance.now();
  quarn.analyse("p.qn", texte);
  resultats[`${nom}_analyse_premiere_ms`] = performance.now() - d;
  // Warmed up: the engine compiles the module again, optimised, as it runs.
  mediane(() => quarn.analyse("p.qn", texte), 30);
  resultats[`${nom}_analyse_ms`] = mediane(() => quarn.analyse("p.qn", texte), 31);
  resultats[`${nom}_verifie_ms`] = mediane(() => quarn.verifie("p.qn", texte), 31);
}

// 10,000 edits, each analysed as the page does: a character typed, then
// removed, somewhere in the text.
let texte = readFileSync(`${programmes}/n1000.qn`, "utf8");
for (let i = 0; i < 100; ++i) quarn.analyse("p.qn", texte);
resultats.memoire_avant = quarn.memoire();
let graine = 1;
for (let i = 0; i < 10000; ++i) {
  graine = (graine * 1103515245 + 12345) % 2147483648;
  const p = graine % texte.length;
  texte = i % 2 === 0 ? texte.slice(0, p) + "X" + texte.slice(p) : texte.replace("X", "");
  quarn.analyse("p.qn", texte);
}
resultats.memoire_apres = quarn.memoire();
console.log(JSON.stringify(resultats));
