"""The editors find the installed files by themselves.

    test_installation.py CMAKE BUILD_DIR

The build is installed into a temporary prefix (the default component, as
CPack packs it, so that the build's install_manifest.txt of a real install
is left alone). Then, with that prefix's share/ where the system's would be:

- Vim, with <prefix>/share/vim/vimfiles in its runtime path as Debian's has
  /usr/share/vim/vimfiles, gives a .qn file the quarn file type, syntax and
  compiler;
- GtkSourceView 4 (and 5 when its Python bindings are here), with nothing
  but XDG_DATA_DIRS, loads the quarn language, and the first quarn.lang on
  its search path is the one in <prefix>/share;
- KSyntaxHighlighting, likewise, lists the quarn definition.
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

CMAKE = CONSTRUCTION = None
DELAI = 300

GTKSOURCEVIEW = """
import sys, gi
gi.require_version('GtkSource', sys.argv[1])
from gi.repository import GtkSource
if sys.argv[1] == '5':
    GtkSource.init()
import os
langues = GtkSource.LanguageManager.get_default()
if langues.get_language('quarn') is not None:
    print(next(os.path.join(d, 'quarn.lang') for d in langues.get_search_path()
               if os.path.exists(os.path.join(d, 'quarn.lang'))))
"""

VIM = r"""
call writefile([&filetype, get(b:, 'current_syntax', ''), get(b:, 'current_compiler', ''),
      \ globpath(&rtp, 'syntax/quarn.vim')], $QUARN_RESULTAT)
qall!
"""


def lance(commande, **options):
    return subprocess.run(commande, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=DELAI, **options)


class Installation(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.dossier = tempfile.TemporaryDirectory()
        racine = pathlib.Path(cls.dossier.name)
        cls.prefixe = racine / "prefixe"
        installation = lance([CMAKE, "--install", CONSTRUCTION, "--component", "Unspecified",
                              "--prefix", str(cls.prefixe)])
        if installation.returncode != 0:
            raise AssertionError("cmake --install: %s%s" % (installation.stdout, installation.stderr))
        cls.share = cls.prefixe / "share"
        # Nothing from the user's own folders.
        maison = racine / "maison"
        maison.mkdir()
        cls.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        cls.env.update(HOME=str(maison), XDG_DATA_HOME=str(maison / "donnees"),
                       XDG_CONFIG_HOME=str(maison / "config"), XDG_CACHE_HOME=str(maison / "cache"),
                       XDG_DATA_DIRS=str(cls.share) + ":/usr/local/share:/usr/share")
        cls.source = racine / "prog.qn"
        cls.source.write_text("debut: PUSH 1\nEND\n")

    @classmethod
    def tearDownClass(cls):
        cls.dossier.cleanup()

    def test_vim(self):
        resultat = pathlib.Path(self.dossier.name, "vim.txt")
        script = pathlib.Path(self.dossier.name, "vim.vim")
        script.write_text(VIM)
        vimfiles = self.share / "vim" / "vimfiles"
        lance(["vim", "-Nu", "NONE", "-i", "NONE", "-n", "-es", "--cmd", "set rtp^=" + str(vimfiles),
               "-c", "filetype plugin on", "-c", "syntax on", "-c", "edit " + str(self.source),
               "-S", str(script)], env=dict(self.env, QUARN_RESULTAT=str(resultat)))
        self.assertEqual(resultat.read_text().split("\n")[:-1],
                         ["quarn", "quarn", "quarn", str(vimfiles / "syntax" / "quarn.vim")])

    def test_gtksourceview(self):
        for version in ("4", "5"):
            with self.subTest(version=version):
                python = next((p for p in ("/usr/bin/python3", sys.executable)
                               if lance([p, "-c", "import gi; gi.require_version('GtkSource', '%s')" % version],
                                        env=self.env).returncode == 0), None)
                if python is None:
                    if version == "4":
                        self.fail("GtkSource 4 is missing from Python (scripts/setup.sh --tests)")
                    self.skipTest("GtkSource 5 is not installed for Python")
                sortie = lance([python, "-c", GTKSOURCEVIEW, version], env=self.env)
                self.assertEqual(sortie.stdout.strip(),
                                 str(self.share / ("gtksourceview-" + version) / "language-specs" / "quarn.lang"),
                                 sortie.stderr)

    def test_ksyntaxhighlighting(self):
        sortie = lance(["kate-syntax-highlighter", "--list"], env=self.env)
        self.assertIn("quarn", sortie.stdout.split("\n"), sortie.stderr)
        html = lance(["kate-syntax-highlighter", "-f", "html", str(self.source)], env=self.env)
        self.assertIn("Definition (quarn)", html.stdout, html.stderr)


if __name__ == "__main__":
    CMAKE, CONSTRUCTION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
