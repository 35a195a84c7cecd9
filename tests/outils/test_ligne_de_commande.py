#!/usr/bin/env python3
"""The companion programs' shared command line: long options with "=" or a
space, "--" ending the options, "-o -" for standard output, help and
version for all (the version quarn's -v gives), and every refusal in
French with status 2.

usage: test_ligne_de_commande.py QUARN QUARN_VERIFIE QUARN_LISTE QUARN_DESASSEMBLE
"""
import os
import subprocess
import sys
import tempfile
import unittest

QUARN, VERIFIE, LISTE, DESASSEMBLE = sys.argv[1:5]
del sys.argv[1:5]


def lance(programme, *arguments, cwd):
    return subprocess.run([programme, *arguments], cwd=cwd, capture_output=True, stdin=subprocess.DEVNULL,
                          env={"PATH": "/usr/bin:/bin", "LC_ALL": "C"})


class LigneDeCommande(unittest.TestCase):
    def setUp(self):
        self.temporaire = tempfile.TemporaryDirectory()
        self.dossier = self.temporaire.name
        with open(os.path.join(self.dossier, "p.qn"), "wb") as f:
            f.write(b"  PUSHI 300\nEND\n")
        with open(os.path.join(self.dossier, "m.bin"), "wb") as f:
            f.write(bytes([0, 6, 0, 0, 1, 5]))

    def tearDown(self):
        self.temporaire.cleanup()

    def test_version_unique(self):
        version = lance(QUARN, "-v", cwd=self.dossier).stdout.split()[-1].decode()
        for programme in (VERIFIE, LISTE, DESASSEMBLE):
            nom = os.path.basename(programme)
            for option in ("-v", "--version"):
                fini = lance(programme, option, cwd=self.dossier)
                self.assertEqual((fini.returncode, fini.stdout), (0, f"{nom} {version}\n".encode()))

    def test_valeurs_avec_egal_ou_espace(self):
        egal = lance(VERIFIE, "--couleur=toujours", "p", cwd=self.dossier)
        espace = lance(VERIFIE, "--couleur", "toujours", "p", cwd=self.dossier)
        self.assertIn(b"\033[", egal.stdout)
        self.assertEqual(espace.stdout, egal.stdout)
        lance(LISTE, "--sortie", "a.lst", "p", cwd=self.dossier)
        lance(LISTE, "-o", "b.lst", "p", cwd=self.dossier)
        lance(LISTE, "p", "--sortie=c.lst", cwd=self.dossier)  # options after the operand too
        lus = [open(os.path.join(self.dossier, n), "rb").read() for n in ("a.lst", "b.lst", "c.lst")]
        self.assertTrue(lus[0].startswith(b"     1  0000  01 2C"))
        self.assertEqual(lus[0], lus[1])
        self.assertEqual(lus[0], lus[2])

    def test_tiret_est_la_sortie_standard(self):
        for programme, operande in ((LISTE, "p"), (DESASSEMBLE, "m.bin")):
            seul = lance(programme, operande, cwd=self.dossier)
            tiret = lance(programme, "-o", "-", operande, cwd=self.dossier)
            self.assertEqual((tiret.returncode, tiret.stdout), (0, seul.stdout))
            self.assertFalse(os.path.exists(os.path.join(self.dossier, "-")))

    def test_double_tiret(self):
        with open(os.path.join(self.dossier, "-o.qn"), "wb") as f:
            f.write(b"END\n")
        fini = lance(VERIFIE, "--", "-o", cwd=self.dossier)
        self.assertEqual((fini.returncode, fini.stdout), (0, b"-o.qn : 0 erreur, 0 avertissement\n"))
        fini = lance(LISTE, "--", "-o", cwd=self.dossier)
        self.assertEqual((fini.returncode, fini.stdout), (0, b"     1                  END\n\nEtiquettes :\n"))

    def test_refus(self):
        cas = [
            (VERIFIE, ["--couleur"], "--couleur attend auto, toujours ou jamais"),
            (VERIFIE, ["--couleur", "rose", "p"], "--couleur attend auto, toujours ou jamais"),
            (VERIFIE, ["--strict=oui", "p"], '"--strict" ne prend pas de valeur'),
            (VERIFIE, ["-x", "p"], 'option inconnue "-x"'),
            (VERIFIE, ["--bof", "p"], 'option inconnue "--bof"'),
            (LISTE, ["p", "-o"], "-o attend un nom de fichier"),
            (LISTE, ["--sortie"], "--sortie attend un nom de fichier"),
            (LISTE, ["p", "q"], "un seul fichier a la fois"),
            (DESASSEMBLE, ["-o"], "-o attend un nom de fichier"),
            (DESASSEMBLE, [], "aucun fichier a relire"),
            (DESASSEMBLE, ["--couleur=jamais", "m.bin"], 'option inconnue "--couleur=jamais"'),
        ]
        for programme, arguments, texte in cas:
            nom = os.path.basename(programme)
            with self.subTest(programme=nom, arguments=arguments):
                fini = lance(programme, *arguments, cwd=self.dossier)
                self.assertEqual((fini.returncode, fini.stdout), (2, b""))
                self.assertEqual(fini.stderr.decode(), f'{nom} : {texte}\nEssayez "{nom} -h".\n')

    def test_aide(self):
        for programme in (VERIFIE, LISTE, DESASSEMBLE):
            nom = os.path.basename(programme)
            for option in ("-h", "--aide", "--help"):
                fini = lance(programme, option, cwd=self.dossier)
                self.assertEqual((fini.returncode, fini.stderr), (0, b""))
                self.assertTrue(fini.stdout.startswith(f"usage : {nom} [OPTION]...".encode()))


if __name__ == "__main__":
    unittest.main()
