"""GtkSourceView's highlighting of a source, run by test_coloration.py.

    gtksourceview_classes.py VERSION LANGUAGE_SPECS SOURCE

VERSION is 4 or 5, LANGUAGE_SPECS the folder holding quarn.lang. Writes
one JSON object on standard output:

- "nom", "type": the language that GtkSourceView guesses for a file named
  x.qn, and for the content type text/x-quarn (null when none);
- "lignes": one string per line of SOURCE, one letter per character, by
  the style of quarn.lang applied there (m keyword, n number, e label,
  c comment, x error, "." none). The buffer is shown with a scheme of its
  own in which each of these styles has a colour no other has;
- "commentaires": the same lines with "c" where GtkSourceView gives the
  context class "comment" (what spell checkers and editors' commands
  look for) and "." elsewhere;
- "apparences": for every style scheme installed with GtkSourceView, the
  looks (colours, weight, slant, underline) of each class on SOURCE, as
  they would be shown in an editor with that scheme.

It needs no display: a buffer is highlighted without a view.
"""
import json
import shutil
import sys
import tempfile

import gi

VERSION, SPECS, SOURCE = sys.argv[1:4]
gi.require_version("GtkSource", VERSION)
from gi.repository import GtkSource  # noqa: E402

if VERSION == "5":
    GtkSource.init()

STYLES = {"keyword": "m", "number": "n", "label": "e", "comment": "c", "error": "x"}
COULEURS = {"m": "#110000", "n": "#002200", "e": "#000033", "c": "#440044", "x": "#005555"}
PROPRIETES = ["foreground-rgba", "background-rgba", "weight", "style", "underline", "strikethrough"]


def schema_d_essai(dossier):
    lignes = ['<style-scheme id="essai-quarn" name="essai-quarn" version="1.0">']
    for style, classe in STYLES.items():
        lignes.append('  <style name="quarn:%s" foreground="%s"/>' % (style, COULEURS[classe]))
    lignes.append("</style-scheme>")
    with open(dossier + "/essai-quarn.xml", "w") as f:
        f.write("\n".join(lignes) + "\n")


def trait(valeur):
    if hasattr(valeur, "red"):  # a colour
        return "#%02x%02x%02x" % tuple(round(255 * c) for c in (valeur.red, valeur.green, valeur.blue))
    return str(int(valeur))


def apparence(iterateur):
    """What the style tags at a place change in the text's look."""
    traits = []
    for etiquette in iterateur.get_tags():
        nom = etiquette.props.name or ""
        if nom.startswith("gtksourceview:"):  # context classes, not looks
            continue
        for propriete in PROPRIETES:
            if etiquette.get_property(propriete.split("-")[0] + "-set"):
                traits.append("%s=%s" % (propriete, trait(etiquette.get_property(propriete))))
    return " ".join(sorted(traits))


def par_caractere(tampon, fonction):
    """fonction(iterateur) for each character, as one list a line."""
    lignes, courante = [], []
    iterateur = tampon.get_start_iter()
    while not iterateur.is_end():
        if iterateur.get_char() == "\n":
            lignes.append(courante)
            courante = []
        else:
            courante.append(fonction(iterateur))
        iterateur.forward_char()
    if courante:
        lignes.append(courante)
    return lignes


def main():
    langues = GtkSource.LanguageManager()
    langues.set_search_path([SPECS] + langues.get_search_path())
    langage = langues.get_language("quarn")
    if langage is None:
        sys.exit("quarn.lang not loaded from " + SPECS)
    devine_nom = langues.guess_language("x.qn", None)
    devine_type = langues.guess_language(None, "text/x-quarn")

    with open(SOURCE, encoding="ascii") as f:
        texte = f.read()
    tampon = GtkSource.Buffer.new_with_language(langage)
    tampon.set_text(texte)

    schemas = GtkSource.StyleSchemeManager()
    dossier = tempfile.mkdtemp(prefix="quarn-schema-")
    schema_d_essai(dossier)
    schemas.prepend_search_path(dossier)

    def montre(schema):
        tampon.set_style_scheme(schemas.get_scheme(schema))
        tampon.ensure_highlight(tampon.get_start_iter(), tampon.get_end_iter())

    montre("essai-quarn")
    classe_de = {"foreground-rgba=" + couleur: classe for classe, couleur in COULEURS.items()}

    def classe(iterateur):
        vue = apparence(iterateur)
        return classe_de.get(vue, "?") if vue else "."

    lignes = ["".join(ligne) for ligne in par_caractere(tampon, classe)]
    commentaires = ["".join(ligne) for ligne in par_caractere(
        tampon, lambda i: "c" if tampon.iter_has_context_class(i, "comment") else ".")]

    apparences = {}
    for schema in schemas.get_scheme_ids():
        if schema == "essai-quarn":
            continue
        montre(schema)
        vues = {}
        for ligne, vue in zip(lignes, par_caractere(tampon, apparence)):
            for c, v in zip(ligne, vue):
                vues.setdefault(c, set()).add(v)
        apparences[schema] = {c: sorted(v) for c, v in vues.items()}
    shutil.rmtree(dossier)

    json.dump({"nom": devine_nom.get_id() if devine_nom else None,
               "type": devine_type.get_id() if devine_type else None,
               "lignes": lignes, "commentaires": commentaires, "apparences": apparences},
              sys.stdout)


main()
