#!/usr/bin/env python3
"""Command lines that a careless or hostile user types: no file is ever
lost, no input exhausts the machine, and every failure says why, in French.

usage: test_commandes_hostiles.py QUARN QUARN_VERIFIE QUARN_LISTE QUARN_DESASSEMBLE SOURCES SANITISEURS

Each case of the table is a command with its expected status and
standard error, and the state of every file of its folder afterwards, by
checksum: a file the command may not touch must be as it was. Then the
peak memory on inputs of garbage, the 100000-label source, and writes that
fail on /dev/full and on a small file system that is full (mounted when
the tests may mount one).
"""
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

QUARN, VERIFIE, LISTE, DESASSEMBLE, SOURCES, SANITISEURS = sys.argv[1:7]
del sys.argv[1:7]
COMPTE = open(os.path.join(SOURCES, "examples", "compte.qn"), "rb").read()
ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C"}


def lance(commande, dossier, stdout=subprocess.PIPE):
    return subprocess.run(commande, cwd=dossier, stdout=stdout, stderr=subprocess.PIPE, env=ENV,
                          stdin=subprocess.DEVNULL)


def etat(dossier):
    """Every file of the folder, links as their targets, with its checksum."""
    fichiers = {}
    for racine, dossiers, noms in os.walk(dossier):
        for nom in dossiers + noms:
            chemin = os.path.join(racine, nom)
            relatif = os.path.relpath(chemin, dossier)
            if os.path.islink(chemin):
                fichiers[relatif] = "-> " + os.readlink(chemin)
            elif os.path.isfile(chemin):
                fichiers[relatif] = hashlib.sha1(open(chemin, "rb").read()).hexdigest()
            else:
                fichiers[relatif] = "dossier"
    return fichiers


def prepare(dossier):
    with open(os.path.join(dossier, "p.qn"), "wb") as f:
        f.write(COMPTE)
    subprocess.run([QUARN, "p"], cwd=dossier, capture_output=True, env=ENV)
    shutil.copyfile(os.path.join(dossier, "p.bin"), os.path.join(dossier, "d.bin"))
    os.remove(os.path.join(dossier, "p.log"))
    os.remove(os.path.join(dossier, "p.bin"))


def lien(nom, cible):
    return lambda d: os.symlink(cible, os.path.join(d, nom))


def lien_dur(nom, cible):
    return lambda d: os.link(os.path.join(d, cible), os.path.join(d, nom))


def dossier(nom):
    return lambda d: os.mkdir(os.path.join(d, nom))


SOI = "{} : {} est le fichier source lui-meme : rien n'est ecrit\n"
# name, preparation, command, status, standard error, files created
CAS = [
    ("liste sur sa source", None, [LISTE, "p.qn", "-o", "p.qn"], 2, SOI.format("quarn-liste", "p.qn"), []),
    ("liste, -o avant", None, [LISTE, "-o", "p.qn", "p"], 2, SOI.format("quarn-liste", "p.qn"), []),
    ("liste par un lien", lien("l.lst", "p.qn"), [LISTE, "-o", "l.lst", "p"], 2, SOI.format("quarn-liste", "l.lst"), []),
    ("liste par un lien dur", lien_dur("h.lst", "p.qn"), [LISTE, "-o", "h.lst", "p"], 2,
     SOI.format("quarn-liste", "h.lst"), []),
    ("desassemble sur son fichier", None, [DESASSEMBLE, "d.bin", "-o", "d.bin"], 2,
     SOI.format("quarn-desassemble", "d.bin"), []),
    ("journal lie a la source", lien("p.log", "p.qn"), [QUARN, "p"], 2,
     "ERREUR : le journal p.log est le fichier source p.qn lui-meme : quarn n'ecrit rien\n", []),
    ("journal, lien dur", lien_dur("p.log", "p.qn"), [QUARN, "p"], 2,
     "ERREUR : le journal p.log est le fichier source p.qn lui-meme : quarn n'ecrit rien\n", []),
    ("fichier machine lie a la source", lien("p.bin", "p.qn"), [QUARN, "p"], 2,
     "ERREUR : le fichier machine p.bin est le fichier source p.qn lui-meme : quarn n'ecrit rien\n", []),
    ("sortie dans un dossier", dossier("rep"), [DESASSEMBLE, "d.bin", "-o", "rep"], 2,
     "quarn-desassemble : impossible d'ecrire rep : c'est un dossier\n", []),
    ("dossier absent", None, [DESASSEMBLE, "d.bin", "-o", "absent/x.qn"], 2,
     "quarn-desassemble : impossible d'ecrire absent/x.qn : dossier introuvable\n", []),
    ("nom trop long", None, [DESASSEMBLE, "d.bin", "-o", "n" * 300], 2,
     "quarn-desassemble : impossible d'ecrire " + "n" * 300 + " : nom trop long\n", []),
    ("source sans fin", lien("z.qn", "/dev/zero"), [VERIFIE, "z"], 2,
     "quarn-verifie : impossible de lire z.qn : fichier trop grand, un source a au plus 16 Mio (16777216 octets)\n",
     []),
    ("source aleatoire sans fin", lien("u.qn", "/dev/urandom"), [LISTE, "u"], 2,
     "quarn-liste : impossible de lire u.qn : fichier trop grand, un source a au plus 16 Mio (16777216 octets)\n", []),
    ("fichier machine sans fin", lien("z.bin", "/dev/zero"), [DESASSEMBLE, "z.bin"], 1,
     "quarn-desassemble : z.bin : plus de 65535 octets, un fichier machine en a au plus 65535\n", []),
    ("listage dans un nouveau fichier", None, [LISTE, "p", "-o", "p.lst"], 0, None, ["p.lst"]),
]


