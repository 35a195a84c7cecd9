#!/usr/bin/env python3
"""quarn-lsp in Neovim, run headless, the main client. Every expected
answer comes from the project's own programs:

- diagnostics: quarn-verifie's messages (line, byte column, kind, text);
- hovers on each instruction: quarn-liste's address and bytes of its row;
- definition, references and symbols: quarn-liste's label table;
- rename and every quick fix go through Neovim's own edit application;
  quarn then assembles the renamed source into the same machine file, and
  quarn-verifie finds the fixed diagnostic gone and nothing new;
- completion: the keywords, and the labels after an instruction.

- inlay hints (raw requests from the same client): the listing's address
  of each instruction; semantic tokens: the scanner's classes of each
  character, as editeurs_jetons gives them to the editors' tests.

    test_neovim.py QUARN_LSP QUARN QUARN_VERIFIE QUARN_LISTE EDITEURS_JETONS ECHANTILLON SOURCES...
"""
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ICI = os.path.dirname(os.path.abspath(__file__))
SERVEUR = QUARN = VERIFIE = LISTE = JETONS = ECHANTILLON = None
SOURCES = []
NIVEAUX = {1: "erreur", 2: "avertissement", 3: "note"}
LIGNE_MESSAGE = re.compile(r"^(.*):(\d+):(\d+): (erreur|avertissement|note): (.*)$")
MOTS_CLES = None


