"""The highlighting of one editor engine, run for real and headless,
against quarn's own scanner.

    test_coloration.py MOTEUR EDITEURS_JETONS EDITEURS_MOTS_CLES SOURCES

MOTEUR is vim, gtksourceview, ksyntaxhighlighting or vscode (the
extension's TextMate grammar in VS Code's own engine, vscode-textmate on
vscode-oniguruma, run by node from the extension's node_modules, which
scripts/vscode.sh installs); SOURCES the source
tree, whose editeurs/ folder holds the files under test. A highlighting
is read as one letter per character: m keyword, n number, e label,
c comment, x error (a "/*" that quarn refuses), "." plain.

- The fixture echantillon.qn holds every class; echantillon.classes gives
  its letters, written by hand, and the scanner (EDITEURS_JETONS) must
  agree with them before the engine is compared.
- Generated lines glue keywords in every spelling, numbers, labels,
  comments and refused characters together; the engine must colour each
  character as the scanner reads it.
- A file named *.qn is given the quarn highlighting.
- GtkSourceView and KSyntaxHighlighting: each class looks different from
  the others and from plain text in every colour scheme the engine comes
  with. GtkSourceView: its context class "comment" covers the comments
  exactly; version 5 colours as version 4 does.
"""
import html.parser
import json
import os
import pathlib
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

MOTEUR = JETONS = MOTS_CLES = SOURCES = None
ICI = pathlib.Path(__file__).resolve().parent
DELAI = 120
CLASSES = "mnecx"


def lance(commande, **options):
    options.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.run(commande, capture_output=True, text=True, timeout=DELAI, **options)


def classes_du_scanner(chemin):
    resultat = lance([JETONS, str(chemin)])
    if resultat.returncode != 0:
        raise AssertionError("editeurs_jetons: status %d, %s" % (resultat.returncode, resultat.stderr))
    return resultat.stdout.split("\n")[:-1]


# ------------------------------------------------------------------ Vim

VIM_LECTURE = r"""
let s:groupes = {'Statement': 'm', 'Constant': 'n', 'Identifier': 'e', 'Comment': 'c', 'Error': 'x', '': '.'}
let s:lignes = []
for s:l in range(1, line('$'))
  let s:classes = ''
  for s:c in range(1, len(getline(s:l)))
    let s:classes .= get(s:groupes, synIDattr(synIDtrans(synID(s:l, s:c, 1)), 'name'), '?')
  endfor
  call add(s:lignes, s:classes)
endfor
call writefile([json_encode({'type': &filetype, 'lignes': s:lignes, 'erreur': v:errmsg})], $QUARN_RESULTAT)
qall!
"""


def vim(chemin):
    """Vim with nothing but the editors' files: the file type and the
    groups that the default colours give each character (Keyword and Label
    show as Statement, Number as Constant)."""
    if shutil.which("vim") is None:
        raise AssertionError("vim is missing (scripts/setup.sh --tests installs vim-nox)")
    with tempfile.TemporaryDirectory() as dossier:
        script = pathlib.Path(dossier, "lecture.vim")
        script.write_text(VIM_LECTURE)
        resultat_vim = pathlib.Path(dossier, "resultat.json")
        commande = ["vim", "-Nu", "NONE", "-i", "NONE", "-n", "-es",
                    "--cmd", "set rtp^=" + str(SOURCES / "editeurs" / "vim"),
                    "-c", "filetype plugin on", "-c", "syntax on",
                    "-c", "edit " + str(chemin), "-S", str(script)]
        sortie = lance(commande, env=dict(os.environ, QUARN_RESULTAT=str(resultat_vim)))
        if not resultat_vim.exists():
            raise AssertionError("vim wrote nothing: status %d, %s%s"
                                 % (sortie.returncode, sortie.stdout, sortie.stderr))
        resultat = json.loads(resultat_vim.read_text())
    if resultat["erreur"]:
        raise AssertionError("vim: " + resultat["erreur"])
    return {"type": resultat["type"], "lignes": resultat["lignes"]}


