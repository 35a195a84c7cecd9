#!/usr/bin/env python3
"""Compares two builds of quarn and its companion programs byte for byte.

    compare.py [--en-plus=OPTION]... ANCIENNE NOUVELLE CHEMIN...

ANCIENNE and NOUVELLE are build folders holding quarn, quarn-verifie,
quarn-liste and quarn-desassemble. Every .qn file under the paths (or
given) is assembled by both quarns (standard output and error, status, log
and machine file), checked by both quarn-verifie (both colour modes) and
listed by both quarn-liste; every .bin file, and every file of a folder
named like a fuzzing corpus of the disassembler, is read back by both
quarn-desassemble. Prints each difference and ends with status 1 if any.
Each --en-plus option is given to NOUVELLE's quarn-verifie and quarn-liste
only (--en-plus=--limite-erreurs=0 lists every error, as earlier builds).
"""
import os
import shutil
import subprocess
import sys
import tempfile

PROGRAMMES = ("quarn", "quarn-verifie", "quarn-liste", "quarn-desassemble")


def lance(programme, arguments, dossier):
    resultat = subprocess.run([programme] + arguments, cwd=dossier, capture_output=True,
                              env={"PATH": "/usr/bin:/bin", "LC_ALL": "C"}, timeout=120)
    return resultat.returncode, resultat.stdout, resultat.stderr


def sorties_source(build, source, dossier, en_plus=()):
    """Everything the programs of one build make of one source."""
    os.makedirs(dossier, exist_ok=True)
    copie = os.path.join(dossier, "p.qn")
    shutil.copyfile(source, copie)
    sorties = {}
    sorties["quarn"] = lance(os.path.join(build, "quarn"), ["p"], dossier)
    for extension in ("log", "bin"):
        chemin = os.path.join(dossier, "p." + extension)
        sorties["quarn ." + extension] = open(chemin, "rb").read() if os.path.exists(chemin) else None
    for couleur in ("jamais", "toujours"):
        sorties["verifie " + couleur] = lance(os.path.join(build, "quarn-verifie"),
                                              [*en_plus, "--couleur=" + couleur, "p.qn"], dossier)
    sorties["liste"] = lance(os.path.join(build, "quarn-liste"), [*en_plus, "--couleur=jamais", "p.qn"], dossier)
    sorties["liste toujours"] = lance(os.path.join(build, "quarn-liste"), [*en_plus, "--couleur=toujours", "p.qn"],
                                      dossier)
    return sorties


def sorties_machine(build, fichier, dossier, en_plus=()):
    os.makedirs(dossier, exist_ok=True)
    copie = os.path.join(dossier, "m.bin")
    shutil.copyfile(fichier, copie)
    return {"desassemble": lance(os.path.join(build, "quarn-desassemble"), ["m.bin"], dossier)}


def fichiers(chemins):
    for chemin in chemins:
        if os.path.isfile(chemin):
            yield chemin
            continue
        for racine, _, noms in os.walk(chemin):
            for nom in sorted(noms):
                yield os.path.join(racine, nom)


def main():
    en_plus = [a[len("--en-plus="):] for a in sys.argv[1:] if a.startswith("--en-plus=")]
    arguments = [a for a in sys.argv[1:] if not a.startswith("--en-plus=")]
    ancienne, nouvelle = arguments[0], arguments[1]
    differences = 0
    vus = {"source": 0, "machine": 0}
    with tempfile.TemporaryDirectory() as temporaire:
        for fichier in fichiers(arguments[2:]):
            corpus = os.path.basename(os.path.dirname(fichier))
            if fichier.endswith(".qn") or corpus in ("lectures", "accord", "liste"):
                sorte, fonction = "source", sorties_source
            elif fichier.endswith(".bin") or corpus == "desassemble":
                sorte, fonction = "machine", sorties_machine
            else:
                continue
            vus[sorte] += 1
            a = fonction(ancienne, fichier, os.path.join(temporaire, "a"))
            b = fonction(nouvelle, fichier, os.path.join(temporaire, "b"), en_plus)
            for cle in a:
                if a[cle] != b[cle]:
                    differences += 1
                    print(f"{fichier}: {cle} differs")
                    print(f"  before: {a[cle]!r:.400}")
                    print(f"  after:  {b[cle]!r:.400}")
            shutil.rmtree(os.path.join(temporaire, "a"))
            shutil.rmtree(os.path.join(temporaire, "b"))
    print(f"{vus['source']} sources and {vus['machine']} machine files compared, {differences} differences")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
