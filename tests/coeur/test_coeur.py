#!/usr/bin/env python3
"""The core alone: what it links, what it calls, what it answers.

    test_coeur.py ESSAI_COEUR LIBQUARN_COEUR.A QUARN-VERIFIE QUARN-LISTE QUARN SOURCES...

- The program on the core alone needs no library but the C runtime and
  the C++ runtime: neither FLTK, nor X11, nor libdl.
- No object of the core refers to a function that ends the process, loads
  code, asks the terminal, opens a file by name, maps memory or tunes the
  allocator, nor to any FLTK name.
- Its answers on each source are those of quarn-verifie, quarn-liste and
  quarn (the machine file) on the same source.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

INTERDITS = {"exit", "_exit", "_Exit", "quick_exit", "dlopen", "dlsym", "isatty", "fopen", "fopen64",
             "open", "open64", "openat", "creat", "mmap", "mmap64", "munmap", "madvise", "mallopt", "sbrk", "brk",
             "getenv"}
# C++ names that open a file by name.
INTERDITS_CXX = re.compile(r"basic_filebuf<[^>]*>::open|basic_[io]?fstream<")


def echec(texte):
    print("FAILED: " + texte)
    sys.exit(1)


def bibliotheques(programme):
    sortie = subprocess.run(["readelf", "-d", programme], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", sortie)


def symboles_indefinis(archive):
    sortie = subprocess.run(["nm", "-u", "-C", archive], capture_output=True, text=True, check=True).stdout
    objet = "?"
    for ligne in sortie.splitlines():
        if ligne.endswith(".o:"):
            objet = ligne[:-1]
        elif ligne.strip().startswith("U "):
            yield objet, ligne.strip()[2:]


def main():
    essai, archive, verifie, liste, quarn = sys.argv[1:6]
    sources = sys.argv[6:]

    permises = re.compile(r"^(libc|libm|libstdc\+\+|libgcc_s|ld-linux[-\w]*)\.so")
    for bibliotheque in bibliotheques(essai):
        if not permises.match(bibliotheque):
            echec(f"the program on the core alone links {bibliotheque}")
    print("links: " + ", ".join(bibliotheques(essai)))

    for objet, symbole in symboles_indefinis(archive):
        nom = symbole.split("@")[0]
        if nom in INTERDITS or nom.startswith("fl_") or "Fl_" in nom or INTERDITS_CXX.search(nom):
            echec(f"{objet} calls {symbole}")
    print("no forbidden call in the core's objects")

    with tempfile.TemporaryDirectory() as dossier:
        for source in sources:
            shutil.copyfile(source, os.path.join(dossier, "p.qn"))
            texte = open(source, "rb").read()
            essai_sortie = subprocess.run([essai], input=texte, capture_output=True, cwd=dossier)
            attendu = subprocess.run([verifie, "--couleur=jamais", "p.qn"], capture_output=True, cwd=dossier).stdout
            listage = subprocess.run([liste, "--couleur=jamais", "p.qn"], capture_output=True, cwd=dossier)
            if listage.returncode == 0:
                subprocess.run([quarn, "p"], capture_output=True, cwd=dossier, env={"PATH": "/usr/bin:/bin"})
                machine = open(os.path.join(dossier, "p.bin"), "rb").read()
                attendu += listage.stdout + machine.hex().upper().encode() + b"\n"
                desassemblage = subprocess.run([os.path.join(os.path.dirname(liste), "quarn-desassemble"), "p.bin"],
                                               capture_output=True, cwd=dossier).stdout
                attendu += desassemblage
            if essai_sortie.stdout != attendu:
                echec(f"{source}: the core alone answers\n{essai_sortie.stdout.decode(errors='replace')[:2000]}\n"
                      f"where the programs answer\n{attendu.decode(errors='replace')[:2000]}")
            print(f"{os.path.basename(source)}: same answers")


if __name__ == "__main__":
    main()
