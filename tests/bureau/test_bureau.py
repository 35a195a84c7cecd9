#!/usr/bin/env python3
"""quarn on a desktop: the file type of its sources, its desktop entry and
their icons, read by the programs of a desktop from an install.

The build is installed into a temporary folder, whose share/ comes first in
XDG_DATA_DIRS, and the two caches that Debian's triggers build after an
install are built there (update-mime-database, update-desktop-database).
Then shared-mime-info's database and GIO, which file managers use, say
what a .qn file is, which program opens it and with which icons, and
`gio launch` starts the desktop entry the way a file manager or a menu
does: with a source, quarn assembles it and shows its report box; with
nothing, its window opens. Those two run under a private Xvfb
(tests/gui/serveur_x.py), where the box is compared with FLTK's drawing of
the expected report.

usage: test_bureau.py CMAKE BUILD_DIR REFERENCE [unittest options]
"""
import ctypes
import os
import pathlib
import re
import signal
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(1, str(pathlib.Path(__file__).resolve().parent.parent / "gui"))
from installation import installe  # noqa: E402
import serveur_x  # noqa: E402

CMAKE = CONSTRUCTION = None

PROGRAMME = b"PUSHI 5\nPUSHI 3\nADD\nEND\n"
MACHINE = bytes([0, 9, 0, 0, 1, 5, 1, 3, 8])
SVG = "{http://www.w3.org/2000/svg}svg"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
MIME = "{http://www.freedesktop.org/standards/shared-mime-info}"

# Processes that GIO starts outlive the `gio launch` that started them:
# this process adopts them, so that their status comes back here.
_PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1)


