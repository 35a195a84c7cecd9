// Compares the web module's answers with the programs' (corpus.py), byte
// for byte, in one module instance and in a shuffled order. Runs in the
// browser (imported by test_page.py) and under node:
//   node egalite.mjs SITE ATTENDUS.json
function octets(b64) {
  if (b64 === null) return null;
  const s = atob(b64);
  return Uint8Array.from(s, (c) => c.charCodeAt(0));
}

function egaux(a, b) {
  if (a === null || b === null) return a === b;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

function apercu(o) {
  return o === null ? "null" : JSON.stringify(new TextDecoder().decode(o.subarray(0, 300)));
}

// Every call to make, then shuffled with a fixed seed.
function appels(donnees) {
  const liste = [];
  for (const s of donnees.sources) {
    const texte = octets(s.texte);
    liste.push({ quoi: "verifie", nom: s.nom, texte, attendu: s.verifie, champs: ["sortie", "statut"] });
    liste.push({ quoi: "liste", nom: s.nom, texte, attendu: s.liste, champs: ["sortie", "erreurs", "statut"] });
    liste.push({ quoi: "assemble", nom: s.nom, texte, attendu: s.assemble,
                 champs: ["bin", "log", "sortie", "erreurs", "statut"] });
  }
  for (const b of donnees.binaires)
    liste.push({ quoi: "desassemble", nom: "f.bin", texte: octets(b.octets), attendu: b, champs: ["sortie", "erreurs", "statut"] });
  let graine = 12345;
  for (let i = liste.length - 1; i > 0; --i) {
    graine = (graine * 1103515245 + 12345) % 2147483648;
    const j = graine % (i + 1);
    [liste[i], liste[j]] = [liste[j], liste[i]];
  }
  return liste;
}

export function compare(quarn, donnees) {
  const echecs = [];
  const liste = appels(donnees);
  for (const a of liste) {
    const r = a.quoi === "desassemble" ? quarn.desassemble(a.texte, a.nom) : quarn[a.quoi](a.nom, a.texte);
    for (const champ of a.champs) {
      if (typeof r[champ] === "string") r[champ] = new TextEncoder().encode(r[champ]);
      const ok = champ === "statut" ? r.statut === a.attendu.statut : egaux(r[champ], octets(a.attendu[champ]));
      if (!ok) {
        const obtenu = champ === "statut" ? r.statut : apercu(r[champ]);
        const attendu = champ === "statut" ? a.attendu.statut : apercu(octets(a.attendu[champ]));
        echecs.push(`${a.quoi} ${a.nom} (${apercu(a.texte).slice(0, 120)}): ${champ}: ${obtenu} au lieu de ${attendu}`);
        break;
      }
    }
  }
  return { appels: liste.length, echecs };
}

if (typeof process === "object" && process.argv[1]?.endsWith("egalite.mjs")) {
  const [site, fichier] = process.argv.slice(2);
  const { readFileSync } = await import("node:fs");
  const { pathToFileURL } = await import("node:url");
  const quarn = await import(pathToFileURL(`${site}/quarn.js`).href);
await quarn.pret;
  const { appels: n, echecs } = compare(quarn, JSON.parse(readFileSync(fichier, "utf8")));
  for (const e of echecs.slice(0, 20)) console.log(`FAILED: ${e}`);
  console.log(`node : ${n} appels, ${echecs.length} differences`);
  process.exit(echecs.length ? 1 : 0);
}
