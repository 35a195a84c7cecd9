// The web module's speed and memory, in node and in the browser
// (bench/web.py runs both):
//   node web.mjs SITE PROGRAMMES_DIR
// mesures() gives, for n1000 and n25000, the median time of the page's
// analysis (messages, columns, labels, tokens), the first one included,
// and of verifie; the module's memory before and after 10,000 edits of
// n1000, each analysed.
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

export function mesures(quarn, textes) {
  const r = {};
  for (const [nom, texte] of Object.entries(textes)) {
    const d = performance.now();
    quarn.analyse("p.qn", texte);
    r[`${nom}_analyse_premiere_ms`] = performance.now() - d;
    // Warmed up: the engine compiles the module again, optimised, as it runs.
    mediane(() => quarn.analyse("p.qn", texte), 30);
    r[`${nom}_analyse_ms`] = mediane(() => quarn.analyse("p.qn", texte), 31);
    r[`${nom}_verifie_ms`] = mediane(() => quarn.verifie("p.qn", texte), 31);
  }
  // A character typed, then removed, somewhere in the text, each time
  // analysed as the page does.
  let texte = textes.n1000;
  for (let i = 0; i < 100; ++i) quarn.analyse("p.qn", texte);
  r.memoire_avant = quarn.memoire();
  let graine = 1;
  for (let i = 0; i < 10000; ++i) {
    graine = (graine * 1103515245 + 12345) % 2147483648;
    const p = graine % texte.length;
    texte = i % 2 === 0 ? texte.slice(0, p) + "X" + texte.slice(p) : texte.replace("X", "");
    quarn.analyse("p.qn", texte);
  }
  r.memoire_apres = quarn.memoire();
  return r;
}

if (typeof process === "object" && process.argv[1]?.endsWith("web.mjs")) {
  const [site, programmes] = process.argv.slice(2);
  const { readFileSync } = await import("node:fs");
  const { pathToFileURL } = await import("node:url");
  const t0 = performance.now();
  const quarn = await import(pathToFileURL(`${site}/quarn.js`).href);
  await quarn.pret;
  const chargement = performance.now() - t0;
  const textes = Object.fromEntries(["n1000", "n25000"].map((n) => [n, readFileSync(`${programmes}/${n}.qn`, "utf8")]));
  console.log(JSON.stringify({ chargement_ms: chargement, ...mesures(quarn, textes) }));
}
