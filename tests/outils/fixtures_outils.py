#!/usr/bin/env python3
"""Runs a companion program on every source of a folder of fixtures and
compares what it writes, byte for byte, with the expectations beside each
source.

For a source NAME.qn:
  NAME.attendu   the exit status on the first line, then exactly what goes
                 to standard output;
  NAME.erreurs   exactly what goes to standard error (empty when absent).
The program runs as `PROGRAM NAME.qn` in a fresh folder holding only the
source, with no display, no input and no colour; it must leave no other
file behind (no log, no machine file).

usage: fixtures_outils.py PROGRAM FOLDER
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile


def verifie(programme, source):
    attendu = source.with_suffix(".attendu").read_bytes()
    statut, _, sortie = attendu.partition(b"\n")
    erreurs = source.with_suffix(".erreurs")
    erreurs = erreurs.read_bytes() if erreurs.exists() else b""
    with tempfile.TemporaryDirectory() as dossier:
        dossier = pathlib.Path(dossier)
        shutil.copyfile(source, dossier / source.name)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "NO_COLOR")}
        fini = subprocess.run([programme, source.name], cwd=dossier, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        ecarts = []
        if fini.returncode != int(statut):
            ecarts.append("status %d, expected %s" % (fini.returncode, statut.decode()))
        if fini.stdout != sortie:
            ecarts.append("standard output differs:\n" + fini.stdout.decode("latin-1"))
        if fini.stderr != erreurs:
            ecarts.append("standard error differs:\n" + fini.stderr.decode("latin-1"))
        restes = sorted(p.name for p in dossier.iterdir() if p.name != source.name)
        if restes:
            ecarts.append("files left behind: %s" % restes)
        return ecarts


def main():
    programme = os.path.abspath(sys.argv[1])
    cas = sorted(pathlib.Path(sys.argv[2]).glob("*.qn"))
    echecs = 0
    for source in cas:
        ecarts = verifie(programme, source)
        print("%-40s %s" % (source.name, "ok" if not ecarts else "FAILED"))
        for ecart in ecarts:
            print("    " + ecart)
        echecs += bool(ecarts)
    print("%d cases, %d failed" % (len(cas), echecs))
    sys.exit(1 if echecs or not cas else 0)


if __name__ == "__main__":
    main()
