"""The keywords of every highlighting file are those of the instruction
table, no more, no less, in capitals and in lower case.

    test_mots_cles.py EDITEURS_MOTS_CLES SOURCES

EDITEURS_MOTS_CLES writes the table's mnemonics, ORG and END. A mnemonic
added to the table is caught by the engines' tests (the generated lines
hold every keyword); one taken out of it, or a word no table ever had, only
here.
"""
import pathlib
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

MOTS_CLES = SOURCES = None

# What a keyword alternative of KSyntaxHighlighting's rules may be followed
# by: nothing, or the lookahead that stops a keyword before more digits.
SUITE_HEXADECIMALE = "(?![0-9A-Fa-f_])"


def mots_de_la_table():
    sortie = subprocess.run([MOTS_CLES], capture_output=True, text=True, check=True, timeout=60).stdout
    return sortie.split()


def mots_vim(texte):
    """The list s:mots_cles of the syntax file; it adds the lower case."""
    liste = re.search(r"^let s:mots_cles = \[(.*?)\]", texte, re.S | re.M)
    if liste is None:
        raise AssertionError("no s:mots_cles list in the Vim syntax file")
    mots = re.findall(r"'([^']*)'", liste.group(1))
    return mots + [m.lower() for m in mots]


def mots_gtksourceview(texte):
    """The <keyword> elements of the contexts with the keyword style."""
    racine = ET.fromstring(texte)
    return [k.text for contexte in racine.iter("context") if contexte.get("style-ref") == "keyword"
            for k in contexte.findall("keyword")]


def mots_ksyntaxhighlighting(texte):
    """The alternatives of the rules with the Keyword format."""
    racine = ET.fromstring(texte)
    mots = []
    for regle in racine.iter("RegExpr"):
        if regle.get("attribute") != "Keyword":
            continue
        motif = regle.get("String")
        if motif.endswith(SUITE_HEXADECIMALE):
            motif = motif[:-len(SUITE_HEXADECIMALE)]
        if motif.startswith("(?:") and motif.endswith(")"):
            motif = motif[3:-1]
        mots += motif.split("|")
    return mots


class MotsCles(unittest.TestCase):

    def test_les_fichiers_suivent_la_table(self):
        table = mots_de_la_table()
        self.assertEqual(len(table), 30, table)
        attendus = sorted(table + [m.lower() for m in table])
        fichiers = [
            ("vim/syntax/quarn.vim", mots_vim),
            ("gtksourceview/quarn.lang", mots_gtksourceview),
            ("ksyntaxhighlighting/quarn.xml", mots_ksyntaxhighlighting),
        ]
        for nom, lecture in fichiers:
            with self.subTest(fichier=nom):
                mots = lecture((SOURCES / "editeurs" / nom).read_text())
                for mot in mots:
                    self.assertRegex(mot, r"^[A-Za-z]+$", "not a plain word")
                self.assertEqual(sorted(mots), attendus, "missing %s, extra %s, twice %s" % (
                    sorted(set(attendus) - set(mots)), sorted(set(mots) - set(attendus)),
                    sorted({m for m in mots if mots.count(m) > 1})))


if __name__ == "__main__":
    MOTS_CLES, SOURCES = sys.argv[1], pathlib.Path(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
