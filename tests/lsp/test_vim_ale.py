#!/usr/bin/env python3
"""quarn-lsp in Vim with ALE (Debian's vim-ale), the second client: the
diagnostics as ALE lists them are quarn-verifie's messages, and
:ALEGoToDefinition goes to a label's definition. ALE sends no shutdown:
once Vim is gone, the server must end by itself, its input closed.

    test_vim_ale.py QUARN_LSP QUARN_VERIFIE EDITEURS
"""
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time
import unittest

SERVEUR = VERIFIE = EDITEURS = None
ALE = "/usr/share/vim-ale"

SOURCE = "ORG $100\ndebut:\n  PUSHI 300\n  Push 1\n  BNEZ debut:\nEND\n"

VIM = r"""
let s:r = {}
let g:ale_linters = {'quarn': ['quarn_lsp']}
let g:ale_echo_cursor = 0
runtime plugin/ale.vim
edit prog.qn
ALELint
let s:n = 0
while s:n < 400 && empty(ale#engine#GetLoclist(bufnr('')))
  sleep 50m
  let s:n += 1
endwhile
let s:r.loclist = map(copy(ale#engine#GetLoclist(bufnr(''))),
      \ {_, e -> {'ligne': e.lnum, 'colonne': e.col, 'type': e.type, 'texte': e.text}})
call cursor(5, 9)
ALEGoToDefinition
let s:n = 0
while s:n < 200 && line('.') == 5
  sleep 50m
  let s:n += 1
endwhile
let s:r.definition = [line('.'), col('.')]
call writefile([json_encode(s:r)], $QUARN_RESULTAT)
qall!
"""

# Starts the server in the background, its input kept (dash gives a
# background command /dev/null unless it is handed another descriptor), in
# a session of its own, and notes its pid: Vim ends its job's process
# group at exit, which is only this shell; the server is left to find its
# input closed.
ENVELOPPE = """#!/bin/sh
exec 3<&0
setsid "$QUARN_LSP_REEL" 0<&3 3<&- &
echo $! > "$QUARN_PID"
wait
"""

MESSAGE = re.compile(r"^prog\.qn:(\d+):(\d+): (erreur|avertissement|note): (.*)$")
TYPES = {"erreur": "E", "avertissement": "W", "note": "I"}


def en_vie(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            return not any(l.startswith("State:") and "Z" in l for l in f)
    except FileNotFoundError:
        return False


class VimAle(unittest.TestCase):
    def test_diagnostics_definition_et_fin(self):
        if not os.path.isdir(ALE):
            self.fail("vim-ale is not installed (scripts/setup.sh --tests installs it)")
        with tempfile.TemporaryDirectory() as dossier:
            racine = pathlib.Path(dossier)
            (racine / "bin").mkdir()
            enveloppe = racine / "bin" / "quarn-lsp"
            enveloppe.write_text(ENVELOPPE)
            enveloppe.chmod(0o755)
            (racine / "prog.qn").write_text(SOURCE)
            (racine / "essai.vim").write_text(VIM)
            env = dict(os.environ, PATH=str(racine / "bin") + os.pathsep + os.environ.get("PATH", ""),
                       QUARN_LSP_REEL=SERVEUR, QUARN_PID=str(racine / "pid"),
                       QUARN_RESULTAT=str(racine / "resultat.json"), HOME=dossier)
            vim = subprocess.run(["vim", "-Nu", "NONE", "-i", "NONE", "-n", "-es",
                                  "--cmd", "set rtp^=%s,%s" % (ALE, os.path.join(EDITEURS, "vim")),
                                  "-c", "filetype plugin on", "-S", "essai.vim"],
                                 cwd=dossier, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 timeout=120)
            resultat = racine / "resultat.json"
            self.assertTrue(resultat.exists(), vim.stdout + vim.stderr)
            r = json.loads(resultat.read_text())
            sortie = subprocess.run([VERIFIE, "--couleur=jamais", "prog.qn"], cwd=dossier, capture_output=True,
                                    text=True).stdout
            attendus = [{"ligne": int(m[1]), "colonne": int(m[2]), "type": TYPES[m[3]], "texte": m[4]}
                        for m in map(MESSAGE.match, sortie.splitlines()) if m]
            self.assertEqual(len(attendus), 2)
            self.assertEqual(r["loclist"], attendus)
            self.assertEqual(r["definition"], [2, 1])
            pid = int((racine / "pid").read_text())
            limite = time.time() + 20
            while en_vie(pid) and time.time() < limite:
                time.sleep(0.05)
            self.assertFalse(en_vie(pid), "the server outlived its client")


if __name__ == "__main__":
    SERVEUR, VERIFIE, EDITEURS = map(os.path.abspath, sys.argv[1:4])
    unittest.main(argv=[sys.argv[0], "-v"])