class CommandesHostiles(unittest.TestCase):
    def test_table(self):
        for nom, preparation, commande, statut, erreur, crees in CAS:
            with self.subTest(nom), tempfile.TemporaryDirectory() as d:
                prepare(d)
                if preparation:
                    preparation(d)
                avant = etat(d)
                fini = lance(commande, d)
                self.assertEqual(fini.returncode, statut, fini.stderr)
                if erreur is not None:
                    self.assertEqual(fini.stderr.decode(), erreur)
                apres = etat(d)
                for fichier in crees:
                    self.assertIn(fichier, apres)
                    del apres[fichier]
                self.assertEqual(apres, avant)

    def test_sortie_gardee_entiere_et_son_mode(self):
        with tempfile.TemporaryDirectory() as d:
            prepare(d)
            ancien = os.path.join(d, "ancien.lst")
            with open(ancien, "wb") as f:
                f.write(b"ancien listage\n")
            os.chmod(ancien, 0o640)
            self.assertEqual(lance([LISTE, "p", "-o", "ancien.lst"], d).returncode, 0)
            self.assertEqual(open(ancien, "rb").read(), lance([LISTE, "p"], d).stdout)
            self.assertEqual(os.stat(ancien).st_mode & 0o777, 0o640)
            self.assertEqual(sorted(os.listdir(d)), ["ancien.lst", "d.bin", "p.qn"])

    def test_sortie_standard_qui_echoue(self):
        cas = [
            ([LISTE, "p"], 2), ([DESASSEMBLE, "d.bin"], 2), ([VERIFIE, "p"], 2),
        ]
        with tempfile.TemporaryDirectory() as d:
            prepare(d)
            for commande, statut in cas:
                nom = os.path.basename(commande[0])
                with self.subTest(nom, sortie="/dev/full"), open("/dev/full", "wb") as plein:
                    fini = lance(commande, d, stdout=plein)
                    self.assertEqual(fini.returncode, statut)
                    self.assertTrue(fini.stderr.decode().endswith(
                        f"{nom} : impossible d'ecrire la sortie standard : disque plein\n"), fini.stderr)
                with self.subTest(nom, sortie="fermee"):
                    fini = subprocess.run(commande, cwd=d, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                          env=ENV, pass_fds=(), preexec_fn=lambda: os.close(1))
                    self.assertEqual(fini.returncode, statut)
                    self.assertIn(f"{nom} : impossible d'ecrire la sortie standard", fini.stderr.decode())

    def test_systeme_de_fichiers_plein(self):
        with tempfile.TemporaryDirectory() as d:
            petit = os.path.join(d, "petit")
            os.mkdir(petit)
            if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", petit],
                              capture_output=True).returncode != 0:
                self.skipTest("no file system may be mounted here (root in a sandbox that allows it is needed)")
            try:
                prepare(d)
                # A source whose listing passes 256 KiB, quarn's copy of it,
                # an earlier listing, and the rest of the room taken.
                with open(os.path.join(d, "grand.qn"), "wb") as f:
                    f.write(b"  DUP\n" * 30000 + b"END\n")
                with open(os.path.join(petit, "q.qn"), "wb") as f:
                    f.write(b"  DUP\n" * 4000 + b"END\n")
                with open(os.path.join(petit, "ancien.lst"), "wb") as f:
                    f.write(b"ancien listage\n" * 100)
                with open(os.path.join(petit, "remplissage"), "wb") as f:
                    f.write(b"x" * (200 * 1024))
                avant = etat(petit)
                fini = lance([LISTE, "grand", "-o", "petit/ancien.lst"], d)
                self.assertEqual(fini.returncode, 2)
                self.assertEqual(fini.stderr.decode(), "quarn-liste : impossible d'ecrire petit/ancien.lst : disque plein\n")
                self.assertEqual(etat(petit), avant)  # the earlier listing whole, nothing left behind
                # quarn there: its log cannot be written, it says so and goes on.
                fini = lance([QUARN, "petit/q"], d)
                self.assertTrue(fini.stderr.decode().startswith(
                    "AVERTISSEMENT : le journal petit/q.log n'a pas pu etre ecrit : disque plein\n"), fini.stderr)
                self.assertEqual(os.path.getsize(os.path.join(petit, "q.log")), 0)
                # A read-only file system.
                subprocess.run(["mount", "-o", "remount,ro", petit], check=True)
                fini = lance([DESASSEMBLE, "d.bin", "-o", "petit/d.qn"], d)
                self.assertEqual(fini.stderr.decode(),
                                 "quarn-desassemble : impossible d'ecrire petit/d.qn : systeme de fichiers en lecture seule\n")
            finally:
                subprocess.run(["umount", petit], capture_output=True)


