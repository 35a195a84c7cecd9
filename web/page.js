// The page: an editor on the source, and everything quarn says of it,
// computed by the core (quarn.js) and only shown here. The page knows no
// rule of the language: the colours, messages, addresses, bytes and labels
// all come from the core's analysis of the text.
import * as quarn from "./quarn.js";
import { EditorState, StateEffect, RangeSetBuilder } from "@codemirror/state";
import {
  EditorView, keymap, lineNumbers, gutter, GutterMarker, Decoration, ViewPlugin, MatchDecorator,
  highlightActiveLine, highlightActiveLineGutter, drawSelection,
} from "@codemirror/view";
import { history, historyKeymap, defaultKeymap, indentLess } from "@codemirror/commands";
import { search, searchKeymap, highlightSelectionMatches } from "@codemirror/search";
import { setDiagnostics, lintGutter } from "@codemirror/lint";
import compte from "../examples/compte.qn";
import maximum from "../examples/maximum.qn";
import routine from "../examples/routine.qn";
import variables from "../examples/variables.qn";

const exemples = { "compte.qn": compte, "maximum.qn": maximum, "routine.qn": routine, "variables.qn": variables };
const $ = (id) => document.getElementById(id);
const champNom = $("nom");
const etat = $("etat");
const rapport = $("rapport");
const memoire = { source: "quarn.source", nom: "quarn.nom" };

// ------------------------------------------------------------ the analysis

// What the last analysis gave; the gutter, the colours and the panels read it.
let derniere = null;
const nouvelleAnalyse = StateEffect.define();

function nom() {
  return champNom.value.trim() || "programme.qn";
}

// Analyses the editor's text and shows everything that comes of it.
function analyse(view) {
  const texte = view.state.doc.toString();
  derniere = quarn.analyse(nom(), texte);
  derniere.doc = view.state.doc;  // the text it describes
  const diagnostics = derniere.messages.map((m) => ({
    from: Math.min(m.debut, texte.length),
    to: Math.min(Math.max(m.fin, m.debut), texte.length),
    severity: { erreur: "error", avertissement: "warning", note: "info" }[m.niveau],
    message: m.complet,
    source: m.sorte,
  }));
  view.dispatch(setDiagnostics(view.state, diagnostics), { effects: nouvelleAnalyse.of(null) });
  montreMessages(view);
  // The hidden panels are filled when shown.
  if (!$("etiquettes").hidden) montreEtiquettes(view);
  if (!$("listage").hidden) montreListage();
  etat.textContent = derniere.comptes + (derniere.omises ? ` (${derniere.omises} non montrees)` : "");
  garde(texte);
  // Each analysis shown, for whoever measures the page.
  performance.mark("quarn-analyse");
}

let minuterie = 0;
const surModification = EditorView.updateListener.of((u) => {
  if (!u.docChanged) return;
  clearTimeout(minuterie);
  minuterie = setTimeout(() => analyse(u.view), 100);
});

// quarn-liste's address and bytes of each line, beside its number.
class Colonnes extends GutterMarker {
  constructor(texte) {
    super();
    this.texte = texte;
  }
  eq(autre) {
    return autre.texte === this.texte;
  }
  toDOM() {
    return document.createTextNode(this.texte);
  }
}
const gouttiereListage = gutter({
  class: "q-colonnes",
  lineMarker(view, ligne) {
    // Every line has one, empty or not: the column lines up with the lines.
    return new Colonnes(derniere?.colonnes[view.state.doc.lineAt(ligne.from).number - 1] ?? "");
  },
  lineMarkerChange: (u) => u.transactions.some((t) => t.effects.some((e) => e.is(nouvelleAnalyse))),
  initialSpacer: () => new Colonnes("0000  00 00 00"),
});

