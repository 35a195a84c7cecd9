#!/usr/bin/env python3
"""The command line and the assembly flow, run on the built program: names,
switches, every outcome of an assembly and the files each one leaves.

usage: test_commande.py QUARN [unittest options]
"""
import os
import pathlib
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

QUARN = None

AIDE = (b"\n"
        b"        QUARN: assembleur de machine a pile\n"
        b"        auteur L. Pradet , version 0.1.1\n"
        b"\n"
        b"   syntax:\n"
        b"\n"
        b"         quarn <filename> \n"
        b"\n"
        b"         OR quarn -v\n"
        b"\n"
        b"         OR quarn -h\n"
        b"\n"
        b"\n"
        b"   options:\n"
        b"\n"
        b"      -h : this help\n"
        b"\n"
        b"      -v : version \n"
        b"\n")
VERSION = b"QUARN : assembleur de machine a pile  0.1.1\n"
PROGRAMME = b"PUSHI 5\nPUSHI 3\nADD\nEND\n"
MACHINE = bytes([0, 9, 0, 0, 1, 5, 1, 3, 8])
RAPPORT = b"adresse de base: 0,0\nlongueur fichier: 9\n"


class Dossier(unittest.TestCase):
    """Each test runs quarn in a fresh folder, with no display and no input."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dossier = pathlib.Path(self._tmp.name)

    def tearDown(self):
        self._tmp.cleanup()

    def ecrit(self, nom, contenu):
        chemin = self.dossier / nom
        chemin.parent.mkdir(parents=True, exist_ok=True)
        chemin.write_bytes(contenu)
        return chemin

    def quarn(self, *arguments, preparation=None):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        return subprocess.run([QUARN, *arguments], cwd=self.dossier, env=env, preexec_fn=preparation,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)

    def fichiers(self):
        return sorted(str(p.relative_to(self.dossier)) for p in self.dossier.rglob("*"))

    def assemble_bien(self, fini, nom_bin):
        self.assertEqual(fini.returncode, 0)
        self.assertEqual(fini.stdout, b"generation de " + nom_bin.encode() + b"\n")
        self.assertEqual(fini.stderr, RAPPORT)
        self.assertEqual((self.dossier / nom_bin).read_bytes(), MACHINE)


class LigneDeCommande(Dossier):
    def test_aide_et_version_ne_touchent_aucun_fichier(self):
        for argument, texte in (("-h", AIDE), ("-v", VERSION)):
            fini = self.quarn(argument, "autre")
            self.assertEqual((fini.returncode, fini.stdout, fini.stderr), (0, texte, b""))
        self.assertEqual(self.fichiers(), [])

    def test_seul_le_premier_argument_compte(self):
        self.ecrit("prog.qn", PROGRAMME)
        self.assemble_bien(self.quarn("prog", "-h", "-v"), "prog.bin")

    def test_avec_ou_sans_extension(self):
        self.ecrit("prog.qn", PROGRAMME)
        for nom in ("prog.qn", "prog", "prog.qn.old", "prog.qnx"):
            with self.subTest(nom=nom):
                self.assemble_bien(self.quarn(nom), "prog.bin")
                self.assertEqual(self.fichiers(), ["prog.bin", "prog.log", "prog.qn"])

    def test_dossier_dans_le_nom(self):
        self.ecrit("sous/dossier/prog.qn", PROGRAMME)
        self.assemble_bien(self.quarn("sous/dossier/prog.qn"), "sous/dossier/prog.bin")
        self.assertTrue((self.dossier / "sous/dossier/prog.log").exists())

    def test_le_premier_qn_coupe_meme_un_dossier(self):
        # The base name is "dir": the source looked for is the folder dir.qn.
        self.ecrit("dir.qn/prog.qn", PROGRAMME)
        fini = self.quarn("dir.qn/prog.qn")
        self.assertEqual((fini.returncode, fini.stdout, fini.stderr), (0, b"", b"FICHIER non trouve !\n"))
        self.assertEqual((self.dossier / "dir.log").read_bytes(), b"")

    def test_majuscules_et_options_inconnues_sont_des_noms(self):
        for argument, base in (("PROG.QN", "PROG.QN"), ("-x", "-x"), ("-H", "-H")):
            with self.subTest(argument=argument):
                self.ecrit(base + ".qn", PROGRAMME)
                self.assemble_bien(self.quarn(argument), base + ".bin")

    def test_nom_de_base_vide(self):
        fini = self.quarn("")
        self.assertEqual((fini.returncode, fini.stdout, fini.stderr), (0, b"", b"FICHIER non trouve !\n"))
        self.assertEqual(self.fichiers(), [".log"])
        self.ecrit(".qn", PROGRAMME)
        self.assemble_bien(self.quarn(".qn"), ".bin")


class Aboutissements(Dossier):
    def test_source_absente(self):
        self.ecrit("prog.log", b"ancienne trace\n")
        self.ecrit("prog.bin", b"ancien")
        fini = self.quarn("prog")
        self.assertEqual((fini.returncode, fini.stdout, fini.stderr), (0, b"", b"FICHIER non trouve !\n"))
        self.assertEqual((self.dossier / "prog.log").read_bytes(), b"")
        self.assertEqual((self.dossier / "prog.bin").read_bytes(), b"ancien")

    def test_source_qui_est_un_dossier(self):
        (self.dossier / "prog.qn").mkdir()
        fini = self.quarn("prog")
        self.assertEqual((fini.returncode, fini.stdout, fini.stderr), (0, b"", b"FICHIER non trouve !\n"))

    def test_une_erreur_laisse_l_ancien_fichier_machine(self):
        sources = {
            b"PUSH 5 6\nEND\n": 1,        # syntax
            b"PUSH x\nEND\n": 1,          # unrecognised character
            b"PUSH fin:\nEND\n": 1,       # missing label
            b" " * 20000 + b"\nEND\n": 2,  # the scanner's buffer
            b"PUSH 1\n" * 21844 + b"END\n": 1,  # 65532 code bytes
        }
        for source, statut in sources.items():
            with self.subTest(source=source[:20]):
                self.ecrit("prog.qn", source)
                self.ecrit("prog.bin", b"ancien")
                fini = self.quarn("prog")
                self.assertEqual(fini.returncode, statut)
                self.assertEqual(fini.stdout, b"")
                self.assertEqual((self.dossier / "prog.bin").read_bytes(), b"ancien")

    def test_limite_de_longueur(self):
        self.ecrit("plein.qn", b"PUSH 1\n" * 21843 + b"DUP\nDUP\nEND\n")
        fini = self.quarn("plein")
        self.assertEqual(fini.returncode, 0)
        self.assertEqual(fini.stderr, b"adresse de base: 0,0\nlongueur fichier: 65535\n")
        machine = (self.dossier / "plein.bin").read_bytes()
        self.assertEqual((len(machine), machine[:2]), (65535, b"\xff\xff"))

        self.ecrit("trop.qn", b"PUSH 1\n" * 21843 + b"DUP\nDUP\nNEG\nEND\n")
        fini = self.quarn("trop")
        self.assertEqual(fini.returncode, 1)
        self.assertEqual(fini.stderr, b"ERREUR ligne 21846 : programme trop long, "
                                      b"le fichier machine depasserait 65535 octets!\n")
        self.assertFalse((self.dossier / "trop.bin").exists())

    def test_fichier_machine_impossible_a_ouvrir(self):
        self.ecrit("prog.qn", PROGRAMME)
        (self.dossier / "prog.bin").mkdir()
        fini = self.quarn("prog")
        self.assertEqual((fini.returncode, fini.stdout, fini.stderr), (0, b"pas de generation ...\n", b""))

    def test_fichier_machine_qui_ne_recoit_pas_ses_octets(self):
        self.ecrit("prog.qn", PROGRAMME)
        (self.dossier / "prog.bin").symlink_to("/dev/full")
        fini = self.quarn("prog")
        self.assertEqual((fini.returncode, fini.stdout, fini.stderr), (0, b"pas de generation ...\n", RAPPORT))
        self.assertTrue((self.dossier / "prog.bin").is_symlink())

    def test_ecriture_qui_echoue_laisse_l_ancien_fichier_machine(self):
        # Files may not grow past 2000 bytes: the machine file (3004 bytes)
        # cannot be written whole, as on a full disk, nor the log, which
        # quarn says, leaving it empty rather than cut off.
        def limite():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (2000, 2000))
        self.ecrit("prog.qn", b"PUSH 1\n" * 1000 + b"END\n")
        self.ecrit("prog.bin", b"ancien")
        fini = self.quarn("prog", preparation=limite)
        self.assertEqual((fini.returncode, fini.stdout), (0, b"pas de generation ...\n"))
        self.assertEqual(fini.stderr, b"AVERTISSEMENT : le journal prog.log n'a pas pu etre ecrit : fichier trop "
                                      b"grand pour le systeme de fichiers\nadresse de base: 0,0\nlongueur fichier: 3004\n")
        self.assertEqual((self.dossier / "prog.bin").read_bytes(), b"ancien")
        self.assertEqual((self.dossier / "prog.log").read_bytes(), b"")
        self.assertEqual(self.fichiers(), ["prog.bin", "prog.log", "prog.qn"])

    def test_le_fichier_machine_garde_ses_droits_et_ses_liens(self):
        self.ecrit("prog.qn", PROGRAMME)
        cible = self.ecrit("sorties/vrai.bin", b"ancien")
        cible.chmod(0o640)
        (self.dossier / "prog.bin").symlink_to("sorties/vrai.bin")
        self.assemble_bien(self.quarn("prog"), "prog.bin")
        self.assertTrue((self.dossier / "prog.bin").is_symlink())
        self.assertEqual(stat.S_IMODE(cible.stat().st_mode), 0o640)
        self.assertEqual(self.fichiers(), ["prog.bin", "prog.log", "prog.qn", "sorties", "sorties/vrai.bin"])

        # A new machine file gets the permissions the umask leaves.
        self.ecrit("neuf.qn", PROGRAMME)
        self.assemble_bien(self.quarn("neuf", preparation=lambda: os.umask(0o027)), "neuf.bin")
        self.assertEqual(stat.S_IMODE((self.dossier / "neuf.bin").stat().st_mode), 0o640)


if __name__ == "__main__":
    QUARN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
