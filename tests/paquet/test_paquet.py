#!/usr/bin/env python3
"""The Debian package: CPack builds it from the build tree into a temporary
folder, dpkg-deb -x unpacks it there (nothing is installed on the system),
and the tests look at what a lab would get: the control fields and the
computed dependencies, the maintainer scripts (none), the files, which are
exactly those of `cmake --install`, the unpacked program on the examples,
the desktop entry, the licence and the changelog, lintian's verdict, and
the manual page, whose quoted messages must be exactly the ones the program
writes.

usage: test_paquet.py CPACK CPACK_CONFIG SOURCE_DIR [unittest options]
"""
import gzip
import os
import pathlib
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

CPACK = CONFIG = SOURCES = None

# Every message of the program as the manual page quotes it; {N}, {c}, {x},
# {base}, {H} and {L} are the parts the page sets in italics. Each case is
# a run that makes the program write those messages (the source prog.qn,
# the arguments, the status, the blocks of standard output and standard
# error) and the values the italic parts take in that run. A case without
# arguments is only looked for in the page: its message needs a display or
# a failing disk.
CAS = [
    dict(source=b"ORG $102\nPUSHI 5\nEND\n", statut=0,
         sortie=[["generation de {base}.bin"]],
         erreur=[["adresse de base: {H},{L}", "longueur fichier: {N}"]],
         valeurs=dict(base="prog", H="1", L="2", N="6")),
    dict(source=b"PUSHI 5\nEND\n", dossier_bin=True, statut=0,
         sortie=[["pas de generation ..."]]),
    dict(source=None, statut=0,
         erreur=[["FICHIER non trouve !"]]),
    dict(source=b"PUSH 1\nloop\nEND\n", statut=1,
         erreur=[["ERREUR ligne {N} : instruction non reconnue : {c}", "",
                  "        Est-ce une etiquette ?"]],
         valeurs=dict(N="2", c="l")),
    dict(source=b"PUSH 1\nfade PUSH 1\nEND\n", statut=1,
         erreur=[["ERREUR de syntaxe en ligne {N} :",
                  '  tentative de decodage de la chaine debutant par "{x}"',
                  '  peut-etre est-ce une etiquette ne finissant pas par ":" ?', ""]],
         valeurs=dict(N="2", x="fade")),
    dict(source=b"PUSH 1\n", statut=1,
         erreur=[["ERREUR de syntaxe en ligne {N} :",
                  'La fin de programme "END" est peut-etre manquante ?', ""]],
         valeurs=dict(N="2")),
    dict(source=b"a:\nPUSH 1\na:\nEND\n", statut=1,
         erreur=[['ERREUR ligne {N}: etiquette "{x}:" deja definie!']],
         valeurs=dict(N="3", x="a")),
    dict(source=b"PUSH 1\nBNEZ fin:\nEND\n", statut=1,
         erreur=[['ERREUR ligne {N} : etiquette "{x}:" introuvable!']],
         valeurs=dict(N="2", x="fin")),
    # 21844 PUSH would make a file of 4 + 3 * 21844 = 65536 bytes.
    dict(source=b"PUSH 1\n" * 21844 + b"END\n", statut=1,
         erreur=[["ERREUR ligne {N} : programme trop long, le fichier machine depasserait 65535 octets!"]],
         valeurs=dict(N="21844")),
    dict(source=b" " * 20000 + b"\nEND\n", statut=2,
         erreur=[["input buffer overflow, can't enlarge buffer because scanner uses REJECT"]]),
    dict(source=None, arguments=[], statut=1,
         erreur=[["ERREUR : aucun affichage graphique disponible, la fenetre de quarn ne peut pas s'ouvrir.",
                  "Pour assembler sans fenetre : quarn <fichier.qn>"]]),
    dict(source=None, arguments=["-v"], statut=0,
         sortie=[["QUARN : assembleur de machine a pile  0.1.1"]]),
    dict(arguments=None, erreur=[["input in flex scanner failed"]]),
    dict(arguments=None, erreur=[["out of dynamic memory in yy_create_buffer()"]]),
    dict(arguments=None, erreur=[["FICHIER NON TROUVE!"]]),
    dict(arguments=None, erreur=[["ERREUR DANS LE CHARGEMENT DU FICHIER :"]]),
    dict(arguments=None, erreur=[["FICHIER NON SELECTIONNE!"]]),
]

