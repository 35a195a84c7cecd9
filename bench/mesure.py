#!/usr/bin/env python3
"""Runs quarn, nasm and GNU as on the benchmark's programs and prints how
they compare.

1. Check: each program is assembled by the three; the three files must be
   equal byte for byte (nasm and as write quarn's header themselves), or the
   benchmark stops with status 1.
2. Timing: ROUNDS rounds per program; in each round the three run, and the
   companion programs quarn-verifie, quarn-liste (its listing written to
   a file, as quarn writes its log) and quarn-formate (its layout on
   standard output, as an editor reads it) beside them, in an
   order that turns from round to round, each twice: a first run, its
   output files removed before, and a second run, which finds them there
   (what a student does all day). bench/chrono runs each one and gives its
   wall time and its peak memory (wait4's ru_maxrss). The tables give
   medians, and the ratios as the median of the ratios taken within each
   round: the machine is shared and noisy, and two runs of one round see
   the same load. With QUARN_AVANT set to another build's quarn (an
   earlier version), that one is timed in the same rounds too.
3. callgrind: instructions executed by quarn and by as on n25000, and by
   quarn on the other programs, the figure that repeats from run to run;
   then where quarn's instructions go on the two long programs, from
   callgrind's inclusive cost of the functions of each phase.

Every run gets no display and no input; quarn's boxes are then skipped.

usage: mesure.py CHRONO QUARN FOLDER [ROUNDS]
"""
import os
import pathlib
import re
import statistics
import subprocess
import sys

PROGRAMMES = ["n1000", "n10000", "n25000", "large", "commentaires"]
ENV = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
CHRONO = None  # the program that runs and measures one command


def commandes(quarn, nom):
    """The timed command of each assembler, in FOLDER."""
    return {
        "quarn": [quarn, nom],
        "nasm": ["nasm", "-f", "bin", "-o", nom + ".nasm.bin", nom + ".asm"],
        "as": ["as", "-o", nom + ".o", nom + ".s"],
    }


def sorties(outil, nom):
    """The files a timed command writes, removed before a first run."""
    return {"quarn": [nom + ".log", nom + ".bin"], "quarn avant": [nom + ".avant.log", nom + ".avant.bin"],
            "nasm": [nom + ".nasm.bin"], "as": [nom + ".o"], "quarn-liste": [nom + ".lst"],
            "quarn-verifie": [], "quarn-formate": []}[outil]


def commandes_outils(quarn, nom):
    """The companion programs, beside quarn in its folder."""
    dossier = os.path.dirname(quarn)
    return {
        "quarn-verifie": [os.path.join(dossier, "quarn-verifie"), nom],
        "quarn-liste": [os.path.join(dossier, "quarn-liste"), "-o", nom + ".lst", nom],
        "quarn-formate": [os.path.join(dossier, "quarn-formate"), nom + ".qn"],
    }


def lance(commande, dossier):
    """Runs one command through chrono; returns (status, seconds, peak KiB,
    user seconds, system seconds)."""
    sortie = subprocess.run([CHRONO] + commande, cwd=dossier, env=ENV, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, check=True).stdout.split()
    return int(sortie[2]), float(sortie[0]), int(sortie[1]), float(sortie[3]), float(sortie[4])


def verifie(quarn, dossier):
    bon = True
    for nom in PROGRAMMES:
        for outil, commande in commandes(quarn, nom).items():
            statut = lance(commande, dossier)[0]
            if statut != 0:
                print("%s: %s ends with status %d" % (nom, outil, statut))
                bon = False
        subprocess.run(["objcopy", "-O", "binary", "-j", ".text", nom + ".o", nom + ".as.bin"],
                       cwd=dossier, check=True)
        fichiers = {o: (dossier / (nom + e)).read_bytes()
                    for o, e in (("quarn", ".bin"), ("nasm", ".nasm.bin"), ("as", ".as.bin"))}
        egaux = fichiers["quarn"] == fichiers["nasm"] == fichiers["as"]
        print("%-8s %6d code bytes, quarn = nasm = as: %s"
              % (nom, len(fichiers["quarn"]) - 4, "yes" if egaux else "NO"))
        bon = bon and egaux
    return bon


