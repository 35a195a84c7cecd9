"""The sources on which the web module must answer as the programs do, and
the programs' answers.

    corpus(fixtures, graine, nombre) -> [(nom, octets)]
    attendus(programmes, sources, binaires) -> the JSON the comparisons read

The sources are the project's fixtures, generated sources and mutated
fixtures, with CR LF, bytes that are not ASCII (nor UTF-8) and overlong
tokens among them; the machine files are those quarn writes for them,
mutated files and a file past the largest size.
"""
import base64
import concurrent.futures
import os
import random
import subprocess
import tempfile

MOTS = ["PUSH", "PUSHI", "POP", "DUP", "SWAP", "DROP", "OVER", "ROLL", "ADD", "SUB", "NEG", "MULT", "CMP", "AND",
        "OR", "XOR", "NOT", "ASR", "LSR", "LSL", "BEQZ", "BNEZ", "BLTZ", "BGEZ", "BC", "BNC", "BT", "NOP"]
OPERANDES = ["0", "1", "255", "256", "65535", "65536", "-1", "-129", "$FF", "$1_0", "%1010", "%102", "$", "_",
             "4294967296", "$FFFFFFFFF", "x:", "boucle:", "fin:", "inconnue:", "9z", ""]


def enonce(r):
    choix = r.random()
    if choix < 0.45:
        mot = r.choice(MOTS)
        mot = r.choice([mot, mot.lower(), mot.lower(), mot.capitalize()]) if r.random() < 0.2 else mot
        return (mot + " " + r.choice(OPERANDES)).rstrip() if r.random() < 0.7 else mot
    if choix < 0.6:
        return r.choice(["x:", "boucle:", "fin:", "a_1:", "x:", "Z9:"])
    if choix < 0.68:
        return "ORG " + r.choice(["$100", "0", "$FFFF", "70000", "x:", ""])
    if choix < 0.78:
        return r.choice(["/* commentaire */", "/* a */ PUSHI 1 /* b */", "/* é */", "/* - */", "/**/", "/*/"])
    if choix < 0.86:
        return ""
    if choix < 0.9:
        return r.choice(["END", "end", "End"])
    if choix < 0.93:
        return r.choice(["\xff", "@", "PUSHI\x00 1", "\u00e9t\u00e9:", "PUSHI 1;"])
    if choix < 0.95:
        return r.choice(["PUSH " + "9" * r.randint(16370, 16400), "x" * r.randint(16370, 16400) + ":",
                         "/* " + "a" * 17000 + " */", " " * 16390 + "DUP"])
    return "  " + r.choice(MOTS) + "   "


def genere(r):
    lignes = []
    for _ in range(r.randint(0, 30)):
        ligne = enonce(r)
        while r.random() < 0.25:
            ligne += "\t" + enonce(r)
        lignes.append(ligne)
    if r.random() < 0.8:
        lignes.append(r.choice(["\tEND", "END", "end", "\tEND\t/* fin */", "END\nPUSHI 1"]))
    fin = r.choice(["\n", "\n", "\r\n", "", "\n\n"])
    texte = fin.join(lignes) + (fin if r.random() < 0.8 else "")
    return texte.encode("utf-8", "surrogateescape") if "\xff" not in texte else texte.encode("latin-1", "replace")


def mute(r, octets):
    b = bytearray(octets)
    for _ in range(r.randint(1, 5)):
        i = r.randint(0, len(b))
        geste = r.random()
        if geste < 0.3 and b:
            del b[i:i + r.randint(1, 8)]
        elif geste < 0.6:
            b[i:i] = r.choice([b"\t", b"\n", b"\r\n", b":", b" ", b"$", b"%", b"-", b"\xc3\xa9", b"\x80", b"END",
                               b"x:", b"PUSHI 300", b"ORG 10"])
        elif geste < 0.8 and b:
            j = r.randint(0, len(b) - 1)
            b[j] = r.randint(0, 255)
        else:
            debut = r.randint(0, len(b))
            b[i:i] = b[debut:debut + r.randint(1, 40)]
    return bytes(b)


def corpus(fixtures, graine, nombre):
    r = random.Random(graine)
    noms = ["p.qn", "p", "mon_prog.qn", "essai.qn.qn"]
    sources = [(os.path.basename(f), open(f, "rb").read()) for f in fixtures]
    textes = [s for _, s in sources]
    while len(sources) < nombre:
        if r.random() < 0.5 or not textes:
            sources.append((r.choice(noms), genere(r)))
        else:
            sources.append((r.choice(noms), mute(r, r.choice(textes))))
    return sources


def lance(commande, dossier, entree=None):
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    p = subprocess.run(commande, cwd=dossier, capture_output=True, env=env, stdin=subprocess.DEVNULL)
    return p.stdout, p.stderr, p.returncode


def b64(octets):
    return None if octets is None else base64.b64encode(octets).decode()


def attendu_source(programmes, nom, texte):
    with tempfile.TemporaryDirectory() as d:
        base = nom.split(".qn")[0]
        with open(os.path.join(d, base + ".qn"), "wb") as f:
            f.write(texte)
        sortie, _, statut = lance([programmes["verifie"], "--couleur=jamais", nom], d)
        verifie = {"sortie": b64(sortie), "statut": statut}
        sortie, erreurs, statut = lance([programmes["liste"], nom], d)
        liste = {"sortie": b64(sortie), "erreurs": b64(erreurs), "statut": statut}
        sortie, erreurs, statut = lance([programmes["quarn"], nom], d)
        chemin_bin = os.path.join(d, base + ".bin")
        binaire = open(chemin_bin, "rb").read() if os.path.exists(chemin_bin) else None
        journal = open(os.path.join(d, base + ".log"), "rb").read()
        assemble = {"bin": b64(binaire), "log": b64(journal), "sortie": b64(sortie), "erreurs": b64(erreurs),
                    "statut": statut}
    return {"nom": nom, "texte": b64(texte), "verifie": verifie, "liste": liste, "assemble": assemble}, binaire


def attendu_binaire(programmes, octets):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "f.bin"), "wb") as f:
            f.write(octets)
        sortie, erreurs, statut = lance([programmes["desassemble"], "f.bin"], d)
    return {"octets": b64(octets), "sortie": b64(sortie), "erreurs": b64(erreurs), "statut": statut}


def attendus(programmes, sources, graine):
    """The programs' answers for every source, then for the machine files."""
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        resultats = list(pool.map(lambda s: attendu_source(programmes, *s), sources))
        r = random.Random(graine)
        binaires = [b for _, b in resultats if b is not None]
        autres = [mute(r, r.choice(binaires)) for _ in range(len(binaires) // 2)] if binaires else []
        autres += [b"", b"\x00", b"\x00\x04\x00\x00", bytes(65536), bytes(65535)]
        desassemblages = list(pool.map(lambda b: attendu_binaire(programmes, b), binaires + autres))
    return {"sources": [a for a, _ in resultats], "binaires": desassemblages}
