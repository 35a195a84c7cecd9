#!/usr/bin/env python3
"""The web module answers as the programs do, under node: verifie, liste,
assemble and desassemble, byte for byte, on the fixtures and a few
thousand generated and mutated sources, in one module instance, in a
shuffled order (egalite.mjs).

    test_egalite.py SITE PROGRAMMES_DIR FIXTURES...
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402


def main():
    site, binaires = sys.argv[1:3]
    fixtures = sys.argv[3:]
    if not os.path.exists(os.path.join(site, "quarn.js")):
        print(f"FAILED: {site}/quarn.js manque : scripts/web.sh --construire le construit")
        sys.exit(1)
    programmes = {n: os.path.join(binaires, p) for n, p in
                  [("quarn", "quarn"), ("verifie", "quarn-verifie"), ("liste", "quarn-liste"),
                   ("desassemble", "quarn-desassemble")]}
    donnees = corpus.attendus(programmes, corpus.corpus(fixtures, 2026, 3000), 2026)
    with tempfile.NamedTemporaryFile("w", suffix=".json") as f:
        json.dump(donnees, f)
        f.flush()
        r = subprocess.run(["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "egalite.mjs"), site, f.name])
    sys.exit(r.returncode)


if __name__ == "__main__":
    main()
