#!/usr/bin/env python3
"""The main window, driven like a user would: quarn started with no
argument, under its own Xvfb, clicked and typed at with xdotool.

The file chooser is given a path by typing it; the path shown in the file
field and the texts of the message boxes are checked against FLTK's own
drawing of the expected texts (see serveur_x.py), and the chooser itself,
with its menus and its favorites window, against FLTK's chooser with the
French labels.

usage: test_fenetre.py QUARN REFERENCE [unittest options]
"""
import os
import sys
import time
import unittest

sys.dont_write_bytecode = True  # no cache beside the sources
import serveur_x  # noqa: E402
from serveur_x import CasX  # noqa: E402

PROGRAMME = b"PUSHI 5\nPUSHI 3\nADD\nEND\n"
MACHINE = bytes([0, 9, 0, 0, 1, 5, 1, 3, 8])
RAPPORT = b"adresse de base: 0,0\nlongueur fichier: 9\n"

# Centres of the buttons, relative to the window.
CHARGEMENT = (15 + 145 // 2, 40 + 35 // 2)
ASSEMBLE = (40 + 170 // 2, 100 + 35 // 2)
QUITTER = (315 + 130 // 2, 100 + 35 // 2)

# In FLTK's file chooser, relative to its window: the filter list, the
# favorites menu, the new folder button, and in the favorites menu the
# entry that opens the favorites window (its second line).
FILTRE = (170, 22)
FAVORIS = (360, 22)
NOUVEAU_DOSSIER = (466, 22)
GERER_LES_FAVORIS = (50, 31)
# X gives a window's title as bytes, read here as Latin-1: FLTK writes UTF-8.
TITRE_FAVORIS = "Gérer les favoris".encode("utf-8").decode("latin-1")


class FenetrePrincipale(CasX):

    def ouvre(self):
        quarn = self.lance_quarn()
        return quarn, quarn.attend_fenetre("win_quarn")

    def choisit(self, quarn, fenetre, chemin):
        """Chargement, then the path typed into FLTK's file chooser. Before
        the path: an extra "/", because a "/" typed into the empty field
        switches the chooser to the list of file systems and empties it."""
        self.serveur.clique(fenetre, *CHARGEMENT)
        selecteur = quarn.attend_fenetre("pile selection")
        self.serveur.touches(selecteur, "ctrl+a", "BackSpace")
        self.serveur.tape(selecteur, "/" + str(chemin))
        # Delete drops a completion the chooser may have selected.
        self.serveur.touches(selecteur, "Delete", "Return")
        quarn.attend_disparition(selecteur)

    def assemble(self, quarn, fenetre):
        self.serveur.clique(fenetre, *ASSEMBLE)

    def ferme_rapport(self, quarn, texte):
        """The final report's box: shown once the window is gone, closed by the test."""
        boite = self.verifie_boite(quarn, texte)
        self.assertEqual([f.nom for f in self.serveur.fenetres(quarn.pid)], [""])
        self.ferme(quarn, boite)
        self.assertEqual(quarn.attend_fin(), 0)

    def source(self, nom, contenu=PROGRAMME):
        return self.ecrit("dossier/" + nom, contenu)

    def test_titre_et_taille(self):
        quarn, fenetre = self.ouvre()
        self.assertEqual((fenetre.nom, fenetre.largeur, fenetre.hauteur), ("win_quarn", 490, 150))
        self.verifie_champ(fenetre, "")
        self.serveur.clique(fenetre, *QUITTER)
        self.assertEqual(quarn.attend_fin(), 0)

    def test_assemble_le_fichier_choisi_dans_son_dossier(self):
        # Each source is chosen by its path; the base name is cut at the
        # first ".qn", and the machine file and the log go beside it.
        cas = {
            "prog.qn": "prog",
            "a.qn.old": "a",
        }
        for nom, base in cas.items():
            with self.subTest(nom):
                chemin = self.source(nom)
                if nom != base + ".qn":
                    self.source(base + ".qn")
                quarn, fenetre = self.ouvre()
                self.choisit(quarn, fenetre, chemin)
                self.verifie_champ(fenetre, str(chemin))
                self.assertTrue(quarn.en_cours())
                self.assemble(quarn, fenetre)
                quarn.attend_disparition(fenetre)
                rapport = "generation de %s/%s.bin" % (chemin.parent, base)
                self.ferme_rapport(quarn, rapport)
                self.assertEqual((quarn.sortie(), quarn.erreur()), (rapport.encode() + b"\n", RAPPORT))
                self.assertEqual((chemin.parent / (base + ".bin")).read_bytes(), MACHINE)
                self.assertIn(b"instruction PUSHI", (chemin.parent / (base + ".log")).read_bytes())
                self.assertEqual(os.listdir(self.travail), [])

    def test_quitter_n_ecrit_rien(self):
        for apres_un_choix in (False, True):
            with self.subTest(apres_un_choix=apres_un_choix):
                chemin = self.source("prog.qn")
                avant = self.fichiers()
                quarn, fenetre = self.ouvre()
                if apres_un_choix:
                    self.choisit(quarn, fenetre, chemin)
                    self.verifie_champ(fenetre, str(chemin))
                self.serveur.clique(fenetre, *QUITTER)
                self.assertEqual(quarn.attend_fin(), 0)
                self.assertEqual((quarn.sortie(), quarn.erreur()), (b"", b""))
                self.assertEqual(self.fichiers(), avant)

    def test_annuler_garde_le_choix_precedent(self):
        chemin = self.source("prog.qn")
        quarn, fenetre = self.ouvre()
        self.choisit(quarn, fenetre, chemin)
        self.serveur.clique(fenetre, *CHARGEMENT)
        selecteur = quarn.attend_fenetre("pile selection")
        self.serveur.touches(selecteur, "Escape")
        quarn.attend_disparition(selecteur)
        self.ferme(quarn, self.verifie_boite(quarn, "\nFICHIER NON TROUVE!\n"))
        self.verifie_champ(fenetre, str(chemin))
        self.assemble(quarn, fenetre)
        self.ferme_rapport(quarn, "generation de %s/prog.bin" % chemin.parent)
        self.assertEqual((chemin.parent / "prog.bin").read_bytes(), MACHINE)

    def test_chemin_sans_qn(self):
        # The whole path is the base name: the run reads it followed by ".qn".
        chemin = self.source("prog.txt", b"pas une source\n")
        self.source("prog.txt.qn")
        quarn, fenetre = self.ouvre()
        self.choisit(quarn, fenetre, chemin)
        boite = self.verifie_boite(quarn, "ERREUR DANS LE CHARGEMENT DU FICHIER :\n%s\n" % chemin)
        self.ferme(quarn, boite, clic=True)
        self.verifie_champ(fenetre, str(chemin))
        self.assertEqual((quarn.sortie(), quarn.erreur()), (b"", b""))
        self.assemble(quarn, fenetre)
        self.ferme_rapport(quarn, "generation de %s.bin" % chemin)
        self.assertEqual((chemin.parent / "prog.txt.bin").read_bytes(), MACHINE)

    def test_assembler_sans_choix(self):
        # The empty base name: the run looks for ".qn" and writes ".log".
        quarn, fenetre = self.ouvre()
        self.assemble(quarn, fenetre)
        self.ferme(quarn, self.verifie_boite(quarn, "\nFICHIER NON SELECTIONNE!\n"))
        quarn.attend_disparition(fenetre)
        self.ferme_rapport(quarn, "FICHIER non trouve !")
        self.assertEqual((quarn.sortie(), quarn.erreur()), (b"", b"FICHIER non trouve !\n"))
        self.assertEqual(os.listdir(self.travail), [".log"])
        self.assertEqual((self.travail / ".log").read_bytes(), b"")

    def test_fermer_la_fenetre_comme_quitter(self):
        # The window system's close request, or Escape, after a choice.
        fermetures = {
            "WM_DELETE_WINDOW": lambda fenetre: self.serveur.demande_fermeture(fenetre),
            "Escape": lambda fenetre: self.serveur.touches(fenetre, "Escape"),
        }
        chemin = self.source("prog.qn")
        avant = self.fichiers()
        for nom, fermeture in fermetures.items():
            with self.subTest(nom):
                quarn, fenetre = self.ouvre()
                self.choisit(quarn, fenetre, chemin)
                fermeture(fenetre)
                self.assertEqual(quarn.attend_fin(), 0)
                self.assertEqual((quarn.sortie(), quarn.erreur()), (b"", b""))
                self.assertEqual(self.fichiers(), avant)

    def test_le_selecteur_de_fichier_parle_francais(self):
        # quarn's chooser, its two menus, its favorites window and the
        # question of its new folder button, each beside the reference
        # program's chooser with the French labels, opened in the same
        # folder with the same HOME. A menu grabs the pointer: the menus
        # and the windows they open are read one program after the other.
        self.ecrit("travail/prog.qn", PROGRAMME)
        self.ecrit("travail/notes.txt", b"")
        quarn, fenetre = self.ouvre()
        self.serveur.clique(fenetre, *CHARGEMENT)
        selecteur = quarn.attend_fenetre("pile selection")
        self.serveur.pointe(1400, 800)  # the reference opens under the pointer
        reference = self.lance([self.reference, "--selecteur"])
        selecteur_reference = reference.attend_fenetre("pile selection")
        self._compare(selecteur, serveur_x.entiere, selecteur_reference, serveur_x.entiere,
                      "the file chooser")

        def fenetre_du_clic(programme, selecteur, place):
            """The untitled window (a menu, a question) that a click opens."""
            self.serveur.clique(selecteur, *place)
            return programme.attend_fenetre("")

        def ferme_menu(programme, fenetre_menu):
            self.serveur.xdotool("key", "Escape")  # the menu holds the keyboard
            programme.attend_disparition(fenetre_menu)

        def favoris(programme, selecteur):
            self.serveur.clique(fenetre_du_clic(programme, selecteur, FAVORIS), *GERER_LES_FAVORIS)
            return programme.attend_fenetre(TITRE_FAVORIS)

        def echap(programme, fenetre):
            self.serveur.touches(fenetre, "Escape")
            programme.attend_disparition(fenetre)

        ouvertures = {
            "filtre": (lambda p, s: fenetre_du_clic(p, s, FILTRE), ferme_menu),
            "favoris": (lambda p, s: fenetre_du_clic(p, s, FAVORIS), ferme_menu),
            "gerer les favoris": (favoris, echap),
            "nouveau dossier": (lambda p, s: fenetre_du_clic(p, s, NOUVEAU_DOSSIER), echap),
        }
        for nom, (ouvre, ferme) in ouvertures.items():
            with self.subTest(nom):
                images = []
                for programme, fenetre_selecteur in ((quarn, selecteur), (reference, selecteur_reference)):
                    ouverte = ouvre(programme, fenetre_selecteur)
                    images.append(self.image_dessinee(ouverte))
                    ferme(programme, ouverte)
                self.compare_images(images[0], images[1], nom)

        # Cancelled, the chooser leaves quarn as before: its box, then Quitter.
        reference.arrete()
        self.serveur.touches(selecteur, "Escape")
        quarn.attend_disparition(selecteur)
        self.ferme(quarn, self.verifie_boite(quarn, "\nFICHIER NON TROUVE!\n"))
        self.serveur.clique(fenetre, *QUITTER)
        self.assertEqual(quarn.attend_fin(), 0)

    def test_au_repos_la_fenetre_ne_coute_rien(self):
        # Waiting for events, not polling: a busy loop would use the whole
        # three seconds; the bound leaves a wide margin to a loaded machine.
        quarn, fenetre = self.ouvre()
        self.verifie_champ(fenetre, "")  # drawn: start-up is over
        debut = quarn.temps_processeur()
        time.sleep(3)
        self.assertTrue(quarn.en_cours())
        self.assertLess(quarn.temps_processeur() - debut, 0.5)
        self.serveur.clique(fenetre, *QUITTER)
        self.assertEqual(quarn.attend_fin(), 0)


if __name__ == "__main__":
    CasX.quarn, CasX.reference = map(os.path.abspath, sys.argv[1:3])
    del sys.argv[1:3]
    unittest.main()
