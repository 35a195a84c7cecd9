#!/usr/bin/env python3
"""The scanner's buffer and the reading of the source, on the built program.

A token, with the characters read past it while a longer match was still
possible, may hold at most 16383 characters, wherever it starts in the file
and however the file is read: runs of spaces, numbers, labels and comments
on both sides of the limit, each at several offsets. And CR LF line ends
fold into LF also when the pair is split between two blocks of the reader.

usage: test_tampon.py QUARN [unittest options]
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

QUARN = None
DEBORDEMENT = b"input buffer overflow, can't enlarge buffer because scanner uses REJECT\n"
BLOC_LECTURE = 1 << 16  # the source is read in blocks of this size

# Offsets at which the long token starts: the start of the file, either side
# of flex's 8 KiB reads and 16 KiB buffer, and of the reader's blocks.
DECALAGES = (0, 8191, 16385, BLOC_LECTURE - 5)


def trace_vides(n):
    return b"2,5 --> LIGNE VIDE\n1,2 --> ajoute ligne liste\n" * n


def trace_instruction(entete, operande=None):
    texte = entete
    if operande is None:
        texte += b"3 --> aucune adresse\n"
    else:
        texte += b"6 --> " + operande + b"\n3,2 --> adressage direct\n"
    return texte + b"2 --> instruction\n1,2 --> ajoute ligne liste\n"


def valeur_uns(n):
    """The low 16 bits of the number written with n ones."""
    valeur = 0
    for _ in range(n):
        valeur = (valeur * 10 + 1) & 0xFFFF
    return valeur


# Each kind of long token: the line holding a token of n characters, the
# trace of that line, and the longest n that passes. A label stops the
# scanner at its colon, so it needs no character past it: one more passes.
def ligne_espaces(n):
    return b" " * n + b"\n", trace_vides(1)


def ligne_nombre(n):
    nombre = b"1" * n
    return b"PUSH " + nombre + b"\n", trace_instruction(b"4 --> instruction PUSH\n", nombre)


def ligne_etiquette(n):
    etiquette = b"x" * (n - 1) + b":"
    return etiquette + b"\n", b"7 --> " + etiquette + b"\n2,4 --> ETIQUETTE\n1,2 --> ajoute ligne liste\n"


def ligne_etiquette_hexa(n):
    # Every character but the colon is a number character too.
    etiquette = (b"aB_9" * n)[:n - 1] + b":"
    return etiquette + b"\n", b"7 --> " + etiquette + b"\n2,4 --> ETIQUETTE\n1,2 --> ajoute ligne liste\n"


def ligne_commentaire(n):
    return b"/*" + b"c" * (n - 4) + b"*/\n", trace_vides(1)


def ligne_commentaire_et_espaces(n):
    # After "*/" the scanner reads on through comment characters.
    return b"/* a */" + b" " * (n - 7) + b"\n", trace_vides(1)


FORMES = {
    "espaces": (ligne_espaces, 16382),
    "nombre": (ligne_nombre, 16382),
    "etiquette": (ligne_etiquette, 16383),
    "etiquette_hexa": (ligne_etiquette_hexa, 16383),
    "commentaire": (ligne_commentaire, 16382),
    "commentaire_et_espaces": (ligne_commentaire_et_espaces, 16382),
}


class Dossier(unittest.TestCase):
    """Each run is in a fresh folder, with no display and no input."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dossier = pathlib.Path(self._tmp.name)

    def tearDown(self):
        self._tmp.cleanup()

    def assemble(self, source):
        (self.dossier / "prog.qn").write_bytes(source)
        for reste in ("prog.log", "prog.bin"):
            (self.dossier / reste).unlink(missing_ok=True)
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        fini = subprocess.run([QUARN, "prog"], cwd=self.dossier, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)
        journal = (self.dossier / "prog.log").read_bytes()
        machine = (self.dossier / "prog.bin").read_bytes() if (self.dossier / "prog.bin").exists() else None
        return fini.returncode, fini.stdout, fini.stderr, journal, machine


