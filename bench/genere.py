#!/usr/bin/env python3
"""Writes the benchmark's programs: one program, three spellings.

For each program NAME it writes into FOLDER
  NAME.qn    the quarn source;
  NAME.asm   the same program for nasm -f bin: db lines whose operands are
             computed by label arithmetic;
  NAME.s     the same program for GNU as: .byte lines, turned into a flat
             file by objcopy -O binary.
All three give the same file byte for byte: nasm and as write quarn's
4-byte header themselves (the length as label arithmetic between the first
and the last byte, then the base address), so whole files are compared.

The programs use every mnemonic in both spellings, every number form
(decimal, negative, $hex, %binary; values past 8 or 16 bits too), labels
referenced before and after their definition, by absolute instructions and
by branches, two labels at one address, a label past the last instruction,
comments alone and after an instruction, empty lines, an ORG before the
first instruction (the base address) and ORGs between instructions, which
move the labels that follow while the code stays packed. nasm and as mirror
such an ORG by a label at its place: a quarn address is then
"label - start of its stretch + ORG value".

Programs: n1000, n10000, n25000 (instruction lines; the last one fills
65400 of the 65531 code bytes), large (200000 lines, mostly comments and
empty lines) and commentaires, shaped like many real sources: 200000 lines,
half of them comments of 20 to 60 characters of text, half empty, around
4000 instructions. Same seed, same files.

usage: genere.py FOLDER
"""
import pathlib
import random
import sys

# mnemonic, code, size, operand (none, octet, mot), relative
JEU = [
    ("PUSH", 0, 3, "mot", False), ("PUSHI", 1, 2, "octet", False),
    ("POP", 2, 3, "mot", False), ("DUP", 3, 1, None, False),
    ("SWAP", 4, 1, None, False), ("DROP", 5, 1, None, False),
    ("OVER", 6, 1, None, False), ("ROLL", 7, 1, None, False),
    ("ADD", 8, 1, None, False), ("SUB", 9, 1, None, False),
    ("NEG", 10, 1, None, False), ("MULT", 11, 1, None, False),
    ("CMP", 12, 1, None, False), ("AND", 13, 1, None, False),
    ("OR", 14, 1, None, False), ("XOR", 15, 1, None, False),
    ("NOT", 16, 1, None, False), ("ASR", 17, 1, None, False),
    ("LSR", 18, 1, None, False), ("LSL", 19, 1, None, False),
    ("BEQZ", 20, 3, "mot", True), ("BNEZ", 21, 3, "mot", True),
    ("BLTZ", 22, 3, "mot", True), ("BGEZ", 23, 3, "mot", True),
    ("BC", 24, 3, "mot", True), ("BNC", 25, 3, "mot", True),
    ("BT", 26, 3, "mot", True), ("NOP", 27, 1, None, True),
]
PAR_TAILLE = {t: [i for i in JEU if i[2] == t] for t in (1, 2, 3)}

# Characters a quarn comment may hold (and that nasm's ";" and as's "#"
# comments take as well).
LETTRES_COMMENTAIRE = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,.;:!?=+*/()[]{}<>_$%&'#~"


class Nombre:
    """A number operand: its value and its text in each syntax."""

    def __init__(self, alea, largeur):
        forme = alea.choice(("decimal", "negatif", "hex", "HEX", "binaire"))
        v = alea.randrange(1 << largeur)
        if alea.random() < 0.1:
            v = alea.randrange(1 << 20)  # wider than the field: only the low bits stay
        if forme == "decimal":
            self.quarn = self.autre = str(v)
        elif forme == "negatif":
            v = -v
            self.quarn = self.autre = str(v)
        elif forme in ("hex", "HEX"):
            chiffres = "%x" % v if forme == "hex" else "%X" % v
            self.quarn, self.autre = "$" + chiffres, "0x" + chiffres
        else:
            chiffres = format(v, "b")
            self.quarn, self.autre = "%" + chiffres, "0b" + chiffres
        self.valeur = v


def commentaire(alea, longueur):
    texte = "".join(alea.choice(LETTRES_COMMENTAIRE) for _ in range(longueur)).strip()
    return texte.replace("*/", "* /") or "x"