// The core's tokens, coloured where they are seen.
const marques = quarn.classes.map((c) => Decoration.mark({ class: `q-${c}` }));
const couleurs = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.decorations = this.construit(view);
    }
    update(u) {
      // Built afresh from an analysis of the text as it stands; between an
      // edit and its analysis, the colours move with the text.
      if (derniere?.doc === u.state.doc && (u.viewportChanged || u.transactions.some((t) => t.effects.some((e) => e.is(nouvelleAnalyse)))))
        this.decorations = this.construit(u.view);
      else if (u.docChanged)
        this.decorations = this.decorations.map(u.changes);
    }
    construit(view) {
      const b = new RangeSetBuilder();
      const j = derniere?.jetons;
      if (!j) return b.finish();
      const { from, to } = view.viewport;
      // The tokens are in order: the first that ends after from, by halves.
      let bas = 0, haut = j.length / 3;
      while (bas < haut) {
        const mi = (bas + haut) >> 1;
        if (j[3 * mi + 1] <= from) bas = mi + 1;
        else haut = mi;
      }
      for (let i = 3 * bas; i < j.length && j[i] < to; i += 3)
        if (j[i + 1] > j[i]) b.add(j[i], j[i + 1], marques[j[i + 2]]);
      return b.finish();
    }
  },
  { decorations: (p) => p.decorations },
);

// A tab separates statements: each shows as a mark.
const tabulations = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.decorations = marqueTabs.createDeco(view);
    }
    update(u) {
      this.decorations = marqueTabs.updateDeco(u, this.decorations);
    }
  },
  { decorations: (p) => p.decorations },
);
const marqueTabs = new MatchDecorator({ regexp: /\t/g, decoration: Decoration.mark({ class: "q-tab" }) });

// The Tab key indents with spaces (a tab would end the statement).
function espaces(view) {
  view.dispatch(view.state.replaceSelection("    "), { scrollIntoView: true, userEvent: "input" });
  return true;
}

// ---------------------------------------------------------------- panels

function vaA(view, position) {
  view.dispatch({ selection: { anchor: Math.min(position, view.state.doc.length) }, scrollIntoView: true });
  view.focus();
}

// A source with thousands of warnings lists the first ones at once, and
// the others when asked: the list is built again at every analysis.
const premiersMessages = 300;
let tousLesMessages = false;

function montreMessages(view) {
  const liste = $("liste-messages");
  const montres = tousLesMessages ? derniere.messages : derniere.messages.slice(0, premiersMessages);
  liste.replaceChildren(...montres.map((m) => {
    const li = document.createElement("li");
    const b = document.createElement("button");
    b.className = `q-message q-${m.niveau}`;
    b.innerHTML = '<span class="lieu"></span> <span class="niveau"></span> <span class="texte"></span>';
    b.querySelector(".lieu").textContent = `${m.ligne}:${m.colonne}`;
    b.querySelector(".niveau").textContent = m.niveau;
    b.querySelector(".texte").textContent = m.texte;
    if (m.conseil) {
      const c = document.createElement("span");
      c.className = "conseil";
      c.textContent = m.conseil;
      b.append(c);
    }
    b.addEventListener("click", () => vaA(view, m.position));
    li.append(b);
    return li;
  }));
  if (montres.length < derniere.messages.length) {
    const li = document.createElement("li");
    const b = document.createElement("button");
    b.textContent = `Montrer les ${derniere.messages.length - montres.length} autres messages`;
    b.addEventListener("click", () => {
      tousLesMessages = true;
      montreMessages(view);
    });
    li.append(b);
    liste.append(li);
  }
  if (derniere.messages.length === 0) {
    const li = document.createElement("li");
    li.textContent = "Aucun message : le source est correct.";
    liste.append(li);
  }
}

