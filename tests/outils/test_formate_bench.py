#!/usr/bin/env python3
"""quarn-formate on the benchmark's five programs (bench/genere.py writes
them): laid out twice, the text does not change; --verifier and -i agree
with the printed layout; quarn assembles the
layout into the same machine file; quarn-verifie gives the same messages
but for their places; the comments are the same, in order; no tab.

    test_formate_bench.py QUARN_FORMATE QUARN QUARN_VERIFIE SOURCES
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

FORMATE = QUARN = VERIFIE = SOURCES = None
MESSAGE = re.compile(r"^[^:]*:\d+:\d+: (erreur|avertissement|note): (.*)$")
# A comment as the scanner reads it: to the last "*/" its characters allow.
COMMENTAIRE = re.compile(r"/\*[\x20\x21\x23-\x2c\x2e-\x3f\x41-\x5d\x5f-\x7b\x7d\x7e]*\*/")


def messages(chemin):
    sortie = subprocess.run([VERIFIE, "--couleur=jamais", chemin], capture_output=True, text=True).stdout
    return [m.groups() for m in map(MESSAGE.match, sortie.splitlines()) if m]


def machine(dossier, nom):
    subprocess.run([QUARN, nom], cwd=dossier, capture_output=True, env={"PATH": os.environ["PATH"]}, check=True)
    with open(os.path.join(dossier, nom + ".bin"), "rb") as f:
        return f.read()


class FormateBench(unittest.TestCase):
    def test_programmes_du_banc(self):
        with tempfile.TemporaryDirectory() as dossier:
            subprocess.run([sys.executable, os.path.join(SOURCES, "bench", "genere.py"), dossier], check=True,
                           capture_output=True)
            for nom in ("n1000", "n10000", "n25000", "large", "commentaires"):
                with self.subTest(programme=nom):
                    source = os.path.join(dossier, nom + ".qn")
                    une = subprocess.run([FORMATE, source], capture_output=True, check=True).stdout
                    en_page = os.path.join(dossier, nom + "_f.qn")
                    with open(en_page, "wb") as f:
                        f.write(une)
                    deux = subprocess.run([FORMATE, en_page], capture_output=True, check=True).stdout
                    self.assertEqual(deux, une)
                    self.assertEqual(machine(dossier, nom + "_f"), machine(dossier, nom))
                    self.assertEqual(messages(en_page), messages(source))
                    texte = open(source, encoding="latin-1").read()
                    self.assertEqual(COMMENTAIRE.findall(une.decode("latin-1")), COMMENTAIRE.findall(texte))
                    self.assertNotIn(b"\t", une)
                    # The layout is compared and rewritten block by block:
                    # --verifier passes it and not the source, -i writes it.
                    verifie = subprocess.run([FORMATE, "--verifier", en_page, source], capture_output=True)
                    self.assertEqual((verifie.returncode, verifie.stdout), (1, source.encode() + b"\n"))
                    copie = os.path.join(dossier, nom + "_i.qn")
                    with open(copie, "wb") as f:
                        f.write(open(source, "rb").read())
                    subprocess.run([FORMATE, "-i", copie], check=True, capture_output=True)
                    self.assertEqual(open(copie, "rb").read(), une)


if __name__ == "__main__":
    FORMATE, QUARN, VERIFIE, SOURCES = map(os.path.abspath, sys.argv[1:5])
    unittest.main(argv=[sys.argv[0], "-v"])
