#!/usr/bin/env python3
"""The language server's speed, measured from a client in this process.

    bench/lsp.py QUARN_LSP QUARN_VERIFIE PROGRAMMES_FOLDER [ROUNDS]

- From didChange to publishDiagnostics (until its last byte has come,
  before the client reads its JSON): an edit (one character typed on
  the first line, then taken back), timed until its diagnostics arrive,
  on a 1000-line program (n1000's first 1000 lines) and on n25000; beside
  it, quarn-verifie's own time on the same file (median of its runs).
- Hover and definition on n25000, answered from the last analysis.
Medians over ROUNDS (21 by default).
"""
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lsp"))
from client_lsp import Client  # noqa: E402


def ms(secondes):
    return secondes * 1000


def verifie(verifieur, chemin, tours):
    temps = []
    for _ in range(tours):
        debut = time.perf_counter()
        subprocess.run([verifieur, chemin], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        temps.append(time.perf_counter() - debut)
    return statistics.median(temps)


def mesure(serveur, texte, tours):
    client = Client(serveur)
    client.initialise()
    uri = "file:///bench/source.qn"
    client.ouvre(uri, texte)
    client.diagnostics(uri)
    changements = []
    for k in range(tours):
        for texte_edite, fin in (("x", 0), ("", 1)):
            debut = time.perf_counter()
            client.notifie("textDocument/didChange", {
                "textDocument": {"uri": uri, "version": 2 + 2 * k + fin},
                "contentChanges": [{"range": {"start": {"line": 0, "character": 0},
                                              "end": {"line": 0, "character": fin}}, "text": texte_edite}]})
            client.diagnostics(uri)
            changements.append(client.derniere_arrivee - debut)
    lignes = texte.split("\n")
    # A label used by an instruction, in the middle of the program.
    utilisations = [i for i, l in enumerate(lignes) if re.match(r"^\s*[A-Za-z]+ +\w+:", l)]
    ligne = utilisations[len(utilisations) // 2]
    colonne = lignes[ligne].index(":") - 1
    demandes = {}
    for methode in ("textDocument/hover", "textDocument/definition"):
        temps = []
        for _ in range(tours):
            debut = time.perf_counter()
            r = client.requete(methode, {"textDocument": {"uri": uri},
                                         "position": {"line": ligne, "character": colonne}})
            temps.append(time.perf_counter() - debut)
            assert r.get("result"), r
        demandes[methode] = statistics.median(temps)
    client.ferme()
    return statistics.median(changements), demandes


def main():
    serveur, verifieur, dossier = sys.argv[1:4]
    tours = int(sys.argv[4]) if len(sys.argv) > 4 else 21
    n1000 = open(os.path.join(dossier, "n1000.qn")).read().split("\n")
    petit = os.path.join(dossier, "n1000-1000.qn")
    with open(petit, "w") as f:
        f.write("\n".join(n1000[:1000]) + "\n")
    print("| program | lines | didChange to diagnostics ms | quarn-verifie ms | ratio | hover ms | definition ms |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for nom, chemin in (("n1000, 1000 lines", petit), ("n25000", os.path.join(dossier, "n25000.qn"))):
        texte = open(chemin).read()
        changement, demandes = mesure(serveur, texte, tours)
        v = verifie(verifieur, chemin, tours)
        print("| %s | %d | %.2f | %.2f | %.2f | %.3f | %.3f |"
              % (nom, texte.count("\n"), ms(changement), ms(v), changement / v,
                 ms(demandes["textDocument/hover"]), ms(demandes["textDocument/definition"])))


if __name__ == "__main__":
    main()
