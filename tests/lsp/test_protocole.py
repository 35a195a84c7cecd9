#!/usr/bin/env python3
"""quarn-lsp over raw requests: its diagnostics are quarn-verifie's, and it
survives what a broken or hostile client sends.

    test_protocole.py QUARN_LSP QUARN_VERIFIE SOURCES...
"""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from client_lsp import Client  # noqa: E402

SERVEUR = VERIFIE = None
SOURCES = []
NIVEAUX = {1: "erreur", 2: "avertissement", 3: "note"}
LIGNE_MESSAGE = re.compile(r"^(.*):(\d+):(\d+): (erreur|avertissement|note): (.*)$")


def messages_du_verifieur(chemin):
    """quarn-verifie's messages on chemin: line, the span's first and last
    columns as its marker line underlines them (the caret's column when it
    has none), kind and text."""
    sortie = subprocess.run([VERIFIE, "--couleur=jamais", chemin], capture_output=True).stdout
    lignes = sortie.decode("utf-8", "replace").splitlines()
    resultat = []
    for i, ligne in enumerate(lignes):
        m = LIGNE_MESSAGE.match(ligne)
        if not (m and m.group(1) == chemin):
            continue
        debut = fin = int(m.group(3))
        marque = re.match(r"^\s*\| (.*)$", lignes[i + 2]) if i + 2 < len(lignes) else None
        if marque and re.match(r"^\s*\d+ \| ", lignes[i + 1]):
            colonnes = [k for k, c in enumerate(marque.group(1)) if c in "^~"]
            debut, fin = colonnes[0] + 1, colonnes[-1] + 1
        resultat.append((int(m.group(2)), debut, fin, m.group(4), m.group(5)))
    return resultat


def uri(chemin):
    return "file://" + os.path.abspath(chemin)


class Diagnostics(unittest.TestCase):
    def test_ceux_de_quarn_verifie(self):
        """On every source that is UTF-8 text, the diagnostics are quarn-verifie's
        messages: same line, the span it underlines (UTF-8 positions), same
        kind, same text."""
        client = Client(SERVEUR)
        client.initialise({"general": {"positionEncodings": ["utf-8", "utf-16"]}})
        vus = 0
        for chemin in SOURCES:
            octets = open(chemin, "rb").read()
            try:
                texte = octets.decode("utf-8")
            except UnicodeDecodeError:
                continue
            u = uri(chemin)
            client.ouvre(u, texte)
            obtenus = []
            for d in client.diagnostics(u):
                debut, fin = d["range"]["start"], d["range"]["end"]
                derniere = fin["character"] if fin["line"] == debut["line"] else debut["character"] + 1
                obtenus.append((debut["line"] + 1, debut["character"] + 1, max(derniere, debut["character"] + 1),
                                NIVEAUX[d["severity"]], d["message"]))
            with self.subTest(source=chemin):
                self.assertEqual(obtenus, messages_du_verifieur(chemin))
            client.notifie("textDocument/didClose", {"textDocument": {"uri": u}})
            self.assertEqual(client.diagnostics(u), [], "closing clears them")
            vus += 1
        self.assertGreater(vus, 10)
        client.ferme()

    def test_positions_utf16(self):
        """Non-ASCII characters before a message: its column in UTF-16 units,
        never inside a character."""
        client = Client(SERVEUR)
        client.initialise()
        u = "file:///essai/accents.qn"
        client.ouvre(u, "/* ok */ PUSH 1\n\U0001F600é PUSH 2\nEND\n")
        d = client.diagnostics(u)[0]
        self.assertEqual(d["range"]["start"], {"line": 1, "character": 0})
        self.assertEqual(d["range"]["end"]["line"], 1)
        self.assertIn(d["range"]["end"]["character"], (2, 3))  # past the emoji (2 units), or past é too
        client.ferme()