def tailles_instructions(alea, n, octets):
    """n sizes (1, 2 or 3) adding up to octets, in random order."""
    n2 = round(0.15 * n)
    n3 = (octets - n - n2) // 2
    n1 = n - n2 - n3
    reste = octets - (3 * n3 + 2 * n2 + n1)  # 0 or 1: one more 2-byte instead of a 1-byte
    n2, n1 = n2 + reste, n1 - reste
    tailles = [3] * n3 + [2] * n2 + [1] * n1
    alea.shuffle(tailles)
    return tailles


def programme(alea, n_instructions, octets, lignes_remplissage, part_commentaires=0.6, longueurs=(10, 70)):
    """The program as a list of items:
    ("org", Nombre) ("etiquette", name) ("instruction", entry, operand, spelling, comment)
    ("vide",) ("commentaire", text). An operand is None, a Nombre or a label name.
    lignes_remplissage: mean number of comment and empty lines per instruction;
    part_commentaires: the share of comments among them; longueurs: the
    range of a comment's text length."""
    tailles = tailles_instructions(alea, n_instructions, octets)
    # Label definitions first, so that references may go either way.
    etiquettes = []
    avant = []  # labels defined before instruction i
    for i in range(n_instructions + 1):
        noms = []
        if i == n_instructions or alea.random() < 1 / 8:
            noms.append("et_%d" % len(etiquettes))
            etiquettes.append(noms[-1])
            if alea.random() < 0.05:  # a second label at the same address
                noms.append("et_%d" % len(etiquettes))
                etiquettes.append(noms[-1])
        avant.append(noms)

    def reference(i):
        # Near the instruction half of the time, anywhere otherwise.
        if alea.random() < 0.5:
            centre = len(etiquettes) * i // n_instructions
            return etiquettes[max(0, min(len(etiquettes) - 1, centre + alea.randint(-20, 20)))]
        return alea.choice(etiquettes)

    def remplissage():
        items = []
        while alea.random() < lignes_remplissage / (1 + lignes_remplissage):
            if alea.random() < part_commentaires:
                items.append(("commentaire", commentaire(alea, alea.randint(*longueurs))))
            else:
                items.append(("vide",))
        return items

    org_milieu = {n_instructions // 3, 2 * n_instructions // 3}
    items = [("commentaire", "programme de mesure, %d instructions" % n_instructions), ("vide",),
             ("org", Nombre(alea, 12)), ("org", Nombre(alea, 16))]
    for i in range(n_instructions):
        items += remplissage()
        if i in org_milieu:
            items.append(("org", Nombre(alea, 16)))
        items += [("etiquette", nom) for nom in avant[i]]
        entree = alea.choice(PAR_TAILLE[tailles[i]])
        nom, _, taille, codage, relative = entree
        tirage = alea.random()
        if codage == "mot":
            operande = reference(i) if tirage < (0.7 if relative else 0.5) else Nombre(alea, 16)
        elif codage == "octet":
            operande = reference(i) if tirage < 0.3 else Nombre(alea, 8)
        else:  # an operand that is not encoded: numbers are ignored, labels must exist
            operande = None if tirage < 0.85 else (Nombre(alea, 8) if tirage < 0.95 else reference(i))
        ecriture = nom.lower() if alea.random() < 0.3 else nom
        note = commentaire(alea, alea.randint(5, 30)) if alea.random() < 1 / 6 else None
        items.append(("instruction", entree, operande, ecriture, note))
    items += [("etiquette", nom) for nom in avant[n_instructions]]
    items += remplissage()
    return items


# ------------------------------------------------------------ the spellings

def ecrit_quarn(items):
    lignes = []
    for item in items:
        genre = item[0]
        if genre == "org":
            lignes.append("ORG " + item[1].quarn)
        elif genre == "etiquette":
            lignes.append(item[1] + ":")
        elif genre == "vide":
            lignes.append("")
        elif genre == "commentaire":
            lignes.append("/* " + item[1] + " */")
        else:
            _, _, operande, ecriture, note = item
            ligne = ecriture
            if isinstance(operande, Nombre):
                ligne += " " + operande.quarn
            elif operande is not None:
                ligne += " " + operande + ":"
            if note is not None:
                ligne += " /* " + note + " */"
            lignes.append(ligne)
    lignes.append("END")
    return "\n".join(lignes) + "\n"


def ecrit_autre(items, syntaxe):
    """The nasm or as spelling. `ici` is where the current instruction
    starts: nasm's $ is the start of the line, as's . the byte being
    written, so as counts back from the operand byte."""
    nasm = syntaxe == "nasm"
    octets = "db " if nasm else ".byte "
    note_de = (lambda t: " ; " + t) if nasm else (lambda t: " # " + t)
    # First walk: the stretch of each label. The stretch seg_K starts at the
    # K-th ORG; seg_0 is the start of the code.
    troncons = {}  # label -> (stretch label, ORG value) at its definition
    troncon, origine, compte_org = "seg_0", 0, 0
    for item in items:
        if item[0] == "org":
            compte_org += 1
            troncon, origine = "seg_%d" % compte_org, item[1].valeur
        elif item[0] == "etiquette":
            troncons[item[1]] = (troncon, origine)
    # Second walk: the lines.
    base = None
    troncon, origine = "seg_0", 0
    lignes = [] if nasm else [".text"]
    lignes += ["debut:", None, "seg_0:"]  # the header replaces None at the end
    compte_org = 0
    for item in items:
        genre = item[0]
        if genre == "org":
            compte_org += 1
            troncon, origine = "seg_%d" % compte_org, item[1].valeur
            lignes.append(troncon + ":")
        elif genre == "etiquette":
            lignes.append(item[1] + ":")
        elif genre == "vide":
            lignes.append("")
        elif genre == "commentaire":
            lignes.append(note_de(item[1]).strip())
        else:
            _, (nom, code, taille, codage, relative), operande, _, note = item
            if base is None:
                base = origine & 0xFFFF
            champs = [str(code)]
            if codage is not None:
                if isinstance(operande, Nombre):
                    valeur = ["(%s)" % operande.autre] * 2
                elif operande is not None:
                    t, o = troncons[operande]
                    adresse = "(%s - %s + %d)" % (operande, t, o)
                    if relative:
                        ici = ["$", "$"] if nasm else [". - 1", ". - 2"]
                        valeur = ["(%s - (%s - %s + %d))" % (adresse, h, troncon, origine) for h in ici]
                    else:
                        valeur = [adresse] * 2
                else:
                    valeur = ["0", "0"]
                if codage == "octet":
                    champs.append("(%s & 0xFF)" % valeur[0])
                else:
                    champs += ["((%s >> 8) & 0xFF)" % valeur[0], "(%s & 0xFF)" % valeur[1]]
            lignes.append(octets + ", ".join(champs) + (note_de(note) if note else ""))
    lignes.append("fin:")
    lignes[lignes.index(None)] = (octets + "(((fin - debut) >> 8) & 0xFF), ((fin - debut) & 0xFF), %d, %d"
                                  % (base >> 8, base & 0xFF))
    return "\n".join(lignes) + "\n"


PROGRAMMES = [
    # name, instruction lines, code bytes, comment and empty lines per
    # instruction, share of comments among them, length of a comment's text
    ("n1000", 1000, 2616, 0.3, 0.6, (10, 70)),
    ("n10000", 10000, 26160, 0.3, 0.6, (10, 70)),
    ("n25000", 25000, 65400, 0.3, 0.6, (10, 70)),
    ("large", 19000, 49700, 9.5, 0.6, (10, 70)),
    ("commentaires", 4000, 10400, 49, 0.5, (20, 60)),
]


def main():
    dossier = pathlib.Path(sys.argv[1])
    dossier.mkdir(parents=True, exist_ok=True)
    for nom, n, octets, remplissage, part, longueurs in PROGRAMMES:
        alea = random.Random(nom)
        items = programme(alea, n, octets, remplissage, part, longueurs)
        (dossier / (nom + ".qn")).write_text(ecrit_quarn(items), encoding="ascii")
        (dossier / (nom + ".asm")).write_text(ecrit_autre(items, "nasm"), encoding="ascii")
        (dossier / (nom + ".s")).write_text(ecrit_autre(items, "as"), encoding="ascii")


if __name__ == "__main__":
    main()
