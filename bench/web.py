#!/usr/bin/python3
"""The web page's benchmark: sizes, time to ready, analysis times and
memory, in node and in a headless Chromium, beside the native
quarn-verifie.

    bench/web.py [BUILD]     (BUILD: the native build, build/ by default)

Builds the page first (scripts/web.sh --construire) and the benchmark's
programs (genere.py) into a temporary folder. Prints a table in Markdown.
Every time is a median: of 7 loads with a cold cache (emptied before each),
of 31 runs after 30 to warm up for the analyses, of 21 runs for
quarn-verifie (a process each, as a student runs it).
"""
import functools
import gzip
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

racine = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Silencieux(http.server.SimpleHTTPRequestHandler):
    """The site, and the measures (web.mjs) under /bench/."""

    def translate_path(self, path):
        if path.startswith("/bench/"):
            return os.path.join(racine, "bench", os.path.basename(path))
        return super().translate_path(path)

    def log_message(self, *args):
        pass


def gz(chemin):
    return len(gzip.compress(open(chemin, "rb").read(), 9))


def navigateur():
    o = webdriver.ChromeOptions()
    for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1280,900",
              f"--user-data-dir={tempfile.mkdtemp(prefix='quarn-bench-')}"]:
        o.add_argument(a)
    o.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    d = webdriver.Chrome(options=o, service=Service(executable_path="/usr/bin/chromedriver"))
    d.set_script_timeout(600)
    return d


def pret(d, adresse):
    """Navigates to adresse; the time from navigation to the page ready to type."""
    d.get(adresse)
    WebDriverWait(d, 30).until(lambda _: d.execute_script("return document.documentElement.dataset.quarn") == "pret")
    return d.execute_script("return performance.getEntriesByName('quarn-pret')[0].startTime")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(racine, "build")
    subprocess.run([os.path.join(racine, "scripts", "web.sh"), "--construire"], check=True)
    sortie = os.path.join(racine, "build-web")
    site = os.path.join(sortie, "site")
    programmes = tempfile.mkdtemp(prefix="quarn-programmes-")
    subprocess.run([sys.executable, os.path.join(racine, "bench", "genere.py"), programmes], check=True,
                   stdout=subprocess.DEVNULL)

    dossier = sum(gz(os.path.join(site, f)) for f in os.listdir(site))
    une_page = gz(os.path.join(sortie, "quarn.html"))

    serveur = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Silencieux, directory=site))
    threading.Thread(target=serveur.serve_forever, daemon=True).start()
    adresse = f"http://127.0.0.1:{serveur.server_address[1]}/"
    textes = {n: open(os.path.join(programmes, n + ".qn")).read() for n in ("n1000", "n25000")}
    servi, fichier, navigateurs, noeuds, natifs = [], [], [], [], {"n1000": [], "n25000": []}
    d = navigateur()
    try:
        # The browser started once; before each load its cache is emptied
        # (the compiled code it keeps goes with it).
        for _ in range(7):
            for liste, url in ((servi, adresse), (fichier, "file://" + os.path.join(sortie, "quarn.html"))):
                d.get("about:blank")
                d.execute_cdp_cmd("Network.clearBrowserCache", {})
                liste.append(pret(d, url))
        # The browser, node and the native program side by side: three
        # rounds of each, in turn, so that all see the machine alike.
        for _ in range(3):
            pret(d, adresse)
            navigateurs.append(d.execute_async_script("""const [textes, fini] = arguments;
                import('/bench/web.mjs').then(m => fini(m.mesures(window.quarn, textes)));""", textes))
            noeuds.append(json.loads(subprocess.run(["node", os.path.join(racine, "bench", "web.mjs"), site, programmes],
                                                    check=True, capture_output=True, text=True).stdout))
            for nom, temps in natifs.items():
                for _ in range(21):
                    debut = time.perf_counter()
                    subprocess.run([os.path.join(build, "quarn-verifie"), os.path.join(programmes, nom + ".qn")],
                                   stdout=subprocess.DEVNULL, check=False)
                    temps.append((time.perf_counter() - debut) * 1000)
    finally:
        d.quit()
        serveur.shutdown()
    chromium = {cle: statistics.median(n[cle] for n in navigateurs) for cle in navigateurs[0]}
    noeud = {cle: statistics.median(n[cle] for n in noeuds) for cle in noeuds[0]}
    natif = {nom: statistics.median(temps) for nom, temps in natifs.items()}

    print("| mesure | Chromium | node | quarn-verifie natif | objectif |")
    print("|---|---|---|---|---|")
    print(f"| taille du dossier (gzip) | {dossier / 1024:.0f} Kio | | | 250 Ko au plus |")
    print(f"| taille de quarn.html (gzip) | {une_page / 1024:.0f} Kio | | | 300 Ko au plus |")
    print(f"| pret a taper, dossier servi, cache froid | {statistics.median(servi):.0f} ms | | | 500 ms au plus |")
    print(f"| pret a taper, quarn.html depuis le disque | {statistics.median(fichier):.0f} ms | | | |")
    print(f"| chargement du module | | {noeud['chargement_ms']:.0f} ms | | |")
    print(f"| analyse de n1000 (messages, adresses, etiquettes) | {chromium['n1000_analyse_ms']:.2f} ms "
          f"| {noeud['n1000_analyse_ms']:.2f} ms (premiere : {noeud['n1000_analyse_premiere_ms']:.0f} ms) "
          f"| {natif['n1000']:.1f} ms | 5 ms au plus |")
    print(f"| analyse de n25000 | {chromium['n25000_analyse_ms']:.1f} ms | {noeud['n25000_analyse_ms']:.1f} ms "
          f"| {natif['n25000']:.1f} ms | {1.5 * natif['n25000']:.0f} ms au plus (1,5 fois quarn-verifie) |")
    print(f"| verifie sur n25000 | {chromium['n25000_verifie_ms']:.1f} ms | {noeud['n25000_verifie_ms']:.1f} ms "
          f"| {natif['n25000']:.1f} ms | |")
    print(f"| memoire du module, avant et apres 10 000 modifications | "
          f"{chromium['memoire_avant'] >> 20} Mio, {chromium['memoire_apres'] >> 20} Mio "
          f"| {noeud['memoire_avant'] >> 20} Mio, {noeud['memoire_apres'] >> 20} Mio | | stable |")


if __name__ == "__main__":
    main()