def pic_memoire(commande, dossier):
    """The status and the peak resident size, in bytes, of a command, as
    GNU time measures it (a child of this process would count the memory
    of the copy of this process it starts as)."""
    fini = subprocess.run(["/usr/bin/time", "-f", "%x %M", *commande], cwd=dossier, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, env=ENV)
    statut, pic = fini.stderr.decode().split("\n")[-2].split()
    return int(statut), int(pic) * 1024


class Memoire(unittest.TestCase):
    def test_memoire_a_la_mesure_de_l_entree(self):
        if SANITISEURS == "ON":
            self.skipTest("the sanitizers' own memory hides the programs'")
        alea = random.Random(25)
        with tempfile.TemporaryDirectory() as d:
            entrees = {
                "nul.qn": lambda f: f.write(b"\0" * (10 << 20)),
                "alea.qn": lambda f: f.write(alea.randbytes(16 << 20)),
                "creux.qn": lambda f: f.truncate(1 << 30),
                # A statement in error on every line, each seeming to
                # define a label.
                "enonces_en_erreur.qn": lambda f: f.write(
                    b"".join(b"x%d: NOP\n" % i for i in range(1400000))[:16 << 20]),
            }
            for nom, ecrit in entrees.items():
                with open(os.path.join(d, nom), "wb") as f:
                    ecrit(f)
                taille = min(os.path.getsize(os.path.join(d, nom)), 16 << 20)
                for programme in (VERIFIE, LISTE):
                    with self.subTest(nom, programme=os.path.basename(programme)):
                        statut, pic = pic_memoire([programme, nom], d)
                        self.assertIn(statut, (1, 2))
                        # At most 4 times the text read, and a constant.
                        self.assertLessEqual(pic, 4 * taille + (24 << 20), f"{pic >> 20} Mio for {taille >> 20} Mio")

    def test_messages_sans_memoire(self):
        """A million label errors past the limit, or a million warnings
        (written as they come), take no more memory than as many statements
        without them."""
        if SANITISEURS == "ON":
            self.skipTest("the sanitizers' own memory hides the programs'")
        n = 1000000
        # The source without messages, the one with them (both too long for
        # a machine file: one error each besides).
        paires = {
            "introuvables": ("x:\n" + "  BT x:\n" * n, "  BT y:\n" * n),
            "doubles": ("x:\n" + "  NOP\n" * n, "x:\n" * (n + 1)),
            "avertissements": ("  PUSH 1\n" * n, "  DUP 12\n" * n),
        }
        with tempfile.TemporaryDirectory() as d:
            for nom, (sain, fautif) in paires.items():
                for texte, fichier in ((sain, "sain.qn"), (fautif, "fautif.qn")):
                    with open(os.path.join(d, fichier), "w") as f:
                        f.write(texte + "END\n")
                for programme in (VERIFIE, LISTE):
                    with self.subTest(nom, programme=os.path.basename(programme)):
                        _, pic_sain = pic_memoire([programme, "sain.qn"], d)
                        statut, pic_fautif = pic_memoire([programme, "fautif.qn"], d)
                        self.assertEqual(statut, 1)
                        self.assertLessEqual(pic_fautif, pic_sain + (8 << 20),
                                             f"{pic_fautif >> 20} Mio against {pic_sain >> 20} Mio")


class CentMilleEtiquettes(unittest.TestCase):
    def test_etiquettes_trouvees_en_temps_lineaire(self):
        n = 100000
        with tempfile.TemporaryDirectory() as d:
            definitions = "".join(f"x{i}:\n" for i in range(n))
            for nom, utilisation in (("exactes", "x"), ("casse", "X"), ("absentes", "y")):
                with open(os.path.join(d, nom + ".qn"), "w") as f:
                    f.write(definitions + "".join(f"  DUP {utilisation}{i}:\n" for i in range(n)) + "END\n")
                fini = lance([VERIFIE, "--couleur=jamais", nom], d)
                sortie = fini.stdout.decode()
                with self.subTest(nom):
                    # 100000 one-byte instructions are too many for a machine
                    # file: one error whatever the labels.
                    self.assertEqual(fini.returncode, 1)
                    if nom == "exactes":
                        self.assertTrue(sortie.endswith("exactes.qn : 1 erreur, 100001 avertissements\n"), sortie[-300:])
                        continue
                    self.assertTrue(sortie.endswith(f"{nom}.qn : 100001 erreurs, 200001 avertissements\n"),
                                    sortie[-300:])
                    self.assertIn("99901 autres erreurs au-dela des 100 premieres", sortie)
                    utilisation = {"casse": 'casse.qn:100001:7: erreur: etiquette "X0:" introuvable ; '
                                            '"x0:" existe : les capitales comptent\n',
                                   "absentes": 'absentes.qn:100001:7: erreur: etiquette "y0:" introuvable\n'}[nom]
                    self.assertIn(utilisation, sortie)

if __name__ == "__main__":
    unittest.main()
