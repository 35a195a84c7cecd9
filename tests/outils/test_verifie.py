#!/usr/bin/env python3
"""quarn-verifie on the command line: several files in one call, names,
statuses and streams, colours, --strict, the checks that need large
sources, and its agreement with quarn on every fixture and example.

usage: test_verifie.py QUARN_VERIFIE QUARN SOURCE_DIR [unittest options]
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

VERIFIE = QUARN = SOURCES = None


def lance(programme, *arguments, cwd, env=None):
    env = env if env is not None else {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "NO_COLOR")}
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

    def verifie(self, *arguments, env=None):
        return lance(VERIFIE, *arguments, cwd=self.dossier, env=env)


class LigneDeCommande(Dossier):
    def test_plusieurs_fichiers_dont_un_illisible(self):
        self.ecrit("bon.qn", b"PUSHI 1\nEND\n")
        self.ecrit("faux.qn", b"PUSHI 1\nPUSHI 2 3\nEND\n")
        fini = self.verifie("bon", "absent.qn", "faux.qn")
        # The unreadable file is named on standard error; the others are
        # still checked, in order; its status wins over the error's.
        self.assertEqual(fini.returncode, 2)
        self.assertEqual(fini.stderr, b"quarn-verifie : impossible de lire absent.qn : fichier introuvable\n")
        self.assertEqual(fini.stdout.decode().splitlines(), [
            "bon.qn : 0 erreur, 0 avertissement",
            'faux.qn:2:9: erreur: "3" inattendu : une instruction a au plus une operande',
            "   2 | PUSHI 2 3",
            "     |         ^",
            "faux.qn : 1 erreur, 0 avertissement",
        ])
        # It writes nothing else: no log, no machine file.
        self.assertEqual(sorted(p.name for p in self.dossier.iterdir()), ["bon.qn", "faux.qn"])

    def test_statuts(self):
        self.ecrit("avert.qn", b"PUSHI 300\nEND\n")
        self.ecrit("faux.qn", b"PUSHI x\nEND\n")
        self.ecrit("dossier.qn", b"")
        (self.dossier / "d.qn").mkdir()
        cas = [
            (("avert",), 0),
            (("--strict", "avert"), 1),
            (("faux",), 1),
            (("avert", "faux"), 1),
            (("d",), 2),
        ]
        for arguments, statut in cas:
            with self.subTest(arguments=arguments):
                self.assertEqual(self.verifie(*arguments).returncode, statut)
        self.assertEqual(self.verifie("d").stderr, b"quarn-verifie : impossible de lire d.qn : c'est un dossier\n")

    def test_aide_version_et_usage(self):
        aide = self.verifie("-h")
        self.assertEqual((aide.returncode, aide.stderr), (0, b""))
        self.assertTrue(aide.stdout.startswith(b"usage : quarn-verifie [OPTION]... FICHIER...\n"))
        self.assertEqual(self.verifie("--version").stdout, b"quarn-verifie 0.1.1\n")
        for arguments, texte in ((("--bof", "a"), 'option inconnue "--bof"'),
                                 (("--couleur=rose", "a"), "--couleur attend auto, toujours ou jamais"),
                                 ((), "aucun fichier a verifier")):
            fini = self.verifie(*arguments)
            self.assertEqual(fini.returncode, 2)
            self.assertEqual(fini.stdout, b"")
            self.assertEqual(fini.stderr.decode(), "quarn-verifie : %s\nEssayez \"quarn-verifie -h\".\n" % texte)
        # After "--", a name that starts with "-" is a file.
        self.ecrit("-x.qn", b"END\n")
        self.assertEqual(self.verifie("--", "-x").stdout, b"-x.qn : 0 erreur, 0 avertissement\n")

    def test_couleurs(self):
        self.ecrit("p.qn", b"PUSHI 300\nEND\n")
        couleur = self.verifie("--couleur=toujours", "p").stdout
        self.assertIn(b"\033[01m\033[Kp.qn:1:7:\033[m\033[K \033[01;35m\033[Kavertissement:\033[m\033[K", couleur)
        self.assertIn(b"\033[01;32m\033[K^~~\033[m\033[K", couleur)
        # Not a terminal: no colour; NO_COLOR does not override "toujours".
        self.assertNotIn(b"\033", self.verifie("p").stdout)
        env = dict(os.environ, NO_COLOR="1")
        self.assertIn(b"\033", self.verifie("--couleur=toujours", "p", env=env).stdout)
        self.assertNotIn(b"\033", self.verifie("--couleur=jamais", "p").stdout)


class GrandsSources(Dossier):
    def test_programme_trop_long(self):
        # 21844 PUSH make 4 + 3 * 21844 = 65536 bytes: the last one does not fit.
        self.ecrit("long.qn", b"PUSH 1\n" * 21844 + b"END\n")
        fini = self.verifie("long")
        self.assertEqual(fini.returncode, 1)
        self.assertEqual(fini.stdout.decode().splitlines()[0],
                         "long.qn:21844:1: erreur: programme trop long : avec cette instruction, "
                         "le fichier machine depasserait 65535 octets")

    def test_jeton_trop_long(self):
        # The scanner gives up on a token of 16384 characters: the check
        # stops there, after the errors before it.
        self.ecrit("tampon.qn", b"PUSHI x\n" + b" " * 20000 + b"\nPUSHI y\nEND\n")
        fini = self.verifie("tampon")
        self.assertEqual(fini.returncode, 1)
        lignes = fini.stdout.decode().splitlines()
        self.assertTrue(lignes[0].startswith("tampon.qn:1:7: erreur: caractere 'x' non reconnu"))
        self.assertIn("tampon.qn:2:1: erreur: jeton trop long", fini.stdout.decode())
        self.assertEqual(lignes[-1], "tampon.qn : 2 erreurs, 0 avertissement")


# quarn's first error as its message gives it: the kind and the line.
FORMES_QUARN = [
    (re.compile(r"ERREUR ligne (\d+) : instruction non reconnue"), "caractere"),
    (re.compile(r"ERREUR de syntaxe en ligne (\d+) :\nLa fin de programme"), "fin"),
    (re.compile(r"ERREUR de syntaxe en ligne (\d+) :"), "syntaxe"),
    (re.compile(r'ERREUR ligne (\d+): etiquette ".*" deja definie'), "double"),
    (re.compile(r'ERREUR ligne (\d+) : etiquette ".*" introuvable'), "introuvable"),
    (re.compile(r"ERREUR ligne (\d+) : programme trop long"), "long"),
]
# The verifier's error of each kind, by the start of its text.
FORMES_VERIFIE = {
    "caractere": "caractere ",
    "fin": 'la fin de programme "END" manque',
    "syntaxe": '"',
    "double": "etiquette ",
    "introuvable": "etiquette ",
    "long": "programme trop long",
}


class AccordAvecQuarn(Dossier):
    """On every fixture and example: quarn stops with status 1 exactly when
    the verifier finds an error, and quarn's error is among the verifier's,
    of the same kind and on the same line."""

    def test_fixtures_et_exemples(self):
        sources = sorted((SOURCES / "tests/e2e/cas").glob("*.qn")) + sorted((SOURCES / "examples").glob("*.qn"))
        sources += sorted((SOURCES / "tests/outils/verifie").glob("*.qn"))
        self.assertGreater(len(sources), 30)
        for source in sources:
            with self.subTest(source=source.name):
                self.ecrit("prog.qn", source.read_bytes())
                quarn = lance(QUARN, "prog", cwd=self.dossier)
                verifie = self.verifie("prog")
                if quarn.returncode == 2:  # the scanner gave up: an error for the verifier too
                    self.assertEqual(verifie.returncode, 1)
                    continue
                self.assertEqual(quarn.returncode, verifie.returncode, verifie.stdout.decode())
                if quarn.returncode == 0:
                    continue
                message = quarn.stderr.decode("latin-1")
                genre, ligne = next((g, m.group(1)) for r, g in FORMES_QUARN for m in [r.match(message)] if m)
                attendu = "prog.qn:%s:" % ligne
                trouvees = [l for l in verifie.stdout.decode("latin-1").splitlines()
                            if l.startswith(attendu) and ": erreur: " in l
                            and l.split(": erreur: ", 1)[1].startswith(FORMES_VERIFIE[genre])]
                self.assertTrue(trouvees, "%s on line %s not among:\n%s" % (genre, ligne, verifie.stdout.decode()))


def main():
    global VERIFIE, QUARN, SOURCES
    VERIFIE = os.path.abspath(sys.argv[1])
    QUARN = os.path.abspath(sys.argv[2])
    SOURCES = pathlib.Path(sys.argv[3]).resolve()
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)


if __name__ == "__main__":
    main()