class Bureau:
    """An install and the environment of a desktop session reading it."""

    def __init__(self, racine):
        self.prefixe = installe(CMAKE, CONSTRUCTION, racine / "usr")
        vide = racine / "vide"
        vide.mkdir()
        self.partage = self.prefixe / "share"
        self.env = dict(os.environ,
                        PATH=str(self.prefixe / "bin") + os.pathsep + os.environ["PATH"],
                        XDG_DATA_DIRS=str(self.partage) + os.pathsep + "/usr/share",
                        XDG_DATA_HOME=str(vide), XDG_CONFIG_HOME=str(vide),
                        XDG_CONFIG_DIRS=str(vide))
        self.env.pop("DISPLAY", None)
        for commande in (["update-mime-database", str(self.partage / "mime")],
                         ["update-desktop-database", str(self.partage / "applications")]):
            subprocess.run(commande, check=True, env=self.env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=120)
        self.entree = self.partage / "applications/quarn.desktop"

    def gio(self, *arguments):
        # gio's own words in English, whatever the language of the session.
        fait = subprocess.run(["gio", *arguments], env=dict(self.env, LC_ALL="C.UTF-8"),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if fait.returncode != 0:
            raise AssertionError("gio %s: %r" % (" ".join(arguments), fait.stderr))
        return fait.stdout.decode()

    def attributs(self, chemin):
        """gio info's standard attributes of a file: {name: value}."""
        sortie = self.gio("info", "-a", "standard::content-type,standard::icon", str(chemin))
        return dict(re.findall(r"^  standard::([a-z-]+): (.*)$", sortie, re.M))


class TypeEtEntree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory()
        cls.racine = pathlib.Path(cls._tmp.name)
        cls.bureau = Bureau(cls.racine)

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def test_type_des_sources(self):
        # name, content, type: a source ends in ".qn" in small letters,
        # which quarn needs to find it; other text stays text/plain.
        cas = [
            ("prog.qn", PROGRAMME, "text/x-quarn"),
            ("avec espace.qn", PROGRAMME, "text/x-quarn"),
            ("MAJ.QN", PROGRAMME, "text/plain"),
            ("notes.txt", PROGRAMME, "text/plain"),
        ]
        dossier = self.racine / "types"
        dossier.mkdir()
        for nom, contenu, type_ in cas:
            with self.subTest(nom):
                (dossier / nom).write_bytes(contenu)
                attributs = self.bureau.attributs(dossier / nom)
                self.assertEqual(attributs["content-type"], type_)
                if type_ == "text/x-quarn":
                    self.assertEqual(attributs["icon"].split(", ")[0], "text-x-quarn")
        # A text file for the programs that open text, named in English and
        # in French.
        base = self.bureau.partage / "mime"
        self.assertIn("text/x-quarn text/plain", (base / "subclasses").read_text().splitlines())
        commentaires = {c.get(XML_LANG): c.text for c in
                        ET.parse(base / "text/x-quarn.xml").getroot().iter(MIME + "comment")}
        self.assertEqual(set(commentaires), {None, "fr"})
        self.assertNotEqual(commentaires[None], commentaires["fr"])

    def test_quarn_ouvre_les_sources(self):
        sortie = self.bureau.gio("mime", "text/x-quarn")
        self.assertIn("Default application for “text/x-quarn”: quarn.desktop", sortie)

    def test_icones(self):
        # The entry's icon and the type's, where the hicolor theme has them.
        cles = dict(re.findall(r"^([A-Za-z]+)=(.*)$", self.bureau.entree.read_text(encoding="utf-8"), re.M))
        source = self.racine / "icone.qn"
        source.write_bytes(PROGRAMME)
        type_ = self.bureau.attributs(source)["icon"].split(", ")[0]
        for icone in ("apps/%s.svg" % cles["Icon"], "mimetypes/%s.svg" % type_):
            with self.subTest(icone):
                racine = ET.parse(self.bureau.partage / "icons/hicolor/scalable" / icone).getroot()
                self.assertEqual(racine.tag, SVG)
                self.assertRegex(racine.get("viewBox", ""), r"^0 0 [1-9]\d* [1-9]\d*$")

    def test_ouvrir_des_sources_sans_affichage(self):
        # The entry given files, as a file manager opens them: one quarn
        # for each (%f), which assembles it beside itself; without a
        # display, no box waits.
        dossier = self.racine / "un dossier"
        dossier.mkdir()
        sources = [dossier / "mon prog.qn", dossier / "autre.qn"]
        for source in sources:
            source.write_bytes(PROGRAMME)
        fait = subprocess.run(["gio", "launch", str(self.bureau.entree), *map(str, sources)],
                              env=self.bureau.env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=60)
        # Each quarn inherits gio's streams, which close when the last ends.
        self.assertEqual(fait.returncode, 0, fait.stderr)
        self.assertEqual(sorted(fait.stdout.splitlines()),
                         sorted(b"generation de %s.bin" % str(s.with_suffix("")).encode() for s in sources))
        for source in sources:
            self.assertEqual(source.with_suffix(".bin").read_bytes(), MACHINE)
            self.assertTrue(source.with_suffix(".log").exists())


class Lance(serveur_x.Programme):
    """quarn as GIO started it: adopted by this process once `gio launch`
    has ended, its streams those given to gio."""

    def __init__(self, serveur, pid, sortie, erreur):
        self.serveur, self.pid = serveur, pid
        self._sortie, self._erreur = sortie, erreur
        self.statut = None

    def en_cours(self):
        if self.statut is None:
            fini, etat = os.waitpid(self.pid, os.WNOHANG)
            if fini:
                self.statut = os.waitstatus_to_exitcode(etat)
        return self.statut is None

    def _echec(self, quoi):
        return AssertionError("%s; the program ended with status %s, stdout %r, stderr %r"
                              % (quoi, self.statut, self.sortie(), self.erreur()))

    def attend_fin(self, delai=serveur_x.DELAI):
        serveur_x.attend(lambda: not self.en_cours(), "the end of quarn", delai)
        return self.statut

    def arrete(self):
        if self.en_cours():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        self._sortie.close()
        self._erreur.close()


def enfants(nom):
    """The processes of that name whose parent is this process."""
    trouves = []
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            texte = stat.read_text()
        except OSError:
            continue
        commande = texte[texte.index("(") + 1:texte.rindex(")")]
        parent = int(texte[texte.rindex(")") + 2:].split()[1])
        if commande == nom and parent == os.getpid():
            trouves.append(int(stat.parent.name))
    return trouves


class DepuisLeBureau(serveur_x.CasX):
    """The desktop entry started by GIO on a display."""

    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory()
        cls.bureau = Bureau(pathlib.Path(cls._tmp.name))

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def lance_entree(self, *fichiers):
        env = dict(self.bureau.env, DISPLAY=self.serveur.nom, HOME=str(self.maison))
        sortie, erreur = tempfile.TemporaryFile(), tempfile.TemporaryFile()
        subprocess.run(["gio", "launch", str(self.bureau.entree), *map(str, fichiers)], env=env,
                       cwd=self.travail, stdin=subprocess.DEVNULL, stdout=sortie, stderr=erreur,
                       check=True, timeout=60)
        pid, = serveur_x.attend(lambda: enfants("quarn"), "quarn started by gio")
        quarn = Lance(self.serveur, pid, sortie, erreur)
        self.addCleanup(quarn.arrete)
        return quarn

    def test_ouvrir_un_source_montre_le_rapport(self):
        source = self.ecrit("un dossier/prog.qn", PROGRAMME)
        quarn = self.lance_entree(source)
        rapport = "generation de %s/prog.bin" % source.parent
        boite = self.verifie_boite(quarn, rapport)
        self.assertEqual((source.parent / "prog.bin").read_bytes(), MACHINE)
        self.ferme(quarn, boite)
        self.assertEqual(quarn.attend_fin(), 0)
        self.assertEqual(quarn.sortie(), rapport.encode() + b"\n")

    def test_le_menu_ouvre_la_fenetre(self):
        # No file: %f gives no argument, and quarn opens its window.
        quarn = self.lance_entree()
        fenetre = quarn.attend_fenetre("win_quarn")
        self.serveur.clique(fenetre, 315 + 130 // 2, 100 + 35 // 2)  # Quitter
        self.assertEqual(quarn.attend_fin(), 0)
        self.assertEqual((quarn.sortie(), quarn.erreur()), (b"", b""))


if __name__ == "__main__":
    CMAKE, CONSTRUCTION = sys.argv[1], pathlib.Path(sys.argv[2])
    serveur_x.CasX.reference = os.path.abspath(sys.argv[3])
    del sys.argv[1:4]
    unittest.main()