class Reponses(unittest.TestCase):
    """What Neovim's tests do not reach: full sync, settings, hovers on
    numbers and ORG, symbols across documents, refused renames."""

    def test_reponses(self):
        client = Client(SERVEUR)
        client.initialise(options={"quarn": {"adresses": True, "octets": False}})
        u, v = "file:///essai/a.qn", "file:///essai/b.qn"
        client.ouvre(u, "ORG $100\ndebut:\n  PUSHI 300\n  BNEZ debut:\nEND\n")
        client.ouvre(v, "autre_debut:\nBT autre_debut:\nEND\n")
        client.diagnostics(u)
        client.diagnostics(v)
        position = lambda l, c: {"textDocument": {"uri": u}, "position": {"line": l, "character": c}}
        survol = lambda l, c: client.requete("textDocument/hover", position(l, c))["result"]["contents"]["value"]
        self.assertIn("$12C", survol(2, 9))
        self.assertIn("%100101100", survol(2, 9))
        self.assertIn("PUSHI garde 8 bits : $2C (44)", survol(2, 9))
        self.assertIn("ORG** fixe l'adresse a $0100 (256)", survol(0, 1))
        self.assertIn("**BNEZ** : code 21, 3 octets", survol(3, 3))
        self.assertIn("adresse $0102, octets 15 FF FE", survol(3, 3))
        symboles = client.requete("workspace/symbol", {"query": "DEBUT"})["result"]
        self.assertEqual(sorted(s["name"] for s in symboles), ["autre_debut:", "debut:"])
        plage = {"start": {"line": 0, "character": 0}, "end": {"line": 9, "character": 0}}
        indications = lambda: [i["label"] for i in client.requete(
            "textDocument/inlayHint", {"textDocument": {"uri": u}, "range": plage})["result"]]
        self.assertEqual(indications(), ["$0100", "$0102"])
        client.notifie("workspace/didChangeConfiguration", {"settings": {"quarn": {"octets": True}}})
        self.assertEqual(indications(), ["$0100  01 2C", "$0102  15 FF FE"])
        for nom, refus in (("deux mots", "n'est pas un nom d'etiquette"), ("autre_debut", None), ("debut", None),
                           ("é", "n'est pas un nom d'etiquette")):
            r = client.requete("textDocument/rename", dict(position(1, 1), newName=nom))
            if refus:
                self.assertIn(refus, r["error"]["message"])
            else:
                self.assertIn("result", r, nom)
        # Formatting: a range is widened to whole lines; a document with
        # errors gets no edits, and a message says why.
        w = "file:///essai/c.qn"
        client.ouvre(w, "debut:\n  pushi   5\n\tBT debut:  /* x */\nEND\n")
        client.diagnostics(w)
        r = client.requete("textDocument/rangeFormatting", {
            "textDocument": {"uri": w}, "options": {"tabSize": 8, "insertSpaces": True},
            "range": {"start": {"line": 1, "character": 3}, "end": {"line": 1, "character": 4}}})["result"]
        self.assertEqual(r, [{"range": {"start": {"line": 1, "character": 0}, "end": {"line": 2, "character": 0}},
                              "newText": "        PUSHI 5\n"}])
        r = client.requete("textDocument/formatting", {"textDocument": {"uri": w},
                                                       "options": {"tabSize": 8, "insertSpaces": True}})["result"]
        self.assertEqual(r[0]["newText"], "debut:\n        PUSHI 5\n        BT debut:               /* x */\n"
                                          "        END\n")
        # Full sync: a change without a range replaces the text.
        client.notifie("textDocument/didChange", {"textDocument": {"uri": u, "version": 2},
                                                  "contentChanges": [{"text": "Push 1\nEND\n"}]})
        d = client.diagnostics(u)
        self.assertEqual([x["code"] for x in d], ["caractere-inconnu"])
        r = client.requete("textDocument/formatting", {"textDocument": {"uri": u},
                                                       "options": {"tabSize": 8, "insertSpaces": True}})
        self.assertIn("il n'est pas mis en page", r["error"]["message"])
        self.assertEqual(client.ferme(), 1)


