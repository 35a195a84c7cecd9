#!/usr/bin/env python3
"""Hostile inputs, run on the built program: whatever it is given, quarn
ends with one of its own messages and statuses, and an error never costs
the earlier machine file a byte.

Each row of the table gives what is set up in a fresh folder (beside an
earlier prog.bin), the argument, and the expected status, standard output,
standard error and machine file. Tokens of 16382 to 16384 characters of
every kind, at several offsets around the scanner's buffer, are in
test_tampon.py; a .bin that is a directory or a link to /dev/full, and a
source that is a directory, in test_commande.py.

usage: test_entrees_hostiles.py QUARN [unittest options]
"""
import os
import pathlib
import random
import subprocess
import sys
import tempfile
import unittest

QUARN = None
ANCIEN = b"ancien fichier machine"
PROGRAMME = b"PUSHI 5\nPUSHI 3\nADD\nEND\n"
MACHINE = bytes([0, 9, 0, 0, 1, 5, 1, 3, 8])
RAPPORT = b"adresse de base: 0,0\nlongueur fichier: %d\n"
DEBORDEMENT = b"input buffer overflow, can't enlarge buffer because scanner uses REJECT\n"
NON_TROUVE = b"FICHIER non trouve !\n"
# 4 bytes of header, then 21843 three-byte PUSHes and two DUPs: 65531 code
# bytes, the most a machine file can hold.
PLEIN = b"PUSH 1\n" * 21843 + b"DUP\nDUP\n"


def inconnu(ligne, caractere):
    # The message holds the character as a C string: a NUL shows as nothing.
    return (b"ERREUR ligne %d : instruction non reconnue : " % ligne + caractere
            + b"\n\n        Est-ce une etiquette ?\n")


def syntaxe_fin():
    return b'ERREUR de syntaxe en ligne 1 :\nLa fin de programme "END" est peut-etre manquante ?\n\n'


def reussite(nom, machine):
    """The outcome of assembling <nom>.qn into <nom>.bin."""
    return (0, b"generation de " + nom.encode() + b".bin\n", RAPPORT % len(machine),
            {"prog.bin": ANCIEN, nom + ".bin": machine})


def echec(statut, erreur):
    return statut, b"", erreur, {"prog.bin": ANCIEN}


def avec_avertissement(issue, avertissement):
    """The same outcome, after a warning on standard error."""
    statut, sortie, erreur, fichiers = issue
    return statut, sortie, avertissement + erreur, fichiers


def source(contenu, nom="prog"):
    """Writes <nom>.qn; the argument is <nom>."""
    def prepare(dossier):
        chemin = dossier / (nom + ".qn")
        chemin.parent.mkdir(parents=True, exist_ok=True)
        chemin.write_bytes(contenu)
        return nom
    return prepare


def journal_impossible(dossier):
    # Root may write anywhere, so a directory stands for a log that cannot
    # be created: the trace is lost, the assembly goes on.
    (dossier / "prog.log").mkdir()
    return source(PROGRAMME)(dossier)


# Twenty folders of 199 characters: a base name of 4004 characters, within
# the 4096 a path may hold, made of names within the 255 a name may hold.
CHEMIN_LONG = ("d" * 199 + "/") * 20 + "prog"

# Each row: what the folder holds and the argument, then the expected
# status, standard output, standard error, and files afterwards (the folder
# holds an earlier prog.bin to begin with).
CAS = [
    ("fichier vide", source(b""), *echec(1, syntaxe_fin())),
    ("octets au hasard", source(b"\xff\xfe" + random.Random(7).randbytes(4096)), *echec(1, inconnu(1, b"\xff"))),
    # A machine file given by mistake: it starts with its length, 00 09.
    ("fichier machine comme source", source(MACHINE), *echec(1, inconnu(1, b""))),
    ("octets nuls", source(b"PUSH 1\n\0\0\0\nEND\n"), *echec(1, inconnu(2, b""))),
    ("cr seul", source(b"PUSH 1\rEND\r"), *echec(1, inconnu(1, b"\r"))),
    ("cr lf", source(PROGRAMME.replace(b"\n", b"\r\n"), "crlf"), *reussite("crlf", MACHINE)),
    ("accents utf-8 en commentaire", source(b"PUSH 1 /* \xc3\xa9t\xc3\xa9 */\nEND\n"), *echec(1, inconnu(1, b"/"))),
    ("accent utf-8 en operande", source(b"PUSH \xc3\xa9\nEND\n"), *echec(1, inconnu(1, b"\xc3"))),
    ("accent latin-1 en etiquette", source(b"\xe9te:\nEND\n"), *echec(1, inconnu(1, b"\xe9"))),
    ("ligne de 20000 espaces", source(b" " * 20000 + b"\nEND\n"), *echec(2, DEBORDEMENT)),
    ("65531 octets de code", source(PLEIN + b"END\n", "plein"),
     *reussite("plein", b"\xff\xff\0\0" + b"\0\0\x01" * 21843 + b"\x03\x03")),
    ("65532 octets de code", source(PLEIN + b"NEG\nEND\n"),
     *echec(1, b"ERREUR ligne 21846 : programme trop long, le fichier machine depasserait 65535 octets!\n")),
    ("un million de lignes de commentaire", source(b"/* commentaire */\n" * 1000000 + b"END\n", "long"),
     *reussite("long", bytes([0, 4, 0, 0]))),
    ("erreur apres un million de lignes", source(b"\n" * 1000000 + b"PUSH x\nEND\n"),
     *echec(1, inconnu(1000001, b"x"))),
    ("nom avec %", source(PROGRAMME, "100%"), *reussite("100%", MACHINE)),
    ("nom avec espaces", source(PROGRAMME, "mon programme"), *reussite("mon programme", MACHINE)),
    ("nom commencant par -", source(PROGRAMME, "-prog"), *reussite("-prog", MACHINE)),
    ("chemin de 4004 caracteres", source(PROGRAMME, CHEMIN_LONG), *reussite(CHEMIN_LONG, MACHINE)),
    # One name longer than any file name may be: nothing can be opened, and
    # quarn says so of its log.
    ("nom de 4000 caracteres", lambda dossier: "n" * 4000,
     *echec(0, NON_TROUVE + b"AVERTISSEMENT : le journal " + b"n" * 4000 + b".log n'a pas pu etre ecrit : nom trop long\n")),
    ("journal impossible a creer", journal_impossible,
     *avec_avertissement(reussite("prog", MACHINE), b"AVERTISSEMENT : le journal prog.log n'a pas pu etre ecrit : "
                                                    b"c'est un dossier\n")),
]


class EntreesHostiles(unittest.TestCase):
    def test_chaque_entree_finit_par_un_message_de_quarn(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        for nom, prepare, statut, sortie, erreur, fichiers in CAS:
            with self.subTest(nom), tempfile.TemporaryDirectory() as tmp:
                dossier = pathlib.Path(tmp)
                (dossier / "prog.bin").write_bytes(ANCIEN)
                fini = subprocess.run([QUARN, prepare(dossier)], cwd=dossier, env=env,
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
                self.assertEqual((fini.returncode, fini.stdout), (statut, sortie))
                self.assertEqual(fini.stderr, erreur)
                for chemin, contenu in fichiers.items():
                    self.assertEqual((dossier / chemin).read_bytes(), contenu, chemin)


if __name__ == "__main__":
    QUARN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