# -------------------------------------------------------- GtkSourceView

def interpretes_gtksourceview(version):
    """A Python that has GtkSourceView's introspection data: the one
    running the test, else Debian's own (python3-gi lives there)."""
    essai = "import gi; gi.require_version('GtkSource', '%s')" % version
    for python in dict.fromkeys([sys.executable, "/usr/bin/python3", shutil.which("python3")]):
        if python and os.access(python, os.X_OK) and lance([python, "-c", essai]).returncode == 0:
            return python
    return None


def gtksourceview(chemin, version="4"):
    python = interpretes_gtksourceview(version)
    if python is None:
        raise AssertionError("GtkSource %s is missing from Python (scripts/setup.sh --tests installs "
                             "python3-gi and gir1.2-gtksource-4)" % version)
    # No display: what a build machine has.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    sortie = lance([python, str(ICI / "gtksourceview_classes.py"), version,
                    str(SOURCES / "editeurs" / "gtksourceview"), str(chemin)], env=env)
    if sortie.returncode != 0 or "WARNING" in sortie.stderr or "CRITICAL" in sortie.stderr:
        raise AssertionError("GtkSourceView %s: status %d, %s" % (version, sortie.returncode, sortie.stderr))
    return json.loads(sortie.stdout)


# -------------------------------------------------- KSyntaxHighlighting

# The default styles of KSyntaxHighlighting, which the definition's formats
# map to; the test theme gives each a colour of its own.
STYLES_KATE = ["Normal", "Keyword", "Function", "Variable", "ControlFlow", "Operator", "BuiltIn",
               "Extension", "Preprocessor", "Attribute", "Char", "SpecialChar", "String",
               "VerbatimString", "SpecialString", "Import", "DataType", "DecVal", "BaseN", "Float",
               "Constant", "Comment", "Documentation", "Annotation", "CommentVar", "RegionMarker",
               "Information", "Warning", "Alert", "Others", "Error"]
CLASSE_DU_STYLE = {"Keyword": "m", "DecVal": "n", "Function": "e", "Comment": "c", "Error": "x", "Normal": "."}
THEME_D_ESSAI = "essai-quarn"


def couleur_d_essai(style):
    return "#%06x" % (STYLES_KATE.index(style) + 1)


class Kate:
    """kate-syntax-highlighter with the definition under test as the only
    one outside the library: a data folder of its own holds it
    (XDG_DATA_HOME), as ~/.local/share would, with a theme in which each
    default style has a colour of its own."""

    def __init__(self):
        if shutil.which("kate-syntax-highlighter") is None:
            raise AssertionError("kate-syntax-highlighter is missing "
                                 "(scripts/setup.sh --tests installs libkf5syntaxhighlighting-tools)")
        self._dossier = tempfile.TemporaryDirectory()
        racine = pathlib.Path(self._dossier.name)
        donnees = racine / "donnees" / "org.kde.syntax-highlighting"
        (donnees / "syntax").mkdir(parents=True)
        shutil.copy(SOURCES / "editeurs" / "ksyntaxhighlighting" / "quarn.xml", donnees / "syntax")
        (donnees / "themes").mkdir()
        theme = {"metadata": {"name": THEME_D_ESSAI, "revision": 1},
                 "text-styles": {style: {"text-color": couleur_d_essai(style)} for style in STYLES_KATE},
                 "editor-colors": {"BackgroundColor": "#ffffff"}}
        (donnees / "themes" / "essai-quarn.theme").write_text(json.dumps(theme))
        (racine / "maison").mkdir()
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(XDG_DATA_HOME=str(racine / "donnees"), HOME=str(racine / "maison"),
                        XDG_CONFIG_HOME=str(racine / "maison"), XDG_CACHE_HOME=str(racine / "maison"))

    def fin(self):
        self._dossier.cleanup()

    def lance(self, *arguments):
        """The tool's output. What it says on standard error fails the
        test: a fault in the definition shows there only (an unknown
        format, a regular expression that does not compile), but for Qt's
        word on the run time folder, which depends on the machine."""
        sortie = lance(["kate-syntax-highlighter", *arguments], env=self.env)
        plaintes = [l for l in sortie.stderr.split("\n") if l.strip() and not l.startswith("QStandardPaths:")]
        if sortie.returncode != 0 or plaintes:
            raise AssertionError("kate-syntax-highlighter %s: status %d, %s"
                                 % (" ".join(arguments), sortie.returncode, sortie.stderr))
        return sortie.stdout

    def apparences(self, chemin, theme):
        """The style of each character in the HTML the tool writes."""
        lecteur = _LecteurHtml()
        lecteur.feed(self.lance("-s", "quarn", "-f", "html", "-t", theme, str(chemin)))
        return lecteur.texte_et_styles()

    def classes(self, chemin):
        classe_de = {"color:%s;" % couleur_d_essai(style): classe for style, classe in CLASSE_DU_STYLE.items()}
        classe_de[""] = "."
        return ["".join(classe_de.get(style, "?") for style in ligne)
                for ligne in self.apparences(chemin, THEME_D_ESSAI)]

    def themes(self):
        return [t for t in self.lance("--list-themes").split("\n") if t and t != THEME_D_ESSAI]

    def definition_choisie(self, chemin):
        """The definition the tool picks by itself for a file."""
        entete = self.lance("-f", "html", str(chemin))
        trouve = re.search(r"Definition \(([^)]*)\)", entete)
        return trouve.group(1) if trouve else None


