"""Vim's :make with quarn-verifie, and the other settings of Vim's file type
plugin.

    test_vim_make.py QUARN_VERIFIE SOURCES

Vim starts with nothing but editeurs/vim in its runtime path and opens a
source that gives an error, a warning and a note. The file type plugin
chooses the compiler by itself; ":silent make" runs quarn-verifie from PATH,
as installed (a folder of the test's own holds the built one).
"""
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

VERIFIE = SOURCES = None
DELAI = 120

SOURCE = """ORG $100
debut:
  PUSHI 300
  Push 1
  BNEZ debut:
END
PUSH 2
"""

MESSAGE = re.compile(r"^(?P<fichier>[^:]+):(?P<ligne>\d+):(?P<colonne>\d+): "
                     r"(?P<genre>erreur|avertissement|note): (?P<texte>.*)$")
TYPES = {"erreur": "E", "avertissement": "W", "note": "I"}

VIM = r"""
let s:r = {}
silent make
let s:r.quickfix = map(getqflist(), {_, e -> {'fichier': bufname(e.bufnr), 'ligne': e.lnum,
      \ 'colonne': e.col, 'type': e.type, 'texte': e.text, 'valide': e.valid}})
let s:r.compilateur = [get(b:, 'current_compiler', ''), &l:makeprg, &l:errorformat]

" The two lines of the README, in a buffer of no type.
enew
source $QUARN_README
let s:r.readme = [&makeprg, &errorformat]

" Typing in a quarn buffer: Tab, a new line after an unfinished comment,
" and a line commented out with commentstring.
enew
setfiletype quarn
setlocal formatoptions+=ro
exe "normal! iPUSH\<Tab>5\<CR>/* a\<CR>b"
call append('$', printf(&commentstring, 'PUSH 1'))
let s:r.saisie = getline(1, '$')
let s:r.commentaire = map(range(1, len(getline('$'))),
      \ {_, c -> synIDattr(synIDtrans(synID(line('$'), c, 1)), 'name')})

let s:r.erreur = v:errmsg
call writefile([json_encode(s:r)], $QUARN_RESULTAT)
qall!
"""


def lignes_du_readme():
    """The two ":set" lines that README gives for Vim."""
    texte = (SOURCES / "README.md").read_text()
    lignes = [l for l in texte.split("\n") if l.startswith((":set makeprg=", ":set errorformat="))]
    if len(lignes) != 2:
        raise AssertionError("README should hold one :set makeprg= and one :set errorformat= line: %r" % lignes)
    return lignes


class MakeDeVim(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        dossier = tempfile.TemporaryDirectory()
        cls.dossier = dossier
        racine = pathlib.Path(dossier.name)
        programmes = racine / "bin"
        programmes.mkdir()
        (programmes / "quarn-verifie").symlink_to(VERIFIE)
        travail = racine / "travail"
        travail.mkdir()
        (travail / "prog.qn").write_text(SOURCE)
        (racine / "readme.vim").write_text("\n".join(lignes_du_readme()) + "\n")
        script = racine / "essai.vim"
        script.write_text(VIM)
        resultat = racine / "resultat.json"
        env = dict(os.environ, PATH=str(programmes) + os.pathsep + os.environ.get("PATH", ""),
                   QUARN_RESULTAT=str(resultat), QUARN_README=str(racine / "readme.vim"), SHELL="/bin/sh")
        vim = subprocess.run(["vim", "-Nu", "NONE", "-i", "NONE", "-n", "-es",
                              "--cmd", "set rtp^=" + str(SOURCES / "editeurs" / "vim"),
                              "-c", "filetype plugin on", "-c", "syntax on",
                              "-c", "edit prog.qn", "-S", str(script)],
                             cwd=travail, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=DELAI)
        if not resultat.exists():
            raise AssertionError("vim wrote nothing: status %d, %s%s" % (vim.returncode, vim.stdout, vim.stderr))
        cls.vim = json.loads(resultat.read_text())
        cls.sortie = subprocess.run([VERIFIE, "--couleur=jamais", "prog.qn"], cwd=travail, capture_output=True,
                                    text=True, timeout=DELAI).stdout

    @classmethod
    def tearDownClass(cls):
        cls.dossier.cleanup()

    def test_sans_erreur_de_vim(self):
        self.assertEqual(self.vim["erreur"], "")

    def test_une_entree_par_message(self):
        """Each message of quarn-verifie is one entry, at its place, of its
        kind, with its whole text; the excerpts under the messages and the
        closing count give none."""
        messages = [MESSAGE.match(l) for l in self.sortie.split("\n")]
        attendues = [{"fichier": m["fichier"], "ligne": int(m["ligne"]), "colonne": int(m["colonne"]),
                      "type": TYPES[m["genre"]], "texte": m["texte"], "valide": 1}
                     for m in messages if m]
        # The source gives one message of each kind, and lines besides them.
        self.assertEqual(sorted(e["type"] for e in attendues), ["E", "I", "W"], self.sortie)
        self.assertGreater(len(self.sortie.split("\n")) - 1, len(attendues))
        self.assertEqual([(e["ligne"], e["colonne"]) for e in attendues], [(3, 9), (4, 3), (7, 1)])
        self.assertEqual(self.vim["quickfix"], attendues)

    def test_le_type_de_fichier_choisit_le_compilateur(self):
        self.assertEqual(self.vim["compilateur"][0], "quarn")

    def test_le_readme_donne_les_memes_reglages(self):
        self.assertEqual(self.vim["readme"], self.vim["compilateur"][1:])

    def test_saisie(self):
        """Tab inserts spaces (a tab would end the statement), no comment
        leader continues a comment on the next line (a lone "*" is
        refused), and commentstring makes a whole comment."""
        premiere, deuxieme, troisieme, commentee = self.vim["saisie"]
        self.assertNotIn("\t", premiere)
        self.assertRegex(premiere, r"^PUSH +5$")
        self.assertEqual((deuxieme, troisieme), ("/* a", "b"))
        self.assertEqual(commentee, "/* PUSH 1 */")
        self.assertEqual(set(self.vim["commentaire"]), {"Comment"})


if __name__ == "__main__":
    VERIFIE, SOURCES = sys.argv[1], pathlib.Path(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