# The companion programs, each with its manual page.
PROGRAMMES = ["quarn-verifie", "quarn-liste", "quarn-desassemble", "quarn-formate", "quarn-lsp"]

# Files of the package copied from the sources as they are: packaged path,
# source path.
COPIES = {
    "usr/share/applications/quarn.desktop": "installation/quarn.desktop",
    "usr/share/mime/packages/quarn.xml": "installation/quarn-mime.xml",
    "usr/share/icons/hicolor/scalable/apps/quarn.svg": "installation/quarn.svg",
    "usr/share/icons/hicolor/scalable/mimetypes/text-x-quarn.svg": "installation/text-x-quarn.svg",
    "usr/share/doc/quarn/copyright": "installation/copyright",
}
COPIES.update({"usr/share/bash-completion/completions/" + p: "completion/quarn"
               for p in ["quarn"] + PROGRAMMES})

SECTIONS = ["NOM", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FENÊTRE", "LANGAGE SOURCE",
            "FICHIERS", "MESSAGES", "CODE DE RETOUR", "EXEMPLE"]


class Noms(dict):
    """Leaves each italic part as its own name, as the page prints it."""

    def __missing__(self, cle):
        return cle


def sans_affichage():
    return {k: v for k, v in os.environ.items() if k != "DISPLAY"}


def contient_bloc(lignes, bloc):
    """True when the lines of bloc stand one under the other in lines, all
    with the same indentation. Trailing empty lines of bloc are left out."""
    bloc = list(bloc)
    while bloc and bloc[-1] == "":
        bloc.pop()
    for i, ligne in enumerate(lignes):
        retrait = ligne[:len(ligne) - len(bloc[0])]
        if not ligne.endswith(bloc[0]) or retrait.strip():
            continue
        if i + len(bloc) <= len(lignes) and all(
                lignes[i + j].rstrip() == (retrait + texte).rstrip() for j, texte in enumerate(bloc)):
            return True
    return False