def chronometre(quarn, dossier, tours):
    outils = ["quarn", "nasm", "as", "quarn-verifie", "quarn-liste", "quarn-formate"]
    avant = os.environ.get("QUARN_AVANT")
    if avant:
        outils.append("quarn avant")
    lignes = []
    systeme = {}  # program -> quarn's median user and system seconds
    compagnons = []
    passages = ("premier", "second")
    for nom in PROGRAMMES:
        mesures = {(o, p): [] for o in outils for p in passages}
        cmd = dict(commandes(quarn, nom), **commandes_outils(quarn, nom))
        if avant:
            # Its own copy of the source: its log and machine file apart.
            (dossier / (nom + ".avant.qn")).write_bytes((dossier / (nom + ".qn")).read_bytes())
            cmd["quarn avant"] = [avant, nom + ".avant"]
        for tour in range(tours):
            ordre = outils[tour % len(outils):] + outils[:tour % len(outils)]
            for outil in ordre:
                for fichier in sorties(outil, nom):
                    (dossier / fichier).unlink(missing_ok=True)
                for passage in passages:
                    mesures[(outil, passage)].append(lance(cmd[outil], dossier)[1:])
        med = lambda o, p, i: statistics.median(m[i] for m in mesures[(o, p)])
        rapport = lambda o, autre, p: statistics.median(a[0] / b[0] for a, b in zip(mesures[(o, p)], mesures[(autre, p)]))
        n_lignes = sum(1 for _ in open(dossier / (nom + ".qn"), "rb"))
        for p in passages:
            lignes.append((nom, p, n_lignes, med("quarn", p, 0), med("nasm", p, 0), med("as", p, 0),
                           rapport("quarn", "as", p), rapport("quarn", "nasm", p), med("quarn", p, 1),
                           med("nasm", p, 1), med("as", p, 1),
                           (med("quarn avant", p, 0), rapport("quarn", "quarn avant", p)) if avant else None))
            compagnons.append((nom, p, med("quarn-verifie", p, 0), rapport("quarn-verifie", "quarn", p),
                               med("quarn-liste", p, 0), rapport("quarn-liste", "quarn", p),
                               med("quarn-formate", p, 0), rapport("quarn-formate", "quarn", p),
                               med("quarn-verifie", p, 1), med("quarn-liste", p, 1), med("quarn-formate", p, 1)))
        systeme[nom] = (med("quarn", "premier", 2), med("quarn", "premier", 3))
    print()
    print("| program | run | lines | quarn ms | nasm ms | as ms | quarn/as | quarn/nasm "
          "| quarn KiB | nasm KiB | as KiB |" + (" before ms | quarn/before |" if avant else ""))
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|" + ("---:|---:|" if avant else ""))
    for nom, p, n, tq, tn, ta, ra, rn, mq, mn, ma, ref in lignes:
        print("| %s | %s | %d | %.1f | %.1f | %.1f | %.2f | %.2f | %d | %d | %d |"
              % (nom, p, n, tq * 1000, tn * 1000, ta * 1000, ra, rn, mq, mn, ma)
              + (" %.1f | %.2f |" % (ref[0] * 1000, ref[1]) if ref else ""))
    print()
    print("| program | run | quarn-verifie ms | verifie/quarn | quarn-liste ms | liste/quarn | quarn-formate ms "
          "| formate/quarn | verifie KiB | liste KiB | formate KiB |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for nom, p, tv, rv, tl, rl, tf, rf, mv, ml, mf in compagnons:
        print("| %s | %s | %.1f | %.2f | %.1f | %.2f | %.1f | %.2f | %d | %d | %d |"
              % (nom, p, tv * 1000, rv, tl * 1000, rl, tf * 1000, rf, mv, ml, mf))
    for nom in ("large", "commentaires"):
        utilisateur, noyau = systeme[nom]
        print("\nquarn on %s, first run: %.1f ms of user time, %.1f ms of system time (reading the source, "
              "writing the log, page faults), which callgrind below does not count"
              % (nom, utilisateur * 1000, noyau * 1000))
    return lignes


def callgrind(commande, dossier, sortie):
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + str(sortie)] + commande,
                   cwd=dossier, env=ENV, stdin=subprocess.DEVNULL, capture_output=True, check=True)
    return sortie