class Robustesse(unittest.TestCase):
    def test_messages_invalides(self):
        client = Client(SERVEUR)
        r = client.requete("textDocument/hover", {})
        self.assertEqual(r["error"]["code"], -32002, "before initialize")
        client.initialise()
        client.envoie_octets(b"Content-Type: rien\r\n\r\n")          # no length
        client.envoie_octets(b"Content-Length: 7\r\n\r\n{pas ok")   # no JSON
        self.assertEqual(client.lit()["error"]["code"], -32700)
        client.envoie_octets(b"Content-Length: 2\r\n\r\n[]")
        self.assertEqual(client.lit()["error"]["code"], -32600)
        cas = [
            ("textDocument/hover", {"textDocument": {"uri": 5}, "position": {"line": "a"}}, -32602),
            ("textDocument/hover", {"textDocument": {"uri": "file:///absent.qn"},
                                    "position": {"line": 0, "character": 0}}, -32602),
            ("inconnue/methode", {}, -32601),
            ("textDocument/rename", [], -32602),
        ]
        for methode, params, code in cas:
            with self.subTest(methode=methode, params=params):
                self.assertEqual(client.requete(methode, params)["error"]["code"], code)
        # Still answering.
        self.assertIn("result", client.requete("workspace/symbol", {"query": ""}))
        client.envoie({"jsonrpc": "2.0", "id": 99, "method": "textDocument/documentSymbol",
                       "params": {"textDocument": {"uri": "file:///absent.qn"}}})
        client.notifie("$/cancelRequest", {"id": 99})
        r = client.attend_reponse(99)
        self.assertIn(r["error"]["code"], (-32800, -32602))
        self.assertEqual(client.ferme(), 1, "input closed without shutdown")

    def test_arret(self):
        client = Client(SERVEUR)
        client.initialise()
        self.assertIsNone(client.requete("shutdown")["result"])
        client.notifie("exit")
        self.assertEqual(client.processus.wait(timeout=30), 0)

    def test_grand_document_et_modifications(self):
        """A 200,000-line document, then 10,000 edits in a row: the answers
        follow the text, and memory does not grow with the edits."""
        client = Client(SERVEUR)
        client.initialise()
        u = "file:///essai/grand.qn"
        lignes = ["debut:"] + ["  PUSH debut:" if i % 20 == 0 else "/* commentaire */" for i in range(199998)] + ["END"]
        client.ouvre(u, "\n".join(lignes) + "\n")
        self.assertEqual(client.diagnostics(u), [])
        u2 = "file:///essai/petit.qn"
        client.ouvre(u2, "x:\nEND\n")
        client.diagnostics(u2)

        def modifie(n, debut):
            for k in range(n):
                client.notifie("textDocument/didChange", {
                    "textDocument": {"uri": u2, "version": debut + k},
                    "contentChanges": [{"range": {"start": {"line": 0, "character": 0},
                                                  "end": {"line": 0, "character": 0}},
                                        "text": "NOP\n"}]})
            client.requete("textDocument/documentSymbol", {"textDocument": {"uri": u2}})

        def memoire():
            for ligne in open("/proc/%d/status" % client.processus.pid):
                if ligne.startswith("VmRSS:"):
                    return int(ligne.split()[1])

        modifie(2000, 2)
        avant = memoire()
        modifie(8000, 2002)
        apres = memoire()
        self.assertLess(apres - avant, 4096, "KiB grown over 8000 edits")
        r = client.requete("textDocument/hover", {"textDocument": {"uri": u2},
                                                  "position": {"line": 10000, "character": 0}})
        self.assertIn("x:", r["result"]["contents"]["value"])
        self.assertIn("$2710", r["result"]["contents"]["value"])  # after 10000 NOPs
        self.assertEqual(client.ferme(), 1)


if __name__ == "__main__":
    SERVEUR, VERIFIE = sys.argv[1], sys.argv[2]
    SOURCES = sys.argv[3:]
    unittest.main(argv=[sys.argv[0], "-v"])