# ------------------------------------------------------------------ VS Code

def vscode(chemin):
    """The extension's grammar, tokenized by VS Code's engine: the classes,
    and the words marked invalid for their letter case."""
    extension = SOURCES / "editeurs" / "vscode"
    modules = extension / "node_modules"
    if not (modules / "vscode-textmate").is_dir():
        raise AssertionError("%s lacks vscode-textmate: run scripts/vscode.sh (npm ci)" % modules)
    resultat = lance(["node", str(ICI / "textmate.js"), str(modules),
                      str(extension / "syntaxes" / "quarn.tmLanguage.json"), str(chemin)])
    if resultat.returncode != 0:
        raise AssertionError("textmate.js: %s" % resultat.stderr)
    return json.loads(resultat.stdout)


class _LecteurHtml(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self._dans_pre = self._debut = False
        self._styles = [""]
        self._morceaux = []

    def handle_starttag(self, balise, attributs):
        if balise == "pre":
            self._dans_pre = True
            self._debut = True
        elif balise == "span" and self._dans_pre:
            self._styles.append(dict(attributs).get("style", ""))

    def handle_endtag(self, balise):
        if balise == "pre":
            self._dans_pre = False
        elif balise == "span" and self._dans_pre:
            self._styles.pop()

    def handle_data(self, donnees):
        if self._dans_pre:
            if self._debut and donnees.startswith("\n"):  # the line feed that opens <pre>
                donnees = donnees[1:]
            self._debut = False
            self._morceaux.extend((c, self._styles[-1]) for c in donnees)

    def texte_et_styles(self):
        """The lines of the text, each a list of one style per character."""
        lignes, courante = [], []
        for caractere, style in self._morceaux:
            if caractere == "\n":
                lignes.append(courante)
                courante = []
            else:
                courante.append(style)
        if courante:
            lignes.append(courante)
        return lignes


# --------------------------------------------------------------- inputs

def lignes_generees(mots_cles):
    """Every keyword in its two spellings and in the spellings that are not
    keywords, alone and glued to what may follow; then random lines of
    pieces that meet without spaces or with spaces and tabs between."""
    lignes = []
    for mot in mots_cles:
        m, c = mot.lower(), mot.capitalize()
        lignes.append("%s %s %s %s1 %s_ %s: %sX %s%s $%s -%s %s/**/%s" % (mot, m, c, mot, m, mot, mot, mot, m, m, mot, c, m))
    lignes += [
        "PUSHX pushX PUSHPUSH DUPADD1 DUPADD ORGX ORG1 or1 ORx ORGORG oRG",
        "ADDADD ADD_ add_1 BCBC BC1 bc: BCD: ADD1: adda $ADD -BC %BC",
        "$ % - $- -$1 --5 12-3 $1F: -12: _: 5: : ::",
        "boucle bou:cle b: Push: PUSH:: x:y",
        "/* a */ PUSH 1 /* b */",
        "/**/ /* */ */",
        "/*/ /*",
        "//* x */ */",
        "/* a */*/ z */",
        '/* " */ /* a @ b */ */ /* ^ | */',
        "x/*y*/z /*-*/ /* */-/* */",
        "\t/* a\t*/ /* b */\t",
        "*/ /* /* */ */ /*",
    ]
    hasard = random.Random(20240517)
    morceaux = ([m for mot in mots_cles for m in (mot, mot.lower(), mot.capitalize())]
                + ["ADD1", "bcd", "BCD", "1F", "_", "0", "42", "ff", "boucle", "x", "G", "z9"]
                + ["$", "%", "-", ":", "/*", "*/", "*", "/", '"', "@", "^", "|", "/* a */", "/**/", "/* PUSH 1 */"])
    separateurs = ["", "", " ", "  ", "\t"]
    for _ in range(400):
        lignes.append("".join(hasard.choice(morceaux) + hasard.choice(separateurs)
                              for _ in range(hasard.randint(1, 8))))
    return lignes


# ---------------------------------------------------------------- tests

def lignes_de(chemin):
    return pathlib.Path(chemin).read_text().split("\n")[:-1]


def differences(textes, attendues, obtenues):
    """The lines where the two highlightings differ, for a message."""
    if len(attendues) != len(obtenues):
        return ["%d lines expected, %d given" % (len(attendues), len(obtenues))]
    return ["%r\n      expected %s\n      engine   %s" % (t, a, o)
            for t, a, o in zip(textes, attendues, obtenues) if a != o]


class CasColoration(unittest.TestCase):
    """A folder of its own holding the generated lines as a source."""

    @classmethod
    def setUpClass(cls):
        cls.dossier = tempfile.TemporaryDirectory()
        cls.echantillon = ICI / "echantillon.qn"
        cls.attendues = lignes_de(ICI / "echantillon.classes")
        mots = lance([MOTS_CLES]).stdout.split()
        if len(mots) != 30:
            raise AssertionError("editeurs_mots_cles gives %r" % mots)
        cls.generees = pathlib.Path(cls.dossier.name, "generees.qn")
        cls.generees.write_text("".join(ligne + "\n" for ligne in lignes_generees(mots)))
        if MOTEUR == "ksyntaxhighlighting":
            cls.kate = Kate()

    @classmethod
    def tearDownClass(cls):
        if MOTEUR == "ksyntaxhighlighting":
            cls.kate.fin()
        cls.dossier.cleanup()

    def colore(self, chemin, version_gtksourceview="4"):
        if MOTEUR == "vim":
            return vim(chemin)["lignes"]
        if MOTEUR == "gtksourceview":
            return gtksourceview(chemin, version_gtksourceview)["lignes"]
        if MOTEUR == "vscode":
            return vscode(chemin)["lignes"]
        return self.kate.classes(chemin)

    def compare(self, chemin, attendues, *version):
        ecarts = differences(lignes_de(chemin), attendues, self.colore(chemin, *version))
        self.assertFalse(ecarts, "%s colours %d lines of %s otherwise:\n%s"
                         % (MOTEUR, len(ecarts), chemin.name, "\n".join(ecarts[:20])))

    def verifie_apparences(self, schema, par_classe):
        """par_classe: the looks found for each class on the fixture; one
        each, and no two alike."""
        with self.subTest(schema=schema):
            self.assertEqual(set(par_classe), set(CLASSES) | {"."})
            for classe, vues in par_classe.items():
                self.assertEqual(len(vues), 1, "class %s looks %d ways: %r" % (classe, len(vues), vues))
            vues = {classe: next(iter(v)) for classe, v in par_classe.items()}
            self.assertEqual(len(set(vues.values())), len(vues), "two classes look alike: %r" % vues)


class Coloration(CasColoration):

    def test_echantillon(self):
        self.assertEqual(classes_du_scanner(self.echantillon), self.attendues,
                         "echantillon.classes is not what quarn's scanner reads")
        self.compare(self.echantillon, self.attendues)

    def test_lignes_generees(self):
        self.compare(self.generees, classes_du_scanner(self.generees))

    def test_type_de_fichier(self):
        chemin = pathlib.Path(self.dossier.name, "prog.qn")
        chemin.write_text("PUSH 1\n")
        if MOTEUR == "vim":
            self.assertEqual(vim(chemin)["type"], "quarn")
        elif MOTEUR == "gtksourceview":
            resultat = gtksourceview(chemin)
            self.assertEqual((resultat["nom"], resultat["type"]), ("quarn", "quarn"))
        elif MOTEUR == "vscode":
            manifeste = json.loads((SOURCES / "editeurs" / "vscode" / "package.json").read_text())
            langages = manifeste["contributes"]["languages"]
            self.assertEqual([(l["id"], l["extensions"]) for l in langages], [("quarn", [".qn"])])
        else:
            self.assertEqual(self.kate.definition_choisie(chemin), "quarn")


class SeulGtkSourceView(CasColoration):

    def test_chaque_classe_se_voit_dans_chaque_schema(self):
        for schema, par_classe in gtksourceview(self.echantillon)["apparences"].items():
            self.verifie_apparences(schema, {c: set(v) for c, v in par_classe.items()})

    def test_classe_de_contexte_des_commentaires(self):
        """What GtkSourceView calls a comment (the context class that spell
        checkers and editors' commands use) is exactly the comments."""
        commentaires = gtksourceview(self.echantillon)["commentaires"]
        self.assertEqual(commentaires, [re.sub("[^c]", ".", ligne) for ligne in self.attendues])

    def test_gtksourceview_5(self):
        """The same file serves GtkSourceView 5, when its Python bindings
        are here (gir1.2-gtksource-5): its regular expressions are PCRE2's,
        where version 4 has GLib's."""
        if interpretes_gtksourceview("5") is None:
            self.skipTest("GtkSource 5 is not installed for Python")
        self.assertEqual(gtksourceview(self.echantillon, "5")["nom"], "quarn")
        self.compare(self.echantillon, self.attendues, "5")
        self.compare(self.generees, classes_du_scanner(self.generees), "5")


class SeulVSCode(CasColoration):

    def test_casse_melangee_invalide(self):
        """Every keyword in mixed case is marked invalid, whole, and its
        characters keep the classes the scanner gives them (the lines above
        compare those)."""
        mots = lance([MOTS_CLES]).stdout.split()
        melanges = [m[0] + m[1:].lower() for m in mots] + [m[0].lower() + m[1:] for m in mots]
        chemin = pathlib.Path(self.dossier.name, "casse.qn")
        chemin.write_text("".join("  %s 1\n%s:\n" % (m, m) for m in melanges))
        self.assertEqual(vscode(chemin)["casse"], melanges)


class SeulKate(CasColoration):

    def test_chaque_classe_se_voit_dans_chaque_theme(self):
        for theme in self.kate.themes():
            par_classe = {}
            for classes, styles in zip(self.attendues, self.kate.apparences(self.echantillon, theme)):
                for classe, style in zip(classes, styles):
                    par_classe.setdefault(classe, set()).add(style)
            self.verifie_apparences(theme, par_classe)


if __name__ == "__main__":
    MOTEUR, JETONS, MOTS_CLES, SOURCES = sys.argv[1], sys.argv[2], sys.argv[3], pathlib.Path(sys.argv[4])
    cas = [Coloration] + {"gtksourceview": [SeulGtkSourceView], "ksyntaxhighlighting": [SeulKate],
                          "vscode": [SeulVSCode]}.get(MOTEUR, [])
    chargeur = unittest.TestLoader()
    suite = unittest.TestSuite(chargeur.loadTestsFromTestCase(c) for c in cas)
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
