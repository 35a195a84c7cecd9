// quarn in JavaScript: the core compiled to WebAssembly (web/liaison.cpp),
// behind functions that give what the programs give for a file holding a
// text. The module loads as soon as this file is imported; the functions
// work once `pret` has resolved:
//   import * as quarn from "./quarn.js";
//   await quarn.pret;
//   quarn.verifie("prog.qn", "PUSHI 1\nEND\n");
//
// A text is a string (then written in UTF-8 and answered in strings) or a
// Uint8Array (then answered in Uint8Arrays: bytes in, bytes out, for a
// source that is not UTF-8).
import creeModuleQuarn from "noyau";

// The result slots of web/liaison.cpp.
const SORTIE = 0, ERREURS = 1, BIN = 2, JOURNAL = 3, DONNEES = 4, COLONNES = 5, JETONS = 6;

const encodeur = new TextEncoder();
const decodeur = new TextDecoder();

let m = null;               // the live instance
let rechargement = null;    // a fresh instance on its way, after one stopped

// EMBARQUE (set when bundling): the glue holds the module's bytes (the
// page in one file). Otherwise they are beside this file: fetched from the
// folder the page is served from, or read from disk under node, whose
// fetch does not read files.
async function nouvelleInstance() {
  const options = { locateFile: (f) => new URL(f, import.meta.url).href };
  const url = new URL("quarn_noyau.wasm", import.meta.url);
  if (!EMBARQUE && url.protocol === "file:" && typeof process === "object" && process.versions?.node) {
    const fs = await import("node:fs/promises");
    options.wasmBinary = await fs.readFile(url);
  }
  return creeModuleQuarn(options);
}

// Resolves once the functions work (the page goes on building its editor
// meanwhile).
export const pret = nouvelleInstance().then((n) => {
  m = n;
});

// Calls the binding's function f on (nom, texte); the outputs are then
// read from the slots.
function appelle(f, nom, texte) {
  const octetsNom = encodeur.encode(nom);
  if (!m) throw new Error(rechargement ? "quarn : le module se recharge, reessayez" : "quarn : attendez quarn.pret");
  try {
    if (typeof texte === "string") {
      // Written straight into the module's memory: at most 3 bytes for
      // each UTF-16 unit.
      const p = m._quarn_entree(octetsNom.length, 3 * texte.length);
      m.HEAPU8.set(octetsNom, p);
      const { written } = encodeur.encodeInto(texte, m.HEAPU8.subarray(p + octetsNom.length));
      m._quarn_longueur(written);
    } else {
      const p = m._quarn_entree(octetsNom.length, texte.length);
      m.HEAPU8.set(octetsNom, p);
      m.HEAPU8.set(texte, p + octetsNom.length);
    }
    return m[f]();
  } catch (e) {
    // The module stopped (its memory could not grow): a fresh one for the
    // next call.
    m = null;
    rechargement ??= nouvelleInstance().then((n) => {
      m = n;
      rechargement = null;
    });
    throw new Error(`quarn : le module s'est arrete (${e.message ?? e})`);
  }
}

function octetsDe(slot) {
  if (!m._quarn_present(slot)) return null;
  const p = m._quarn_resultat(slot);
  return m.HEAPU8.slice(p, p + m._quarn_taille(slot));
}

function texteDe(slot, enOctets) {
  if (enOctets) return octetsDe(slot) ?? new Uint8Array(0);
  const p = m._quarn_resultat(slot);
  return decodeur.decode(m.HEAPU8.subarray(p, p + m._quarn_taille(slot)));
}

// What `quarn-verifie --couleur=jamais nom` prints (and, for a text over
// its limit, writes on standard error) and returns.
export function verifie(nom, texte) {
  const statut = appelle("_quarn_verifie", nom, texte);
  const b = typeof texte !== "string";
  return { sortie: texteDe(SORTIE, b), erreurs: texteDe(ERREURS, b), statut };
}

// What `quarn-liste nom` writes on standard output and standard error.
export function liste(nom, texte) {
  const statut = appelle("_quarn_liste", nom, texte);
  const b = typeof texte !== "string";
  return { sortie: texteDe(SORTIE, b), erreurs: texteDe(ERREURS, b), statut };
}

// What `quarn nom` does with no display: bin is the machine file, or null
// when none is written; log is the trace; base names them (base.bin,
// base.log), as quarn does.
export function assemble(nom, texte) {
  const statut = appelle("_quarn_assemble", nom, texte);
  const b = typeof texte !== "string";
  return {
    bin: octetsDe(BIN), log: texteDe(JOURNAL, b), sortie: texteDe(SORTIE, b), erreurs: texteDe(ERREURS, b), statut,
    base: texteDe(DONNEES, false),
  };
}

// What `quarn-desassemble nom` does with a file holding octets.
export function desassemble(octets, nom = "programme.bin") {
  const statut = appelle("_quarn_desassemble", nom, octets);
  return { sortie: texteDe(SORTIE, false), erreurs: texteDe(ERREURS, false), statut };
}

// The 28 instructions: mnemonique, code, taille, operande ("aucune",
// "octet", "mot"), relative (a label operand gives a distance).
export function instructions() {
  appelle("_quarn_instructions", "", "");
  return JSON.parse(texteDe(DONNEES, false));
}

// Everything the page shows of a text, from one analysis: the messages
// (places in UTF-16 offsets; texte, conseil, and complet as quarn-verifie
// writes it), counts, the labels; for each
// line, quarn-liste's address and bytes; the tokens as (start, end,
// class) triples.
export function analyse(nom, texte) {
  appelle("_quarn_page", nom, texte);
  const donnees = JSON.parse(texteDe(DONNEES, false));
  donnees.messages = donnees.messages.map(([niveau, sorte, ligne, colonne, position, debut, fin, texte, liaison, conseil]) => ({
    niveau, sorte, ligne, colonne, position, debut, fin, texte, conseil, complet: texte + liaison + conseil,
  }));
  donnees.colonnes = texteDe(COLONNES, false).split("\n");
  const o = octetsDe(JETONS);
  donnees.jetons = new Int32Array(o.buffer, o.byteOffset, o.length / 4);
  return donnees;
}

// The token classes of analyse's triples.
export const classes = ["mot-cle", "nombre", "etiquette", "definition", "commentaire", "inconnu", "casse"];

// The size of the module's memory, for the benchmark.
export function memoire() {
  return m.HEAPU8.length;
}