function montreEtiquettes(view) {
  $("table-etiquettes").replaceChildren(...derniere.etiquettes.map((e) => {
    const tr = document.createElement("tr");
    const hexa = "$" + e.adresse.toString(16).toUpperCase().padStart(4, "0");
    for (const t of [e.nom, hexa, String(e.adresse), String(e.ligne), e.utilisations.join(", ") || "aucune"]) {
      const td = document.createElement("td");
      td.textContent = t;
      tr.append(td);
    }
    const b = document.createElement("button");
    b.textContent = e.nom;
    b.title = `Aller a la definition de ${e.nom} (ligne ${e.ligne})`;
    b.addEventListener("click", () => vaA(view, e.position));
    tr.firstChild.replaceChildren(b);
    return tr;
  }));
}

function montreListage() {
  const l = quarn.liste(nom(), editeur.state.doc.toString());
  $("texte-listage").textContent = l.statut === 0 ? l.sortie : l.erreurs;
}

// Tabs: a click or the arrow keys choose the panel.
const onglets = [...document.querySelectorAll('[role="tab"]')];
function choisit(onglet) {
  for (const o of onglets) {
    const oui = o === onglet;
    o.setAttribute("aria-selected", String(oui));
    o.tabIndex = oui ? 0 : -1;
    $(o.getAttribute("aria-controls")).hidden = !oui;
  }
  if (onglet.id === "onglet-listage") montreListage();
  if (onglet.id === "onglet-etiquettes" && derniere) montreEtiquettes(editeur);
}
for (const o of onglets) {
  o.addEventListener("click", () => choisit(o));
  o.addEventListener("keydown", (e) => {
    const pas = { ArrowRight: 1, ArrowLeft: -1 }[e.key];
    if (!pas) return;
    const suivant = onglets[(onglets.indexOf(o) + pas + onglets.length) % onglets.length];
    choisit(suivant);
    suivant.focus();
  });
}

// ----------------------------------------------------------------- files

function telecharge(nomFichier, contenu, type) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([contenu], { type }));
  a.download = nomFichier;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

function remplace(texte, nomSource) {
  champNom.value = nomSource;
  tousLesMessages = false;
  editeur.dispatch({ changes: { from: 0, to: editeur.state.doc.length, insert: texte }, selection: { anchor: 0 } });
  analyse(editeur);
}

function assemble() {
  // In bytes, so that the log is downloaded exactly as quarn writes it.
  const r = quarn.assemble(nom(), new TextEncoder().encode(editeur.state.doc.toString()));
  const base = r.base;
  rapport.replaceChildren();
  const decode = (o) => new TextDecoder().decode(o);
  const lignes = (decode(r.sortie) + decode(r.erreurs)).trimEnd();
  const p = document.createElement("span");
  p.textContent = r.bin ? lignes : `${lignes} -- pas de fichier machine : quarn s'arrete a la premiere erreur.`;
  rapport.append(p);
  telecharge(`${base}.log`, r.log, "text/plain");
  if (r.bin) telecharge(`${base}.bin`, r.bin, "application/octet-stream");
}

async function ouvre(fichier) {
  const octets = new Uint8Array(await fichier.arrayBuffer());
  if (/\.bin$/i.test(fichier.name)) {
    const d = quarn.desassemble(octets, fichier.name);
    if (d.statut !== 0) {
      rapport.textContent = d.erreurs.trimEnd();
      return;
    }
    remplace(d.sortie, fichier.name.replace(/\.bin$/i, "") + ".qn");
    rapport.textContent = `${fichier.name} desassemble`;
    return;
  }
  // A source in UTF-8, or else in the Windows Latin-1 of older editors.
  let texte;
  try {
    texte = new TextDecoder("utf-8", { fatal: true }).decode(octets);
  } catch {
    texte = new TextDecoder("windows-1252").decode(octets);
  }
  remplace(texte, fichier.name);
  rapport.textContent = `${fichier.name} ouvert`;
}

$("fichier").addEventListener("change", (e) => {
  if (e.target.files[0]) ouvre(e.target.files[0]);
  e.target.value = "";
});
document.addEventListener("dragover", (e) => {
  e.preventDefault();
  $("depot").hidden = false;
});
document.addEventListener("dragleave", (e) => {
  if (e.relatedTarget === null) $("depot").hidden = true;
});
document.addEventListener("drop", (e) => {
  e.preventDefault();
  $("depot").hidden = true;
  if (e.dataTransfer.files[0]) ouvre(e.dataTransfer.files[0]);
});

