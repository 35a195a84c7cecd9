#!/usr/bin/env python3
"""The core builds unchanged with clang and with emscripten, and answers the
same as with g++.

    test_compilateurs.py RACINE ESSAI_COEUR_GXX SOURCES...

For clang++ and for emscripten (emcmake, the program then run by node),
configures the project with QUARN_COEUR_SEUL into a temporary folder,
builds the program on the core alone, and compares its output on every
source with the g++ build's.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def construit(racine, dossier, configuration, environnement):
    subprocess.run(configuration + ["-S", racine, "-B", dossier, "-DQUARN_COEUR_SEUL=ON", "-DBUILD_TESTING=OFF",
                                    "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, capture_output=True, env=environnement)
    construction = subprocess.run(["cmake", "--build", dossier, "-j2", "--target", "essai_coeur"],
                                  capture_output=True, text=True, env=environnement)
    if construction.returncode != 0:
        print(construction.stdout[-4000:] + construction.stderr[-4000:])
        sys.exit(1)


def main():
    racine, essai_gxx = sys.argv[1], sys.argv[2]
    sources = sys.argv[3:]
    environnement = dict(os.environ)
    # Debian's emscripten finds acorn there; its default emulator flag is
    # refused by Debian's node.
    environnement["NODE_PATH"] = "/usr/share/nodejs"
    echecs = 0
    with tempfile.TemporaryDirectory() as temporaire:
        compilateurs = {
            "clang": (["cmake", "-DCMAKE_CXX_COMPILER=clang++"], lambda d: [os.path.join(d, "essai_coeur")]),
            "emscripten": (["emcmake", "cmake", "-DCMAKE_CROSSCOMPILING_EMULATOR=node"],
                           lambda d: ["node", os.path.join(d, "essai_coeur.js")]),
        }
        for nom, (configuration, commande) in compilateurs.items():
            if shutil.which(configuration[0]) is None or (nom == "clang" and shutil.which("clang++") is None):
                print(f"FAILED: {nom} is not installed (scripts/setup.sh --tests installs it)")
                echecs += 1
                continue
            dossier = os.path.join(temporaire, nom)
            construit(racine, dossier, configuration, environnement)
            for source in sources:
                texte = open(source, "rb").read()
                attendu = subprocess.run([essai_gxx], input=texte, capture_output=True)
                obtenu = subprocess.run(commande(dossier), input=texte, capture_output=True, env=environnement)
                if (obtenu.stdout, obtenu.returncode) != (attendu.stdout, attendu.returncode):
                    print(f"FAILED: {nom} on {source}:\n{obtenu.stdout[:1500]!r}\n{obtenu.stderr[:1500]!r}\n"
                          f"where g++ gives\n{attendu.stdout[:1500]!r}")
                    echecs += 1
            print(f"{nom}: {len(sources)} sources, same answers as g++")
    sys.exit(1 if echecs else 0)


if __name__ == "__main__":
    main()