def total(fichier):
    for ligne in open(fichier):
        if ligne.startswith("totals:") or ligne.startswith("summary:"):
            return int(ligne.split()[1])
    raise RuntimeError("no total in " + str(fichier))


def inclusifs(fichier):
    """Inclusive cost of each function, by name, from callgrind_annotate."""
    texte = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", str(fichier)],
                           capture_output=True, text=True, check=True).stdout
    couts = {}
    for ligne in texte.splitlines():
        # "cost (share)  file:function [object]"; the lines without an object
        # are the parts of a function that come from another source file.
        m = re.match(r"\s*([\d,]+) \([ \d.]+%\)\s+[^:]*:(.*) \[[^\]]*\]$", ligne)
        if m:
            nom = m.group(2)
            couts[nom] = max(couts.get(nom, 0), int(m.group(1).replace(",", "")))
    return couts


def cout(couts, motif):
    return max((c for nom, c in couts.items() if re.fullmatch(motif, nom)), default=0)


def instructions(quarn, dossier):
    print()
    cg_q = callgrind([quarn, "n25000"], dossier, dossier / "callgrind.quarn.n25000")
    cg_a = callgrind(["as", "-o", "n25000.o", "n25000.s"], dossier, dossier / "callgrind.as.n25000")
    iq, ia = total(cg_q), total(cg_a)
    print("callgrind, n25000: quarn %d instructions, as %d instructions (quarn/as %.2f)" % (iq, ia, iq / ia))

    for nom in ("n1000", "n10000", "large", "commentaires"):
        print("callgrind, %s: quarn %d instructions"
              % (nom, total(callgrind([quarn, nom], dossier, dossier / ("callgrind.quarn." + nom)))))
    for outil, commande in commandes_outils(quarn, "n25000").items():
        print("callgrind, n25000: %s %d instructions"
              % (outil, total(callgrind(commande, dossier, dossier / ("callgrind." + outil)))))
    repartition(quarn, dossier, "large")
    repartition(quarn, dossier, "commentaires")


def repartition(quarn, dossier, nom):
    """Where quarn's instructions go on a program, by phase."""
    fichier = dossier / ("callgrind.quarn." + nom)
    couts = inclusifs(fichier)
    tout = total(fichier)
    analyse = cout(couts, r"pileparse\(\)")
    lecture = cout(couts, r"pileFlexLexer::yylex\(\)")
    preparation = cout(couts, r"pile_lexer_fichier::LexerInput\(.*")
    etiquettes = cout(couts, r"pile_tpen_fichier::replace\(.*")
    codage = cout(couts, r"pile_tpen_fichier::put_machine\(.*") + cout(couts, r"pile_tpen_fichier::controle_taille\(.*")
    phases = [
        ("scanning (yylex)", lecture),
        ("  of which reading and shortening comments (LexerInput)", preparation),
        ("parsing, records and trace (pileparse without yylex)", analyse - lecture),
        ("label resolution (replace)", etiquettes),
        ("encoding and machine file (controle_taille, put_machine)", codage),
        ("the rest: loading, opening and closing files, freeing, exit", tout - analyse - etiquettes - codage),
    ]
    print("callgrind, %s: quarn %d instructions; inclusive cost by phase:" % (nom, tout))
    for nom, c in phases:
        print("  %-58s %13d  %5.1f%%" % (nom, c, 100 * c / tout))


def main():
    global CHRONO
    CHRONO = os.path.abspath(sys.argv[1])
    quarn = os.path.abspath(sys.argv[2])
    dossier = pathlib.Path(sys.argv[3]).resolve()
    tours = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    if not verifie(quarn, dossier):
        print("the machine files differ: no timing")
        sys.exit(1)
    chronometre(quarn, dossier, tours)
    instructions(quarn, dossier)


if __name__ == "__main__":
    main()