// ------------------------------------------------ sharing and keeping work

function base64url(octets) {
  let s = "";
  for (let i = 0; i < octets.length; i += 0x8000) s += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

async function transforme(octets, flux) {
  return new Uint8Array(await new Response(new Blob([octets]).stream().pipeThrough(flux)).arrayBuffer());
}

// The source and its name in the fragment, compressed: no server sees it.
async function partage() {
  const z = await transforme(new TextEncoder().encode(editeur.state.doc.toString()), new CompressionStream("deflate-raw"));
  window.history.replaceState(null, "", `#n=${encodeURIComponent(nom())}&q=${base64url(z)}`);
  try {
    await navigator.clipboard.writeText(location.href);
    rapport.textContent = "Adresse copiee : elle redonne ce source a qui l'ouvre.";
  } catch {
    rapport.textContent = "Adresse prete dans la barre d'adresse : copiez-la pour partager ce source.";
  }
}

async function sourcePartage() {
  const p = new URLSearchParams(location.hash.slice(1));
  if (!p.has("q")) return null;
  try {
    const b = atob(p.get("q").replace(/-/g, "+").replace(/_/g, "/"));
    const z = Uint8Array.from(b, (c) => c.charCodeAt(0));
    const texte = new TextDecoder().decode(await transforme(z, new DecompressionStream("deflate-raw")));
    return { texte, nom: p.get("n") || "programme.qn" };
  } catch {
    rapport.textContent = "L'adresse ne contient pas de source lisible.";
    return null;
  }
}

// Keeps the work in the browser. A shared source's address no longer
// describes the text once it is analysed again: it leaves the address
// bar, so that a reload gives the text as it now stands.
function garde(texte) {
  if (location.hash) window.history.replaceState(null, "", location.pathname + location.search);
  try {
    localStorage.setItem(memoire.source, texte);
    localStorage.setItem(memoire.nom, nom());
  } catch {
    // Private browsing or a full store: the work is simply not kept.
  }
}

function sourceGarde() {
  try {
    const texte = localStorage.getItem(memoire.source);
    return texte === null ? null : { texte, nom: localStorage.getItem(memoire.nom) || "programme.qn" };
  } catch {
    return null;
  }
}

// ------------------------------------------------------------------ help

function remplitAide() {
  const lignes = quarn.instructions().map((i) => {
    const operande = { aucune: "aucune", octet: "un octet", mot: "un mot de 16 bits" }[i.operande];
    const etiquette = i.relative ? (i.operande === "mot" ? " (distance a l'etiquette)" : " (etiquette : distance)") : "";
    return `<tr><td>${i.mnemonique}</td><td>${i.code}</td><td>${i.taille}</td><td>${operande}${etiquette}</td></tr>`;
  });
  $("contenu-aide").innerHTML = `
<h3>Le langage</h3>
<ul>
<li>Une instruction par enonce : <code>PUSHI 10</code>. Un mot-cle s'ecrit tout en capitales ou tout en minuscules.</li>
<li>Une tabulation ou une fin de ligne termine un enonce ; les espaces separent.</li>
<li>Nombres : decimal <code>42</code> ou <code>-5</code>, hexadecimal <code>$2A</code>, binaire <code>%101010</code>.</li>
<li>Etiquette : lettres, chiffres et <code>_</code> suivis de <code>:</code>. Seule sur son enonce, elle definit l'adresse de l'instruction qui suit ; en operande, elle donne cette adresse (une distance pour les branchements).</li>
<li>Commentaire : <code>/* ... */</code> sur une ligne, sans accent, tiret, guillemet, <code>@</code>, <code>^</code> ni <code>|</code>.</li>
<li><code>ORG adresse</code> place la suite du programme a cette adresse ; <code>END</code> termine le source.</li>
</ul>
<h3>Les 28 instructions</h3>
<table><thead><tr><th scope="col">Mnemonique</th><th scope="col">Code</th><th scope="col">Octets</th><th scope="col">Operande</th></tr></thead>
<tbody>${lignes.join("")}</tbody></table>
<h3>Raccourcis</h3>
<ul>
<li><kbd>Ctrl-Entree</kbd> assembler, <kbd>Ctrl-S</kbd> enregistrer, <kbd>Ctrl-O</kbd> ouvrir, <kbd>F1</kbd> cette aide.</li>
<li><kbd>Ctrl-Z</kbd> annuler, <kbd>Ctrl-Y</kbd> ou <kbd>Ctrl-Maj-Z</kbd> refaire, <kbd>Ctrl-F</kbd> chercher.</li>
<li><kbd>Tab</kbd> insere des espaces ; <kbd>Echap</kbd> puis <kbd>Tab</kbd> quitte l'editeur.</li>
<li>Dans les panneaux, les fleches changent d'onglet ; un message ou une etiquette choisi mene a sa place.</li>
</ul>`;
}

// ----------------------------------------------------------------- setup

const raccourcis = [
  { key: "Tab", run: espaces },
  { key: "Shift-Tab", run: indentLess },
  { key: "Mod-Enter", run: () => (assemble(), true) },
  { key: "Mod-s", run: () => ($("enregistrer").click(), true) },
  { key: "Mod-o", run: () => ($("ouvrir").click(), true) },
  { key: "F1", run: () => ($("aide").click(), true) },
];

// The source to start from: a shared one, the one kept, or an example.
const depart = (await sourcePartage()) ?? sourceGarde() ?? { texte: compte, nom: "compte.qn" };
champNom.value = depart.nom;

const editeur = new EditorView({
  parent: $("editeur"),
  state: EditorState.create({
    doc: depart.texte,
    extensions: [
      lineNumbers(),
      gouttiereListage,
      lintGutter(),
      highlightActiveLineGutter(),
      history(),
      drawSelection(),
      highlightActiveLine(),
      highlightSelectionMatches(),
      search({ top: true }),
      couleurs,
      tabulations,
      EditorState.tabSize.of(8),
      keymap.of([...raccourcis, ...defaultKeymap, ...historyKeymap, ...searchKeymap]),
      surModification,
      EditorView.contentAttributes.of({ "aria-label": "Source", spellcheck: "false", autocapitalize: "off" }),
    ],
  }),
});

$("assembler").addEventListener("click", assemble);
$("ouvrir").addEventListener("click", () => $("fichier").click());
$("enregistrer").addEventListener("click", () => {
  telecharge(nom(), editeur.state.doc.toString(), "text/plain");
  rapport.textContent = `${nom()} enregistre`;
});
$("partager").addEventListener("click", partage);
$("aide").addEventListener("click", () => $("panneau-aide").showModal());
champNom.addEventListener("change", () => analyse(editeur));
const menu = $("exemples");
for (const n of Object.keys(exemples)) menu.add(new Option(n, n));
menu.addEventListener("change", () => {
  if (menu.value) {
    remplace(exemples[menu.value], menu.value);
    rapport.textContent = `exemple ${menu.value} ouvert`;
  }
  menu.value = "";
});
document.addEventListener("keydown", (e) => {
  if (e.key === "F1") {
    e.preventDefault();
    $("aide").click();
  } else if ((e.ctrlKey || e.metaKey) && e.key === "Enter" && !editeur.hasFocus) {
    e.preventDefault();
    assemble();
  }
});

await quarn.pret;
remplitAide();
// Ready to type; what quarn says of the text follows at once.
window.quarn = quarn;
document.documentElement.dataset.quarn = "pret";
performance.mark("quarn-pret");
setTimeout(() => analyse(editeur));