class LimiteDuTampon(Dossier):
    def verifie(self, forme, n, decalage):
        fabrique, limite = FORMES[forme]
        ligne, trace_ligne = fabrique(n)
        # Empty lines up to the offset, the long line, then a NOP and END.
        source = b"\n" * decalage + ligne + b"NOP\nEND\n"
        statut, sortie, erreur, journal, machine = self.assemble(source)
        debut = b"1 --> generation liste vide ligne\n" + trace_vides(decalage)
        if n <= limite:
            self.assertEqual((statut, sortie), (0, b"generation de prog.bin\n"))
            code = (bytes([0]) + valeur_uns(n).to_bytes(2, "big") if forme == "nombre" else b"") + bytes([27])
            self.assertEqual(erreur, b"adresse de base: 0,0\nlongueur fichier: %d\n" % (4 + len(code)))
            self.assertEqual(machine, bytes([0, 4 + len(code), 0, 0]) + code)
            self.assertEqual(journal, debut + trace_ligne
                             + trace_instruction(b"4,29 --> instruction NOP\n") + b"0 --> parsing termine\n")
        else:
            self.assertEqual((statut, sortie, erreur, machine), (2, b"", DEBORDEMENT, None))
            # The trace stops before the long line; a long number's PUSH is
            # already traced.
            attendu = debut + (b"4 --> instruction PUSH\n" if forme == "nombre" else b"")
            self.assertEqual(journal, attendu)

    def test_de_part_et_d_autre_de_la_limite(self):
        for forme, (_, limite) in FORMES.items():
            for decalage in DECALAGES:
                for n in (limite, limite + 1):
                    with self.subTest(forme=forme, n=n, decalage=decalage):
                        self.verifie(forme, n, decalage)

    def test_bien_au_dela(self):
        for forme in FORMES:
            for n in (20000, 40000, 100000):
                with self.subTest(forme=forme, n=n):
                    self.verifie(forme, n, 3)

    def test_beaucoup_de_jetons_longs_passent(self):
        # Long tokens one after the other: each one alone counts.
        lignes = [FORMES[forme][0](FORMES[forme][1]) for forme in FORMES]
        source = b"".join(ligne for ligne, _ in lignes) + b"NOP\nEND\n"
        statut, _, _, journal, _ = self.assemble(source)
        self.assertEqual(statut, 0)
        self.assertEqual(journal, b"1 --> generation liste vide ligne\n" + b"".join(t for _, t in lignes)
                         + trace_instruction(b"4,29 --> instruction NOP\n") + b"0 --> parsing termine\n")


class FinsDeLigneCrLf(Dossier):
    # NOP lines fill the file up to a position; what follows lands there.
    @staticmethod
    def remplissage(jusqu_a):
        nops = b"NOP\n" * (jusqu_a // 4)
        return nops + b"\n" * (jusqu_a - len(nops))

    def test_paire_coupee_entre_deux_blocs(self):
        for fin_bloc in (BLOC_LECTURE, 2 * BLOC_LECTURE):
            with self.subTest(fin_bloc=fin_bloc):
                # The CR is the last byte of one block, its LF the first of the next.
                debut = self.remplissage(fin_bloc - 4) + b"NOP"
                crlf = self.assemble(debut + b"\r\nDUP\r\nEND\r\n")
                lf = self.assemble(debut + b"\nDUP\nEND\n")
                self.assertEqual(crlf[0], 0)
                self.assertEqual(crlf, lf)

    def test_toutes_les_lignes_en_crlf(self):
        # Several blocks of CR LF lines give what the LF file gives.
        lignes = [b"PUSHI %d" % i if i % 3 else b"/* ligne %d */" % i for i in range(40000)]
        crlf = self.assemble(b"\r\n".join(lignes) + b"\r\nEND\r\n")
        lf = self.assemble(b"\n".join(lignes) + b"\nEND\n")
        self.assertEqual(crlf[0], 0)
        self.assertEqual(crlf, lf)

    def test_cr_seul_en_fin_de_bloc(self):
        debut = self.remplissage(BLOC_LECTURE - 4) + b"NOP"
        lignes = debut.count(b"\n") + 1
        for suite in (b"\rDUP\nEND\n", b"\r"):
            with self.subTest(suite=suite):
                statut, sortie, erreur, _, machine = self.assemble(debut + suite)
                self.assertEqual((statut, sortie, machine), (1, b"", None))
                self.assertEqual(erreur, b"ERREUR ligne %d : instruction non reconnue : \r\n\n"
                                         b"        Est-ce une etiquette ?\n" % lignes)

    def test_cr_doubles_autour_de_la_limite(self):
        # CR CR LF: the first CR stays (and is rejected), the pair folds.
        debut = self.remplissage(BLOC_LECTURE - 4) + b"NO"
        statut, _, erreur, _, _ = self.assemble(debut + b"P\r\r\nEND\n")
        self.assertEqual(statut, 1)
        self.assertEqual(erreur, b"ERREUR ligne %d : instruction non reconnue : \r\n\n"
                                 b"        Est-ce une etiquette ?\n" % (debut.count(b"\n") + 1))


if __name__ == "__main__":
    QUARN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
