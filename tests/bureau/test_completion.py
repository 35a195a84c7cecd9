#!/usr/bin/env python3
"""The bash completions of quarn and its companion programs, as a shell
gets them from an install.

The build is installed into a temporary folder. For each case a
non-interactive bash sources bash-completion's main script, which loads
the completion of the command on demand from the installed tree (found
through XDG_DATA_DIRS, as for an install under /usr/local or /usr), sets
COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT as bash sets them for the
line typed, and calls the completion function; the test reads COMPREPLY.
The working folder holds sources, machine files, other files and folders,
some with spaces and shell syntax in their names.

usage: test_completion.py CMAKE BUILD_DIR [unittest options]
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no cache beside the sources
from installation import installe  # noqa: E402

CMAKE = CONSTRUCTION = None

FICHIERS = {"prog.qn", "avec espace.qn", "MAJ.QN", "notes.txt", "prog.bin", "MAJ.BIN",
            "sortie.lst", "$(touch pirate).qn", "`touch pirate`.qn", "a;b.qn", "-x.qn"}
DOSSIERS = {"dossier avec espace": ["dedans.qn", "dedans.txt"],
            "rep.QN": ["r.qn"],
            "sous": ["fichier.qn", "autre.txt"]}
SOURCES = {f for f in FICHIERS if f.endswith(".qn")} | set(DOSSIERS)
MACHINES = {"prog.bin"} | set(DOSSIERS)
TOUT = FICHIERS | set(DOSSIERS)

# The line typed up to the cursor, and what the completion offers: every
# name that begins with the word typed, once unquoted, in its plain form
# (readline quotes it back and adds the "/" of a folder).
CAS = {
    # quarn: a source or a folder, -h or -v, in its first argument only.
    # A source ends in ".qn" in small letters: quarn finds no other.
    "quarn ": SOURCES,
    "quarn p": {"prog.qn"},
    "quarn -": {"-h", "-v"},
    "quarn prog.qn ": set(),
    "quarn -v ": set(),
    "quarn sous/": {"sous/fichier.qn"},
    "quarn ~/": {"~/exemple.qn"},
    # Names with spaces, typed with a backslash or within quotes.
    "quarn avec\\ ": {"avec espace.qn"},
    'quarn "avec e': {"avec espace.qn"},
    "quarn 'avec e": {"avec espace.qn"},
    "quarn dossier\\ avec\\ espace/": {"dossier avec espace/dedans.qn"},
    # Shell syntax, typed or in names, is taken as plain characters.
    "quarn '$(touch pirate)": {"$(touch pirate).qn"},
    'quarn "$(touch pirate)': {"$(touch pirate).qn"},
    "quarn \\$": {"$(touch pirate).qn"},
    "quarn '`": {"`touch pirate`.qn"},
    "quarn a\\;": {"a;b.qn"},
    # A redirection's target is any file; it is no argument of quarn's.
    "quarn > so": {"sortie.lst", "sous"},
    "quarn 2>no": {"notes.txt"},
    "quarn > notes.txt p": {"prog.qn"},
    # quarn-verifie: its options, the values of --couleur=, any number of
    # sources; after "--" a word beginning with "-" is a source.
    "quarn-verifie -": {"--couleur=", "--strict", "--limite-erreurs=", "-h", "--aide", "-v", "--version", "--"},
    "quarn-verifie --l": {"--limite-erreurs="},
    "quarn-verifie --c": {"--couleur="},
    "quarn-verifie --couleur=": {"auto", "toujours", "jamais"},
    "quarn-verifie --couleur=t": {"toujours"},
    "quarn-verifie --strict prog.qn ": SOURCES,
    "quarn-verifie -- -": {"-x.qn"},
    "quarn-verifie -- ": SOURCES,
    # quarn-liste: -o names any file, the source is a ".qn".
    "quarn-liste -": {"-o", "--sortie=", "--couleur=", "--limite-erreurs=", "-h", "--aide", "-v", "--version",
                      "--"},
    "quarn-liste --sortie=s": {"sortie.lst", "sous"},
    "quarn-liste -o ": TOUT,
    "quarn-liste -o s": {"sortie.lst", "sous"},
    "quarn-liste --couleur=j": {"jamais"},
    "quarn-liste -o sortie.lst ": SOURCES,
    # quarn-desassemble: a machine file, -o any file; no --couleur.
    "quarn-desassemble ": MACHINES,
    "quarn-desassemble -": {"-o", "--sortie=", "-h", "--aide", "-v", "--version", "--"},
    "quarn-desassemble -o ": TOUT,
    "quarn-desassemble -o a.qn p": {"prog.bin"},
    # quarn-formate: its options, then sources.
    "quarn-formate -": {"-i", "--en-place", "--verifier", "--minuscules", "-h", "--aide", "-v", "--version", "--"},
    "quarn-formate -i ": SOURCES,
    # quarn-lsp: its options only.
    "quarn-lsp -": {"--stdio", "-h", "--aide", "-v", "--version"},
}

# Loads the completion of the command as bash does the first time it is
# completed, calls it, and writes the function's name and COMPREPLY, each
# followed by a NUL. Arguments: the command, COMP_LINE, then COMP_WORDS.
SCRIPT = r'''
. /usr/share/bash-completion/bash_completion
commande=$1 COMP_LINE=$2
shift 2
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_POINT=${#COMP_LINE}
COMP_TYPE=9 COMP_KEY=9
complete -p "$commande" >/dev/null 2>&1 && exit 3
_completion_loader "$commande"
[[ $(complete -p "$commande") =~ -F\ ([^ ]+) ]] || exit 4
fonction=${BASH_REMATCH[1]}
"$fonction" "$commande" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\0' "$fonction" "${COMPREPLY[@]}"
'''

SEPARATEURS = "=<>"  # of bash's COMP_WORDBREAKS, those the cases type


def mots(ligne):
    """COMP_WORDS as bash makes them: words split at blanks out of quotes,
    and each run of separators a word of its own; a line ending in a blank
    ends in an empty word."""
    resultat, mot, guillemet, echappe = [], "", None, False
    for c in ligne:
        if echappe:
            mot, echappe = mot + c, False
        elif c == "\\" and guillemet != "'":
            mot, echappe = mot + c, True
        elif guillemet:
            mot += c
            if c == guillemet:
                guillemet = None
        elif c in "'\"":
            mot, guillemet = mot + c, c
        elif c == " ":
            if mot:
                resultat.append(mot)
            mot = ""
        elif c in SEPARATEURS:
            if mot and mot[-1] not in SEPARATEURS:
                resultat.append(mot)
                mot = ""
            mot += c
        else:
            if mot and mot[-1] in SEPARATEURS:
                resultat.append(mot)
                mot = ""
            mot += c
    resultat.append(mot)
    return resultat


class Completion(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory()
        racine = pathlib.Path(cls._tmp.name)
        prefixe = installe(CMAKE, CONSTRUCTION, racine / "usr")
        cls.dossier = racine / "travail"
        cls.dossier.mkdir()
        for nom in FICHIERS:
            (cls.dossier / nom).write_bytes(b"")
        for nom, contenu in DOSSIERS.items():
            (cls.dossier / nom).mkdir()
            for fichier in contenu:
                (cls.dossier / nom / fichier).write_bytes(b"")
        maison = racine / "maison"
        maison.mkdir()
        (maison / "exemple.qn").write_bytes(b"")
        (maison / "exemple.txt").write_bytes(b"")
        vide = racine / "vide"
        cls.env = dict(os.environ, HOME=str(maison), LC_ALL="C.UTF-8",
                       PATH=str(prefixe / "bin") + os.pathsep + os.environ["PATH"],
                       XDG_DATA_DIRS=str(prefixe / "share"), XDG_DATA_HOME=str(vide),
                       BASH_COMPLETION_USER_DIR=str(vide))

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def complete(self, ligne):
        commande = ligne.split()[0]
        fait = subprocess.run(["bash", "--norc", "--noprofile", "-c", SCRIPT, "bash",
                               commande, ligne, *mots(ligne)],
                              cwd=self.dossier, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        self.assertEqual((fait.returncode, fait.stderr), (0, b""), ligne)
        fonction, *reponses = fait.stdout.decode().split("\0")[:-1]
        self.assertEqual(fonction, "_" + commande.replace("-", "_"))
        return reponses

    def test_mots_de_bash(self):
        # The cases' COMP_WORDS, as an interactive bash gave them.
        attendus = {
            "quarn-verifie --couleur=": ["quarn-verifie", "--couleur", "="],
            "quarn-verifie --couleur=t": ["quarn-verifie", "--couleur", "=", "t"],
            "quarn 2>x": ["quarn", "2", ">", "x"],
            "quarn > so": ["quarn", ">", "so"],
            "quarn avec\\ e": ["quarn", "avec\\ e"],
            'quarn "avec e': ["quarn", '"avec e'],
            "quarn ": ["quarn", ""],
        }
        for ligne, attendu in attendus.items():
            self.assertEqual(mots(ligne), attendu, ligne)

    def test_completions(self):
        for ligne, attendu in CAS.items():
            with self.subTest(ligne=ligne):
                self.assertEqual(set(self.complete(ligne)), attendu)
        # Nothing typed and no name was run as a command.
        restes = [p for p in pathlib.Path(self._tmp.name).rglob("pirate*")]
        self.assertEqual(restes, [])


if __name__ == "__main__":
    CMAKE, CONSTRUCTION = sys.argv[1], pathlib.Path(sys.argv[2])
    del sys.argv[1:3]
    unittest.main()