class Paquet(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory()
        dossier = pathlib.Path(cls._tmp.name)
        fait = subprocess.run([CPACK, "-G", "DEB", "--config", CONFIG, "-B", str(dossier / "paquet")],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
        if fait.returncode != 0:
            raise RuntimeError("cpack failed:\n" + fait.stdout + fait.stderr)
        cls.paquets = sorted((dossier / "paquet").glob("*.deb"))
        if len(cls.paquets) != 1:
            raise RuntimeError("cpack made %d packages" % len(cls.paquets))
        cls.deb = cls.paquets[0]
        cls.racine = dossier / "racine"
        subprocess.run(["dpkg-deb", "-x", str(cls.deb), str(cls.racine)], check=True)
        controle = subprocess.run(["dpkg-deb", "-f", str(cls.deb)], check=True,
                                  capture_output=True, text=True).stdout
        cls.champs = dict(re.findall(r"^(\S+): (.*(?:\n .*)*)", controle, re.M))
        cls.quarn = cls.racine / "usr/bin/quarn"
        cls.travail = dossier / "travail"

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def lance(self, arguments, dossier):
        return subprocess.run([str(self.quarn), *arguments], cwd=dossier, env=sans_affichage(),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)

    def dossier_vide(self):
        shutil.rmtree(self.travail, ignore_errors=True)
        self.travail.mkdir()
        return self.travail

    def page(self):
        with gzip.open(self.racine / "usr/share/man/man1/quarn.1.gz") as page:
            return page.read()

    def test_nom_version_et_champs(self):
        architecture = subprocess.run(["dpkg", "--print-architecture"], check=True,
                                      capture_output=True, text=True).stdout.strip()
        self.assertEqual(self.deb.name, "quarn_0.1.1_%s.deb" % architecture)
        self.assertEqual(self.champs["Package"], "quarn")
        self.assertEqual(self.champs["Version"], "0.1.1")
        self.assertEqual(self.champs["Architecture"], architecture)
        self.assertEqual(self.champs["Section"], "devel")
        self.assertRegex(self.champs["Maintainer"], r"^[^<>]+ <[^<>@ ]+@[^<> ]+>$")
        resume, _, description = self.champs["Description"].partition("\n")
        self.assertEqual(resume, "assembleur de machine à pile")
        self.assertIn("quarn(1)", description)

    def test_dependances_calculees(self):
        # dpkg-shlibdeps names the packages of the libraries the program
        # links; none of them may be a development package.
        depend = {re.match(r"\s*([^\s(]+)", d).group(1) for d in self.champs["Depends"].split(",")}
        self.assertLessEqual({"libfltk1.3", "libfltk-forms1.3", "libx11-6", "libstdc++6", "libc6"}, depend)
        self.assertFalse([d for d in depend if d.endswith("-dev")])

    def test_fichiers_du_paquet(self):
        exemples = sorted((SOURCES / "examples").glob("*.qn"))
        attendus = {"usr/bin/quarn", "usr/lib/quarn/libquarn_affichage.so",
                    "usr/share/doc/quarn/changelog.gz"}
        attendus |= {"usr/bin/" + p for p in PROGRAMMES}
        attendus |= {"usr/share/man/man1/%s.1.gz" % p for p in ["quarn"] + PROGRAMMES}
        attendus |= {"usr/share/doc/quarn/examples/" + e.name for e in exemples}
        attendus |= set(COPIES)
        presents = {str(p.relative_to(self.racine)) for p in self.racine.rglob("*") if not p.is_dir()}
        # Beside those, only the editors' files (editeurs/), copied as they are.
        editeurs = {f.read_bytes() for f in (SOURCES / "editeurs").rglob("*") if f.is_file()}
        autres = {p for p in presents - attendus if (self.racine / p).read_bytes() not in editeurs}
        self.assertEqual((attendus - presents, autres), (set(), set()))
        self.assertTrue(os.access(self.quarn, os.X_OK))
        copies = dict(COPIES, **{"usr/share/doc/quarn/examples/" + e.name: "examples/" + e.name
                                 for e in exemples})
        for paquet, source in copies.items():
            self.assertEqual((self.racine / paquet).read_bytes(), (SOURCES / source).read_bytes(), paquet)

    def test_meme_contenu_que_cmake_install(self):
        # What `cmake --install` puts under /usr (stripped, as CPack does) is
        # the package: the same files with the same bytes and modes.
        construction = pathlib.Path(CONFIG).parent
        cmake = pathlib.Path(CPACK).with_name("cmake")
        destination = self.travail.parent / "installation"
        subprocess.run([str(cmake), "--install", str(construction), "--prefix", "/usr", "--strip",
                        "--component", "Unspecified"],
                       env=dict(os.environ, DESTDIR=str(destination)), check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=300)

        def arbre(racine):
            return {str(p.relative_to(racine)): (stat.S_IMODE(p.lstat().st_mode),
                                                 None if p.is_dir() else p.read_bytes())
                    for p in racine.rglob("*")}

        installe, paquet = arbre(destination), arbre(self.racine)
        self.assertEqual(sorted(installe), sorted(paquet))
        differents = [nom for nom in installe if installe[nom] != paquet[nom]]
        self.assertEqual(differents, [])

    def test_aucun_script_de_maintenance(self):
        # The display module is private (the program opens it by its path):
        # no ldconfig, and nothing else to run at install or removal.
        controle = self.travail.parent / "controle"
        subprocess.run(["dpkg-deb", "-e", str(self.deb), str(controle)], check=True)
        self.assertEqual(sorted(os.listdir(controle)), ["control", "md5sums"])

    def test_licence_et_journal(self):
        # The copyright file in Debian's machine-readable format, its licence
        # the text of LICENSE; the changelog compressed with gzip -9 -n
        # (no name, no time), for this version and by this maintainer.
        copyright = (self.racine / "usr/share/doc/quarn/copyright").read_text(encoding="utf-8")
        self.assertTrue(copyright.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        paragraphes = [dict(re.findall(r"^([A-Za-z-]+): ?(.*(?:\n .*)*)", p, re.M))
                       for p in copyright.split("\n\n")]
        fichiers = [p for p in paragraphes if "Files" in p]
        self.assertEqual([(p["Files"], p["Copyright"], p["License"]) for p in fichiers],
                         [("*", "2026 Equipe quarn", "Expat")])
        texte = next(p["License"] for p in paragraphes if "Files" not in p and "License" in p)
        mots = lambda t: re.sub(r"\s+", " ", t.replace("\n .\n", "\n")).strip()
        licence = (SOURCES / "LICENSE").read_text(encoding="utf-8")
        self.assertTrue(licence.startswith("MIT License\n\nCopyright (c) 2026 Equipe quarn\n"))
        self.assertEqual(mots(texte.partition("\n")[2]), mots(licence.split("\n\n", 2)[2]))

        journal = (self.racine / "usr/share/doc/quarn/changelog.gz").read_bytes()
        # gzip's header: flags 0 (no name), time 0, extra flags 2 (-9).
        self.assertEqual((journal[3], journal[4:8], journal[8]), (0, bytes(4), 2))
        champs = subprocess.run(["dpkg-parsechangelog", "-l-"], input=gzip.decompress(journal),
                                check=True, capture_output=True).stdout.decode()
        champs = dict(re.findall(r"^(\S+): (.*)$", champs, re.M))
        self.assertEqual((champs["Source"], champs["Version"], champs["Maintainer"]),
                         ("quarn", self.champs["Version"], self.champs["Maintainer"]))

    def test_lintian(self):
        # No error and no warning, and none silenced by an override; the
        # other levels are shown for whoever reads a failure.
        if shutil.which("lintian") is None:
            self.skipTest("lintian is not installed (scripts/setup.sh --tests installs it)")
        fait = subprocess.run(["lintian", "--display-info", "--pedantic", "--display-experimental",
                               "--show-overrides", "--fail-on", "error,warning", str(self.deb)],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
        constats = [l for l in fait.stdout.splitlines() if re.match(r"[EWO]: ", l)]
        self.assertEqual((fait.returncode, constats), (0, []), fait.stdout + fait.stderr)

    def test_le_programme_du_paquet_assemble_les_exemples(self):
        exemples = sorted((self.racine / "usr/share/doc/quarn/examples").glob("*.qn"))
        self.assertTrue(exemples)
        for exemple in exemples:
            with self.subTest(exemple=exemple.name):
                dossier = self.dossier_vide()
                shutil.copyfile(exemple, dossier / exemple.name)
                fini = self.lance([exemple.name], dossier)
                self.assertEqual(fini.returncode, 0, fini.stderr)
                self.assertEqual(fini.stdout, b"generation de %s.bin\n" % exemple.stem.encode())
                attendu = SOURCES / "tests/e2e/exemples" / (exemple.stem + ".bin")
                self.assertEqual((dossier / (exemple.stem + ".bin")).read_bytes(), attendu.read_bytes())

    def test_entree_de_bureau(self):
        entree = self.racine / "usr/share/applications/quarn.desktop"
        fait = subprocess.run(["desktop-file-validate", str(entree)], capture_output=True, text=True)
        # Hints (such as the two main categories asked for) are not faults.
        self.assertEqual(fait.returncode, 0, fait.stdout + fait.stderr)
        self.assertNotRegex(fait.stdout + fait.stderr, r"(error|warning):")
        cles = dict(re.findall(r"^([A-Za-z]+)=(.*)$", entree.read_text(encoding="utf-8"), re.M))
        self.assertEqual(cles["Type"], "Application")
        # One file per run (a file manager starts one quarn for each); none
        # from the menu: the window.
        self.assertEqual(cles["Exec"], "quarn %f")
        self.assertEqual(cles["Terminal"], "false")
        self.assertEqual(cles["Categories"], "Development;Education;")
        self.assertEqual(cles["MimeType"], "text/x-quarn;")
        self.assertTrue((self.racine / "usr/bin" / cles["Exec"].split()[0]).exists())
        self.assertTrue((self.racine / "usr/share/icons/hicolor/scalable/apps" / (cles["Icon"] + ".svg")).exists())

    def test_page_de_manuel(self):
        page = self.page()
        self.assertIn(b"\n.TH QUARN 1 ", page)  # the page itself, compressed once
        # groff -ww reports every warning; -k reads the UTF-8 of the accents.
        fait = subprocess.run(["groff", "-k", "-man", "-ww", "-z", "-Tutf8"], input=page,
                              capture_output=True)
        self.assertEqual((fait.returncode, fait.stderr.decode()), (0, ""))
        rendu = self.rendu()
        for section in SECTIONS:
            self.assertIn(section, rendu, section)
        self.assertIn("quarn - assembleur de machine à pile", rendu)
        for forme in ("quarn fichier", "quarn -h", "quarn -v"):
            self.assertIn(forme, rendu)

    def test_programmes_compagnons(self):
        dossier = self.dossier_vide()
        (dossier / "prog.qn").write_bytes(b"PUSHI 300\nEND\n")
        verifie = subprocess.run([str(self.racine / "usr/bin/quarn-verifie"), "prog"], cwd=dossier,
                                 env=sans_affichage(), capture_output=True, timeout=60)
        self.assertEqual(verifie.returncode, 0)
        self.assertTrue(verifie.stdout.endswith(b"prog.qn : 0 erreur, 1 avertissement\n"))
        liste = subprocess.run([str(self.racine / "usr/bin/quarn-liste"), "-o", "prog.lst", "prog"], cwd=dossier,
                               env=sans_affichage(), capture_output=True, timeout=60)
        self.assertEqual(liste.returncode, 0)
        self.assertTrue((dossier / "prog.lst").read_bytes().startswith(b"     1  0000  01 2C     PUSHI 300\n"))
        relu = subprocess.run([str(self.racine / "usr/bin/quarn-desassemble"),
                               str(SOURCES / "tests/e2e/exemples/compte.bin")], capture_output=True, timeout=60)
        self.assertEqual(relu.returncode, 0)
        self.assertTrue(relu.stdout.startswith(b"ORG $"))
        for programme in PROGRAMMES:
            with self.subTest(page=programme), gzip.open(self.racine / ("usr/share/man/man1/%s.1.gz" % programme)) as f:
                page = f.read()
                self.assertIn(b"\n.TH " + programme.upper().replace("-", "\\-").encode() + b" 1 ", page)
                fait = subprocess.run(["groff", "-k", "-man", "-ww", "-z", "-Tutf8"], input=page,
                                      capture_output=True)
                self.assertEqual((fait.returncode, fait.stderr.decode()), (0, ""))

    def rendu(self):
        fait = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-rcR=1", "-P-cbou"], input=self.page(),
                              capture_output=True, check=True)
        return fait.stdout.decode("utf-8")

    def test_la_page_cite_chaque_message_du_programme(self):
        lignes = self.rendu().splitlines()
        for cas in CAS:
            blocs = cas.get("sortie", []) + cas.get("erreur", [])
            with self.subTest(message=blocs[0][0]):
                for bloc in blocs:
                    self.assertTrue(contient_bloc(lignes, [l.format_map(Noms()) for l in bloc]),
                                    "the page does not quote: %r" % bloc)
                if cas.get("arguments", ["prog"]) is None:
                    continue
                dossier = self.dossier_vide()
                if cas.get("source") is not None:
                    (dossier / "prog.qn").write_bytes(cas["source"])
                if cas.get("dossier_bin"):
                    (dossier / "prog.bin").mkdir()
                fini = self.lance(cas.get("arguments", ["prog"]), dossier)
                ecrit = lambda blocs: "".join(l.format(**cas.get("valeurs", {})) + "\n"
                                              for bloc in blocs for l in bloc).encode()
                self.assertEqual((fini.returncode, fini.stdout, fini.stderr),
                                 (cas["statut"], ecrit(cas.get("sortie", [])), ecrit(cas.get("erreur", []))))


if __name__ == "__main__":
    CPACK, CONFIG, SOURCES = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
