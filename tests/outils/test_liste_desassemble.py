#!/usr/bin/env python3
"""quarn-liste and quarn-desassemble on the command line: their options,
statuses and streams, the files they refuse, and, through the real
programs, the listing's bytes against quarn's machine files and the round
trip of every machine file of the tests (quarn assembles the disassembly
into the same file, which disassembles into the same text).

usage: test_liste_desassemble.py QUARN_LISTE QUARN_DESASSEMBLE QUARN SOURCE_DIR [unittest options]
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

LISTE = DESASSEMBLE = QUARN = SOURCES = None


def lance(programme, *arguments, cwd):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "NO_COLOR")}
    return subprocess.run([programme, *arguments], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)


class Dossier(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dossier = pathlib.Path(self._tmp.name)

    def tearDown(self):
        self._tmp.cleanup()

    def ecrit(self, nom, contenu):
        (self.dossier / nom).write_bytes(contenu)


class Liste(Dossier):
    def test_sortie_dans_un_fichier(self):
        self.ecrit("p.qn", b"PUSHI 1\nEND\n")
        ecran = lance(LISTE, "p", cwd=self.dossier)
        fini = lance(LISTE, "-o", "p.lst", "p.qn", cwd=self.dossier)
        self.assertEqual((fini.returncode, fini.stdout, fini.stderr), (0, b"", b""))
        self.assertEqual((self.dossier / "p.lst").read_bytes(), ecran.stdout)
        self.assertTrue(ecran.stdout.startswith(b"     1  0000  01 01     PUSHI 1\n"))

    def test_numeros_de_ligne_et_blancs(self):
        """Line numbers past six digits, two statements on a line, blanks at
        the end of a statement and a line of blanks."""
        self.ecrit("g.qn", b"\n" * 999998 + b"PUSHI 1  \tNOP\n  \nEND\n")
        fini = lance(LISTE, "g", cwd=self.dossier)
        self.assertEqual(fini.returncode, 0, fini.stderr)
        rangees = fini.stdout.decode().split("\n\nEtiquettes :\n")[0].split("\n")
        self.assertEqual(rangees[:2], ["     1", "     2"])
        self.assertEqual(rangees[99998:100000], [" 99999", "100000"])
        self.assertEqual(rangees[-5:], ["999998",
                                        "999999  0000  01 01     PUSHI 1",
                                        "999999  0002  1B        NOP",
                                        "1000000",
                                        "1000001                  END"])

    def test_fins_d_enonces_sur_les_frontieres(self):
        """Statements that end on and around every multiple of 64 bytes,
        tabs among them, and END without a line feed: each row holds its
        statement whole."""
        enonces = []
        for longueur in range(4, 140):
            enonces.append(("/*" + "x" * (longueur - 4) + "*/", "\t" if longueur % 7 == 0 else "\n"))
        source = "".join(t + fin for t, fin in enonces) + "END"
        self.ecrit("f.qn", source.encode())
        fini = lance(LISTE, "f", cwd=self.dossier)
        self.assertEqual(fini.returncode, 0, fini.stderr)
        attendu, ligne = [], 1
        for texte, fin in enonces + [("END", "")]:
            attendu.append(("%6d  %-4s  %-8s  %s" % (ligne, "", "", texte)).rstrip())
            ligne += fin == "\n"
        self.assertEqual(fini.stdout.decode().split("\n\nEtiquettes :\n")[0].split("\n"), attendu)

    def test_erreurs_et_refus(self):
        self.ecrit("faux.qn", b"PUSHI x\nEND\n")
        fini = lance(LISTE, "-o", "faux.lst", "faux", cwd=self.dossier)
        self.assertEqual((fini.returncode, fini.stdout), (1, b""))
        self.assertTrue(fini.stderr.endswith(b"faux.qn : 1 erreur, 0 avertissement\n"))
        self.assertFalse((self.dossier / "faux.lst").exists())
        cas = [
            (["absent"], "quarn-liste : impossible de lire absent.qn : fichier introuvable\n"),
            (["-o", "/dossier/absent/x.lst", "bon"],
             "quarn-liste : impossible d'ecrire /dossier/absent/x.lst : dossier introuvable\n"),
            (["a", "b"], 'quarn-liste : un seul fichier a la fois\nEssayez "quarn-liste -h".\n'),
            (["-o"], 'quarn-liste : -o attend un nom de fichier\nEssayez "quarn-liste -h".\n'),
            ([], 'quarn-liste : aucun fichier a lister\nEssayez "quarn-liste -h".\n'),
        ]
        self.ecrit("bon.qn", b"END\n")
        for arguments, erreur in cas:
            with self.subTest(arguments=arguments):
                fini = lance(LISTE, *arguments, cwd=self.dossier)
                self.assertEqual((fini.returncode, fini.stdout, fini.stderr.decode()), (2, b"", erreur))

    def test_octets_du_listage_et_fichiers_machine(self):
        """For every source of the tests that quarn assembles, the bytes of
        the listing's rows are the code of quarn's machine file."""
        sources = [p for d in ("tests/e2e/cas", "examples", "tests/outils/liste", "tests/outils/verifie")
                   for p in sorted((SOURCES / d).glob("*.qn"))]
        assembles = 0
        for source in sources:
            with self.subTest(source=source.name):
                self.ecrit("p.qn", source.read_bytes())
                (self.dossier / "p.bin").unlink(missing_ok=True)
                quarn = lance(QUARN, "p", cwd=self.dossier)
                liste = lance(LISTE, "p", cwd=self.dossier)
                if quarn.returncode != 0 or not (self.dossier / "p.bin").exists():
                    self.assertNotEqual(liste.returncode, 0)
                    continue
                assembles += 1
                self.assertEqual(liste.returncode, 0, liste.stderr)
                rangees = liste.stdout.decode("latin-1").split("\n\nEtiquettes :\n")[0].splitlines()
                code = bytes.fromhex("".join(r[14:22] for r in rangees))
                self.assertEqual(code, (self.dossier / "p.bin").read_bytes()[4:])
        self.assertGreater(assembles, 15)


class Desassemble(Dossier):
    def test_fichiers_refuses(self):
        cas = [
            (b"", 1, "fichier trop court : 0 octet, un fichier machine a au moins les 4 octets de son en-tete"),
            (b"\x00\x03\x00", 1, "fichier trop court : 3 octets, un fichier machine a au moins les 4 octets de son en-tete"),
            (b"\x00\x09\x00\x00\x01\x05", 1, "l'en-tete annonce 9 octets, le fichier en a 6"),
            (b"\x00\x07\x01\x00\x03\x1c\x08", 1,
             "octet $1C a l'offset 5 (adresse $0101) : aucune instruction n'a ce code, aucun source quarn ne peut le produire"),
            (b"\x00\x07\x00\x10\x03\x00\x01", 1, "instruction PUSH a l'offset 5 (adresse $0011) coupee par la fin du fichier"),
        ]
        for octets, statut, texte in cas:
            with self.subTest(octets=octets):
                self.ecrit("m.bin", octets)
                fini = lance(DESASSEMBLE, "m.bin", cwd=self.dossier)
                self.assertEqual((fini.returncode, fini.stdout, fini.stderr.decode()),
                                 (statut, b"", "quarn-desassemble : m.bin : %s\n" % texte))
        (self.dossier / "d.bin").mkdir()
        for nom, raison in (("absent.bin", "fichier introuvable"), ("d.bin", "c'est un dossier")):
            fini = lance(DESASSEMBLE, nom, cwd=self.dossier)
            self.assertEqual((fini.returncode, fini.stdout, fini.stderr.decode()),
                             (2, b"", "quarn-desassemble : impossible de lire %s : %s\n" % (nom, raison)))

    def test_source_ecrit(self):
        self.ecrit("m.bin", bytes([0, 13, 0x01, 0x04, 0x01, 0x05, 0x15, 0xFF, 0xFE, 0x00, 0x12, 0x34, 0x1B]))
        fini = lance(DESASSEMBLE, "m.bin", cwd=self.dossier)
        self.assertEqual(fini.returncode, 0, fini.stderr)
        self.assertEqual(fini.stdout.decode(), "ORG $0104\n"
                         "L0104:\n"
                         "    PUSHI $05       /* 0104: 01 05 */\n"
                         "    BNEZ L0104:     /* 0106: 15 FF FE */\n"
                         "    PUSH $1234      /* 0109: 00 12 34 */\n"
                         "    NOP             /* 010C: 1B */\n"
                         "END\n")
        fini = lance(DESASSEMBLE, "-o", "m.qn", "m.bin", cwd=self.dossier)
        self.assertEqual((fini.returncode, fini.stdout), (0, b""))
        self.assertEqual((self.dossier / "m.qn").read_bytes(), lance(DESASSEMBLE, "m.bin", cwd=self.dossier).stdout)

    def test_aller_retour_de_chaque_fichier_machine(self):
        machines = [p for d in ("tests/e2e/cas", "tests/e2e/exemples") for p in sorted((SOURCES / d).glob("*.bin"))]
        self.assertGreater(len(machines), 10)
        for machine in machines:
            with self.subTest(machine=machine.name):
                self.ecrit("m.bin", machine.read_bytes())
                texte = lance(DESASSEMBLE, "-o", "d.qn", "m.bin", cwd=self.dossier)
                self.assertEqual(texte.returncode, 0, texte.stderr)
                quarn = lance(QUARN, "d", cwd=self.dossier)
                self.assertEqual(quarn.returncode, 0)
                self.assertEqual((self.dossier / "d.bin").read_bytes(), machine.read_bytes())
                encore = lance(DESASSEMBLE, "d.bin", cwd=self.dossier)
                self.assertEqual(encore.stdout, (self.dossier / "d.qn").read_bytes())


def main():
    global LISTE, DESASSEMBLE, QUARN, SOURCES
    LISTE, DESASSEMBLE, QUARN = (os.path.abspath(p) for p in sys.argv[1:4])
    SOURCES = pathlib.Path(sys.argv[4]).resolve()
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)


if __name__ == "__main__":
    main()