def neovim(dossier, source, operations, options=None):
    plan = os.path.join(dossier, "plan.json")
    sortie = os.path.join(dossier, "sortie.json")
    with open(plan, "w") as f:
        json.dump({"source": source, "operations": operations, "sortie": sortie,
                   "options": options or {}}, f)
    env = dict(os.environ, QUARN_LSP=SERVEUR, PLAN=plan, HOME=dossier, XDG_CONFIG_HOME=dossier,
               XDG_DATA_HOME=dossier, XDG_STATE_HOME=dossier)
    r = subprocess.run(["nvim", "--headless", "-u", "NONE", "-i", "NONE", "-n", "-c",
                        "luafile " + os.path.join(ICI, "client_neovim.lua")],
                       env=env, cwd=dossier, capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
    if r.returncode != 0:
        raise AssertionError("nvim: %d %s %s" % (r.returncode, r.stdout.decode()[-2000:], r.stderr.decode()[-2000:]))
    with open(sortie) as f:
        return json.load(f)


def verifie(chemin):
    sortie = subprocess.run([VERIFIE, "--couleur=jamais", chemin], capture_output=True).stdout.decode()
    return [(int(m.group(2)), int(m.group(3)), m.group(4), m.group(5))
            for m in map(LIGNE_MESSAGE.match, sortie.splitlines()) if m and m.group(1) == chemin]


def listage(chemin):
    """Rows (line -> [(address, bytes)]) and label table (name -> (address, line, uses))."""
    sortie = subprocess.run([LISTE, chemin], capture_output=True, check=True).stdout.decode()
    rangees, etiquettes = collections.defaultdict(list), {}
    corps, _, table = sortie.partition("\nEtiquettes :\n")
    for r in corps.splitlines():
        if r[14:22].strip():
            rangees[int(r[:6])].append((r[8:12], r[14:22].strip()))
    for r in table.splitlines():
        nom, adresse, _, ligne, utilisations = r.split()
        etiquettes[nom] = (adresse, int(ligne), int(utilisations))
    return rangees, etiquettes


def assemble(chemin):
    base = chemin[:-3]
    subprocess.run([QUARN, base], capture_output=True, env={"PATH": os.environ["PATH"]}, check=True)
    with open(base + ".bin", "rb") as f:
        return f.read()


class Neovim(unittest.TestCase):
    def setUp(self):
        self.dossier = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dossier)

    def copie(self, source):
        chemin = os.path.join(self.dossier, os.path.basename(source))
        shutil.copyfile(source, chemin)
        return chemin

    def test_diagnostics_et_corrections(self):
        chemin = self.copie(os.path.join(ICI, "echantillon_erreurs.qn"))
        attendus = verifie(chemin)
        diagnostics, corrections = neovim(self.dossier, chemin, [
            {"type": "diagnostics"}, {"type": "fixes", "prefixe": os.path.join(self.dossier, "corrige")}])
        obtenus = sorted((d["lnum"] + 1, d["col"] + 1, NIVEAUX[d["severity"]], d["message"]) for d in diagnostics)
        self.assertEqual(obtenus, sorted(attendus))
        # Every fix removes its diagnostic and adds none.
        # "Push" in capitals, "boucle" with its colon, "Debut:" spelt as
        # defined, DUP's operand removed, END added, the unused label removed.
        self.assertEqual(sorted(c["code"] for c in corrections),
                         ["caractere-inconnu", "etiquette-introuvable", "etiquette-inutile", "fin-manquante",
                          "operande-ignoree", "syntaxe"])
        textes = lambda messages: collections.Counter((m[2], m[3]) for m in messages)
        for c in corrections:
            with self.subTest(correction=c["title"]):
                apres = verifie(c["fichier"])
                self.assertEqual(len(apres), len(attendus) - 1, apres)
                self.assertLessEqual(len(textes(apres) - textes(attendus)), 0 if c["code"] != "caractere-inconnu" else 1,
                                     "a fix changes no other message but one that names an address it moves")
                self.assertEqual(c["preferred"], c["code"] != "etiquette-inutile")

    def test_reponses_sur_les_sources(self):
        for source in SOURCES:
            with self.subTest(source=source):
                self.sur_une_source(self.copie(source))

    def sur_une_source(self, chemin):
        rangees, etiquettes = listage(chemin)
        lignes = open(chemin).read().split("\n")
        operations, attendus = [], []
        # A hover on each instruction that stands alone on its line.
        for numero, ligne in enumerate(lignes, 1):
            mot = re.match(r"^([ \t]*)([A-Za-z]+)\b", ligne)
            if mot and len(rangees.get(numero, [])) == 1 and mot.group(2).upper() in MOTS_CLES:
                operations.append({"type": "hover", "line": numero - 1, "character": len(mot.group(1))})
                attendus.append(("hover", rangees[numero][0]))
        # Definition and references of each label, from its definition.
        for nom, (adresse, ligne, utilisations) in etiquettes.items():
            colonne = lignes[ligne - 1].index(nom)
            for op in ({"type": "definition"}, {"type": "references", "declaration": False},
                       {"type": "references", "declaration": True}):
                operations.append(dict(op, line=ligne - 1, character=colonne))
                attendus.append((op["type"], nom, adresse, ligne, utilisations, op.get("declaration")))
        operations.append({"type": "symbols"})
        attendus.append(("symbols",))
        reponses = neovim(self.dossier, chemin, operations)
        for reponse, attendu in zip(reponses, attendus):
            if attendu[0] == "hover":
                adresse, octets = attendu[1]
                self.assertIn("adresse $%s, octets %s" % (adresse, octets), reponse["contents"]["value"])
            elif attendu[0] == "definition":
                self.assertEqual(reponse["range"]["start"]["line"], attendu[3] - 1)
            elif attendu[0] == "references":
                self.assertEqual(len(reponse), attendu[4] + (1 if attendu[5] else 0))
            else:
                self.assertEqual({s["name"]: s["detail"].split()[0] for s in reponse},
                                 {nom: e[0] for nom, e in etiquettes.items()})

    def test_renommage(self):
        for source in SOURCES:
            chemin = self.copie(source)
            _, etiquettes = listage(chemin)
            if not etiquettes:
                continue
            nom, (_, ligne, _) = next(iter(etiquettes.items()))
            colonne = open(chemin).read().split("\n")[ligne - 1].index(nom)
            renomme = os.path.join(self.dossier, "renomme.qn")
            neovim(self.dossier, chemin, [{"type": "rename", "line": ligne - 1, "character": colonne,
                                           "nom": "nouveau_nom", "fichier": renomme}])
            with self.subTest(source=source, etiquette=nom):
                texte = open(renomme).read()
                self.assertNotIn(nom, texte.replace("nouveau_nom:", ""))
                self.assertEqual(assemble(renomme), assemble(chemin))

    def test_indications_et_jetons(self):
        """Inlay hints: one per instruction, the listing's address, at the end
        of its line (these sources put one statement on a line); semantic
        tokens: the scanner's class of every character."""
        for source in SOURCES:
            chemin = self.copie(source)
            rangees, _ = listage(chemin)
            lignes = open(chemin).read().split("\n")
            indications, = neovim(self.dossier, chemin, [{"type": "brute", "methode": "textDocument/inlayHint",
                                                           "params": {"range": {"start": {"line": 0, "character": 0},
                                                                                "end": {"line": len(lignes),
                                                                                        "character": 0}}}}])
            with self.subTest(source=source):
                obtenues = sorted((i["position"]["line"] + 1, i["label"]) for i in indications)
                attendues = sorted((n, "$" + r[0]) for n, rs in rangees.items() for r in rs)
                self.assertEqual(obtenues, attendues)
                for i in indications:
                    ligne = lignes[i["position"]["line"]]
                    fin = min([p for p in (ligne.find("\t", 1),) if p > 0] + [len(ligne)])
                    self.assertLessEqual(i["position"]["character"], fin)
        chemin = self.copie(ECHANTILLON)
        jetons, = neovim(self.dossier, chemin, [{"type": "brute", "methode": "textDocument/semanticTokens/full"}])
        lignes = open(chemin).read().split("\n")
        classes = [["."] * len(l) for l in lignes]
        ligne = colonne = 0
        donnees = jetons["data"]
        for k in range(0, len(donnees), 5):
            delta_ligne, delta_colonne, longueur, genre, _ = donnees[k:k + 5]
            ligne += delta_ligne
            colonne = colonne + delta_colonne if delta_ligne == 0 else delta_colonne
            for c in range(colonne, colonne + longueur):
                classes[ligne][c] = "menc"[genre]  # the legend: keyword, label, number, comment
        attendu = subprocess.run([JETONS, chemin], capture_output=True, text=True).stdout.replace("x", ".")
        self.assertEqual("\n".join("".join(c) for c in classes).rstrip("\n"), attendu.rstrip("\n"))

    def test_mise_en_page(self):
        """Formatting through Neovim gives quarn-formate's text, which quarn
        assembles into the same machine file."""
        formate = os.path.join(os.path.dirname(VERIFIE), "quarn-formate")
        for source in SOURCES:
            chemin = self.copie(source)
            resultat = os.path.join(self.dossier, "mis_en_page.qn")
            neovim(self.dossier, chemin, [{"type": "format", "fichier": resultat}])
            with self.subTest(source=source):
                attendu = subprocess.run([formate, chemin], capture_output=True, check=True).stdout
                self.assertEqual(open(resultat, "rb").read(), attendu)
                self.assertEqual(assemble(resultat), assemble(chemin))

    def test_completion(self):
        chemin = self.copie(SOURCES[0])
        _, etiquettes = listage(chemin)
        with open(chemin, "a") as f:
            f.write("")
        lignes = open(chemin).read().split("\n")
        # After "PUSH " on a line of its own, and at the head of a line.
        numero = next(i for i, l in enumerate(lignes) if re.match(r"^\s*PUSH ", l))
        colonne = lignes[numero].index("PUSH ") + 5
        apres, tete = neovim(self.dossier, chemin, [
            {"type": "completion", "line": numero, "character": colonne},
            {"type": "completion", "line": numero, "character": 0}])
        self.assertTrue({e["label"] for e in apres} >= set(etiquettes))
        self.assertEqual({e["label"] for e in tete}, MOTS_CLES)


if __name__ == "__main__":
    SERVEUR, QUARN, VERIFIE, LISTE, JETONS, ECHANTILLON = map(os.path.abspath, sys.argv[1:7])
    SOURCES = [os.path.abspath(s) for s in sys.argv[7:]]
    MOTS_CLES = {"PUSH", "PUSHI", "POP", "DUP", "SWAP", "DROP", "OVER", "ROLL", "ADD", "SUB", "MULT", "NEG", "CMP",
                 "AND", "OR", "XOR", "NOT", "ASR", "LSR", "LSL", "BEQZ", "BNEZ", "BLTZ", "BGEZ", "BC", "BNC", "BT",
                 "NOP", "ORG", "END"}
    unittest.main(argv=[sys.argv[0], "-v"])
