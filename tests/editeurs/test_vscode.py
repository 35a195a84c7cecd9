#!/usr/bin/env python3
"""The VS Code extension without VS Code (it cannot be installed here):
its manifest, its language configuration, and the packed .vsix. The
grammar runs in VS Code's own engine in test_coloration.py (vscode); the
server it starts is tested in Neovim and Vim (tests/lsp).

    test_vscode.py SOURCES VERSION QUARN_VERIFIE
"""
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

SOURCES = VERSION = VERIFIE = None


class Extension(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dossier = SOURCES / "editeurs" / "vscode"
        cls.manifeste = json.loads((cls.dossier / "package.json").read_text())
        cls.contribue = cls.manifeste["contributes"]

    def test_manifeste(self):
        m = self.manifeste
        self.assertEqual((m["name"], m["version"]), ("quarn", VERSION), "the version is the project's")
        self.assertEqual(m["main"], "./dist/extension.js")
        self.assertIn("onLanguage:quarn", m["activationEvents"])
        langage, = self.contribue["languages"]
        self.assertEqual((langage["id"], langage["extensions"]), ("quarn", [".qn"]))
        grammaire, = self.contribue["grammars"]
        self.assertEqual((grammaire["language"], grammaire["scopeName"]), ("quarn", "source.quarn"))
        self.assertEqual(json.loads((self.dossier / grammaire["path"]).read_text())["scopeName"], "source.quarn")
        reglages = self.contribue["configuration"]["properties"]
        self.assertEqual({nom: (r["type"], r["default"]) for nom, r in reglages.items()},
                         {"quarn.serveur": ("string", "quarn-lsp"), "quarn.adresses": ("boolean", True),
                          "quarn.octets": ("boolean", False)})
        commande, = self.contribue["commands"]
        self.assertEqual((commande["command"], commande["title"]), ("quarn.assembler", "quarn : assembler le fichier"))
        self.assertEqual(set(m["dependencies"]), {"vscode-languageclient"})

    def test_configuration_du_langage(self):
        langage, = self.contribue["languages"]
        c = json.loads((self.dossier / langage["configuration"]).read_text())
        self.assertEqual(c["comments"], {"blockComment": ["/*", "*/"]})
        self.assertEqual(c["brackets"], [])
        mot = re.compile(c["wordPattern"])
        for texte, attendu in (("  BNEZ boucle: ", "boucle:"), ("PUSH x_1", "x_1")):
            self.assertEqual(mot.findall(texte)[-1], attendu)

    def test_correspondances_de_problemes(self):
        """Each matcher takes the messages of its kind from quarn-verifie's
        own output, whole, and nothing else."""
        with tempfile.TemporaryDirectory() as dossier:
            pathlib.Path(dossier, "p.qn").write_text("x:\nPUSHI 300\nPush 1\nx:\nEND\n")
            sortie = subprocess.run([VERIFIE, "--couleur=jamais", "p.qn"], cwd=dossier, capture_output=True,
                                    text=True).stdout.splitlines()
        severites = {"erreur": "error", "avertissement": "warning", "note": "info"}
        vus = {}
        for matcher in self.contribue["problemMatchers"]:
            motif = re.compile(matcher["pattern"]["regexp"])
            for ligne in sortie:
                m = motif.match(ligne)
                if m:
                    genre = ligne.split(": ")[1]
                    self.assertEqual(matcher["severity"], severites[genre])
                    self.assertEqual(m.group(matcher["pattern"]["message"]), ligne.split(": ", 2)[2])
                    self.assertEqual(m.group(matcher["pattern"]["file"]), "p.qn")
                    vus[genre] = vus.get(genre, 0) + 1
        self.assertEqual(vus, {"erreur": 2, "avertissement": 2, "note": 1})

    def test_vsix(self):
        """The packed extension holds what the manifest names."""
        vsix = SOURCES / "build-vscode" / ("quarn-%s.vsix" % VERSION)
        self.assertTrue(vsix.exists(), "%s is missing: scripts/vscode.sh makes it" % vsix)
        with zipfile.ZipFile(vsix) as z:
            noms = set(z.namelist())
            self.assertEqual(json.loads(z.read("extension/package.json")), self.manifeste)
            langage, = self.contribue["languages"]
            grammaire, = self.contribue["grammars"]
            for chemin in (self.manifeste["main"], grammaire["path"], langage["configuration"]):
                self.assertIn("extension/" + os.path.normpath(chemin), noms)
            self.assertIn("extension/LICENSE.txt", noms)
            self.assertEqual(z.read("extension/" + grammaire["path"][2:]),
                             (self.dossier / grammaire["path"]).read_bytes())
            client = z.read("extension/dist/extension.js").decode()
            self.assertIn("quarn.assembler", client)
            self.assertIn('require("vscode")', client)
            manifeste_vsix = z.read("extension.vsixmanifest").decode()
            self.assertIn('Version="%s"' % VERSION, manifeste_vsix)


if __name__ == "__main__":
    SOURCES, VERSION, VERIFIE = pathlib.Path(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
    unittest.main(argv=[sys.argv[0], "-v"])
