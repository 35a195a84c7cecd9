#!/usr/bin/env python3
"""Runs quarn on every source of a folder of fixtures and compares what it
leaves behind, byte for byte, with the expectations beside each source.

For a source NAME.qn:
  NAME.bin       the machine file it must produce; without it, no machine
                 file may be created at all;
  NAME.log       the log it must leave (the trace, complete up to an error);
  NAME.attendu   the exit status on the first line, then exactly what goes
                 to standard error. Optional for a source that assembles:
                 status 0 and the two report lines read from NAME.bin.
Standard output must be "generation de NAME.bin" after a success, and empty
otherwise. Every run is in a fresh folder, with no display and no input.

usage: fixtures.py QUARN FOLDER [EXPECTATIONS_FOLDER]
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile


def attendu_par_defaut(binaire):
    base = int.from_bytes(binaire[2:4], "big")
    return 0, "adresse de base: %d,%d\nlongueur fichier: %d\n" % (base >> 8, base & 0xFF, len(binaire))


def verifie(quarn, source, attentes):
    nom = source.stem
    fichier_attendu = lambda ext: attentes / (nom + ext)
    binaire = fichier_attendu(".bin").read_bytes() if fichier_attendu(".bin").exists() else None
    if fichier_attendu(".attendu").exists():
        statut, _, erreur = fichier_attendu(".attendu").read_bytes().decode("latin-1").partition("\n")
        statut = int(statut)
    elif binaire is not None:
        statut, erreur = attendu_par_defaut(binaire)
    else:
        return ["no NAME.bin nor NAME.attendu"]

    with tempfile.TemporaryDirectory() as dossier:
        dossier = pathlib.Path(dossier)
        shutil.copyfile(source, dossier / source.name)
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        fini = subprocess.run([quarn, source.name], cwd=dossier, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)
        ecarts = []
        if fini.returncode != statut:
            ecarts.append("status %d, expected %d" % (fini.returncode, statut))
        sortie = ("generation de %s.bin\n" % nom).encode() if statut == 0 and binaire is not None else b""
        if fini.stdout != sortie:
            ecarts.append("standard output %r, expected %r" % (fini.stdout[:300], sortie))
        if fini.stderr != erreur.encode("latin-1"):
            ecarts.append("standard error %r, expected %r" % (fini.stderr[:600], erreur[:600]))
        produit = dossier / (nom + ".bin")
        if binaire is None and produit.exists():
            ecarts.append("a machine file was written")
        if binaire is not None and (not produit.exists() or produit.read_bytes() != binaire):
            ecarts.append("machine file differs")
        if fichier_attendu(".log").exists():
            journal = dossier / (nom + ".log")
            if not journal.exists() or journal.read_bytes() != fichier_attendu(".log").read_bytes():
                ecarts.append("log differs")
        return ecarts


def main():
    quarn = os.path.abspath(sys.argv[1])
    sources = pathlib.Path(sys.argv[2])
    attentes = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else sources
    echecs = 0
    cas = sorted(sources.glob("*.qn"))
    for source in cas:
        ecarts = verifie(quarn, source, attentes)
        print("%-40s %s" % (source.name, "ok" if not ecarts else "FAILED"))
        for ecart in ecarts:
            print("    " + ecart)
        echecs += bool(ecarts)
    print("%d cases, %d failed" % (len(cas), echecs))
    sys.exit(1 if echecs or not cas else 0)


if __name__ == "__main__":
    main()
