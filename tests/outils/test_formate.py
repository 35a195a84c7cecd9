#!/usr/bin/env python3
"""quarn-formate's command line: each mode, its statuses and messages, and
the state of every file afterwards.

    test_formate.py QUARN_FORMATE QUARN_VERIFIE
"""
import hashlib
import os
import subprocess
import sys
import tempfile
import unittest

FORMATE = VERIFIE = None
EN_DESORDRE = "debut:\tpushi 5\n\n\n  BT debut: /* fin */\nEND\n"
EN_PAGE = "debut:\n        PUSHI 5\n\n        BT debut:               /* fin */\n        END\n"
FAUTIF = "Push 1\nEND\n"


def lance(args, dossier, entree=None):
    return subprocess.run([FORMATE] + args, cwd=dossier, input=entree, capture_output=True, text=True, timeout=60)


def empreinte(chemin):
    with open(chemin, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest(), os.stat(chemin).st_mode


class Formate(unittest.TestCase):
    def setUp(self):
        self.temporaire = tempfile.TemporaryDirectory()
        self.dossier = self.temporaire.name
        for nom, texte in (("a.qn", EN_DESORDRE), ("b.qn", EN_PAGE), ("faute.qn", FAUTIF)):
            with open(os.path.join(self.dossier, nom), "w") as f:
                f.write(texte)

    def tearDown(self):
        self.temporaire.cleanup()

    def chemin(self, nom):
        return os.path.join(self.dossier, nom)

    def test_sortie_un_et_plusieurs(self):
        r = lance(["a"], self.dossier)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, EN_PAGE, ""))
        r = lance(["a.qn", "b"], self.dossier)
        self.assertEqual(r.stdout, "==> a.qn <==\n" + EN_PAGE + "\n==> b.qn <==\n" + EN_PAGE)
        r = lance(["--minuscules", "b"], self.dossier)
        self.assertIn("        pushi 5\n", r.stdout)

    def test_entree_standard(self):
        r = lance([], self.dossier, EN_DESORDRE)
        self.assertEqual((r.returncode, r.stdout), (0, EN_PAGE))
        r = lance([], self.dossier, FAUTIF)
        self.assertEqual((r.returncode, r.stdout), (1, ""))
        self.assertIn("<entree standard>:1:1: erreur:", r.stderr)

    def test_en_place(self):
        os.chmod(self.chemin("a.qn"), 0o640)
        r = lance(["-i", "a", "b"], self.dossier)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "", ""))
        self.assertEqual(open(self.chemin("a.qn")).read(), EN_PAGE)
        self.assertEqual(os.stat(self.chemin("a.qn")).st_mode & 0o777, 0o640)
        self.assertEqual(sorted(os.listdir(self.dossier)), ["a.qn", "b.qn", "faute.qn"])

    def test_source_fautif_refuse(self):
        avant = empreinte(self.chemin("faute.qn"))
        r = lance(["-i", "faute"], self.dossier)
        self.assertEqual(r.returncode, 1)
        verifie = subprocess.run([VERIFIE, "--couleur=jamais", "faute.qn"], cwd=self.dossier, capture_output=True,
                                 text=True)
        self.assertEqual(r.stderr, verifie.stdout)
        self.assertEqual(empreinte(self.chemin("faute.qn")), avant)

    def test_verifier(self):
        r = lance(["--verifier", "a", "b"], self.dossier)
        self.assertEqual((r.returncode, r.stdout), (1, "a.qn\n"))
        r = lance(["--verifier", "b"], self.dossier)
        self.assertEqual((r.returncode, r.stdout), (0, ""))

    def test_fichiers_illisibles_et_impossibles(self):
        r = lance(["absent"], self.dossier)
        self.assertEqual(r.returncode, 2)
        self.assertIn("impossible de lire absent.qn", r.stderr)
        if os.geteuid() == 0:
            self.skipTest("as root, a read-only folder can still be written")
        avant = empreinte(self.chemin("a.qn"))
        os.chmod(self.dossier, 0o555)
        try:
            r = lance(["-i", "a"], self.dossier)
        finally:
            os.chmod(self.dossier, 0o755)
        self.assertEqual(r.returncode, 2)
        self.assertIn("impossible d'ecrire a.qn : permission refusee", r.stderr)
        self.assertEqual(empreinte(self.chemin("a.qn")), avant)

    def test_ligne_de_commande(self):
        for args in (["-i"], ["-i", "--verifier", "a"], ["--inconnue"]):
            with self.subTest(args=args):
                r = lance(args, self.dossier)
                self.assertEqual(r.returncode, 2)
                self.assertIn("Essayez \"quarn-formate -h\".", r.stderr)


if __name__ == "__main__":
    FORMATE, VERIFIE = map(os.path.abspath, sys.argv[1:3])
    unittest.main(argv=[sys.argv[0], "-v"])
