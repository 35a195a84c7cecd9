#!/usr/bin/env python3
"""quarn's message boxes in command-line use, and quarn with no display.

With a display every report and every error also appears in FLTK's modal
box, showing its text verbatim ("%" included) above a button that reads
"Fermer", and quarn waits until the box is closed before it goes on or
ends. With no display (DISPLAY unset, or naming a server that does not
exist) nothing waits: the texts reach their streams and the statuses stay
the same, and the window cannot open.

usage: test_boites.py QUARN REFERENCE ESSAI_AFFICHAGE [unittest options]
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no cache beside the sources
import serveur_x  # noqa: E402
from serveur_x import CasX  # noqa: E402

PROGRAMME = b"PUSHI 5\nPUSHI 3\nADD\nEND\n"
MACHINE = bytes([0, 9, 0, 0, 1, 5, 1, 3, 8])
RAPPORT = b"adresse de base: 0,0\nlongueur fichier: 9\n"
SOURCE_FAUSSE = b"PUSH 5 %101\nEND\n"
ERREUR = (b'ERREUR de syntaxe en ligne 1 :\n'
          b'  tentative de decodage de la chaine debutant par "%101"\n'
          b'  peut-etre est-ce une etiquette ne finissant pas par ":" ?\n')
FENETRE_IMPOSSIBLE = (b"ERREUR : aucun affichage graphique disponible, la fenetre de quarn ne peut "
                      b"pas s'ouvrir.\nPour assembler sans fenetre : quarn <fichier.qn>\n")

# source file written first (or None), argument, status, standard output,
# standard error; the box shows what its stream received, without the last
# line feed.
CAS = {
    "source absente": (None, "prog", 0, b"", b"FICHIER non trouve !\n"),
    "rapport avec %": (("p%s%n%d.qn", PROGRAMME), "p%s%n%d.qn", 0, b"generation de p%s%n%d.bin\n", RAPPORT),
    "erreur avec %": (("prog.qn", SOURCE_FAUSSE), "prog", 1, b"", ERREUR + b"\n"),
}
ESSAI_AFFICHAGE = None  # opens the display as quarn does, then fails one X request


class BoitesAvecAffichage(CasX):
    def test_chaque_boite_montre_son_texte_et_fait_attendre(self):
        for clic, (nom, (source, argument, statut, sortie, erreur)) in enumerate(CAS.items()):
            with self.subTest(nom):
                if source:
                    self.ecrit("travail/" + source[0], source[1])
                quarn = self.lance_quarn(argument)
                texte = (sortie or erreur)[:-1].decode()
                boite = self.verifie_boite(quarn, texte)
                # Everything before the box is done; the end waits for it.
                self.assertEqual((quarn.sortie(), quarn.erreur()), (sortie, erreur))
                self.ferme(quarn, boite, clic=clic % 2 == 1)
                self.assertEqual(quarn.attend_fin(), statut)
                self.assertEqual((quarn.sortie(), quarn.erreur()), (sortie, erreur))
        self.assertEqual((self.travail / "p%s%n%d.bin").read_bytes(), MACHINE)

    def test_le_bouton_dit_fermer_et_non_close(self):
        # verifie_boite has found the button row equal to a box whose button
        # reads "Fermer"; beside FLTK's own box, whose button reads "Close",
        # the same row must differ while the text above is the same.
        quarn = self.lance_quarn("prog")
        boite = self.verifie_boite(quarn, "FICHIER non trouve !")
        anglaise, boite_anglaise = self.boite_de_reference(boite, "--fltk", "FICHIER non trouve !")
        self._compare(boite, serveur_x.haut_de_boite, boite_anglaise, serveur_x.haut_de_boite,
                      "the text of FLTK's own box")
        rangees = [serveur_x.boutons_de_boite(self.serveur.image(b)) for b in (boite, boite_anglaise)]
        self.assertGreater(rangees[0].ecart(rangees[1]), serveur_x.TOLERANCE)
        self.ferme(anglaise, boite_anglaise)
        self.ferme(quarn, boite, clic=True)
        self.assertEqual(quarn.attend_fin(), 0)

    def test_affichage_ouvert_comme_fltk_l_ouvre(self):
        # A failed X request is a warning in FLTK, not the end of the
        # program; and FLTK takes the character type from the environment.
        env = dict(self.serveur.env, LC_ALL="C.UTF-8")
        fini = subprocess.run([ESSAI_AFFICHAGE], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=serveur_x.DELAI)
        self.assertEqual((fini.returncode, fini.stdout), (0, b"C.UTF-8\n"), fini.stderr)


def numero_sans_serveur():
    for numero in range(99, 1000):
        if not any(os.path.exists(chemin % numero) for chemin in ("/tmp/.X11-unix/X%d", "/tmp/.X%d-lock")):
            return numero
    raise RuntimeError("no free display number")


class SansAffichage(unittest.TestCase):
    """Nothing blocks and nothing else changes: the streams, the files and
    the statuses are those of a run with boxes; only the window fails."""

    CAS = {
        "assemblage": (("prog.qn", PROGRAMME), ["prog"], 0, b"generation de prog.bin\n", RAPPORT,
                       ["prog.bin", "prog.log", "prog.qn"]),
        "source absente": (None, ["prog"], 0, b"", b"FICHIER non trouve !\n", ["prog.log"]),
        "erreur": (("prog.qn", SOURCE_FAUSSE), ["prog"], 1, b"", ERREUR + b"\n", ["prog.log", "prog.qn"]),
        "fenetre": (None, [], 1, b"", FENETRE_IMPOSSIBLE, []),
    }

    def test_rien_n_attend(self):
        sans = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        environnements = {
            "DISPLAY absent": sans,
            "DISPLAY sans serveur": dict(sans, DISPLAY=":%d" % numero_sans_serveur()),
        }
        for nom_env, env in environnements.items():
            for nom, (source, arguments, statut, sortie, erreur, fichiers) in self.CAS.items():
                with self.subTest(env=nom_env, cas=nom), tempfile.TemporaryDirectory() as dossier:
                    if source:
                        with open(os.path.join(dossier, source[0]), "wb") as f:
                            f.write(source[1])
                    fini = subprocess.run([serveur_x.CasX.quarn, *arguments], cwd=dossier, env=env,
                                          stdin=subprocess.DEVNULL, capture_output=True,
                                          timeout=serveur_x.DELAI)
                    self.assertEqual((fini.returncode, fini.stdout, fini.stderr), (statut, sortie, erreur))
                    self.assertEqual(sorted(os.listdir(dossier)), fichiers)


if __name__ == "__main__":
    CasX.quarn, CasX.reference, ESSAI_AFFICHAGE = map(os.path.abspath, sys.argv[1:4])
    del sys.argv[1:4]
    unittest.main()
