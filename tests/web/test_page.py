#!/usr/bin/python3
"""The web page in a real headless Chromium, served by a local server and
opened from disk as one file.

    test_page.py SITE QUARN_HTML PROGRAMMES_DIR FIXTURES... [--captures DIR]

Served (SITE on a free port of 127.0.0.1): the module answers as the
programs do on a few hundred sources, in the browser; a source typed with
mistakes gets quarn-verifie's messages, underlines and gutter marks, which
go once it is fixed; the address column is quarn-liste's; "Assembler"
downloads quarn's .bin and .log; a .bin opens as its disassembly;
"Enregistrer" downloads the source; the "Listage" panel is quarn-liste's
text; a dropped file opens; "Aide" lists the core's instructions;
"Partager" gives an address that
restores the source in a fresh profile;
a reload restores it; one flow with the keyboard alone. From disk
(QUARN_HTML, file://): the messages, the downloads and the reload. No error
in the console of any page. With --captures, screenshots at desktop and
phone widths.
"""
import functools
import glob
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402

ESSAIS = os.path.dirname(os.path.abspath(__file__))
echecs = []


def verifie(condition, texte):
    if not condition:
        echecs.append(texte)
        print(f"FAILED: {texte}")


class Gestionnaire(http.server.SimpleHTTPRequestHandler):
    """The site, and the comparison module under /essais/."""

    def translate_path(self, path):
        if path.startswith("/essais/"):
            return os.path.join(ESSAIS, os.path.basename(path.split("?")[0]))
        return super().translate_path(path)

    def log_message(self, *args):
        pass


def serveur(site):
    s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Gestionnaire, directory=site))
    threading.Thread(target=s.serve_forever, daemon=True).start()
    return s


def navigateur(telechargements, largeur=1280, hauteur=900):
    o = webdriver.ChromeOptions()
    for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
              f"--window-size={largeur},{hauteur}", f"--user-data-dir={tempfile.mkdtemp(prefix='quarn-profil-')}"]:
        o.add_argument(a)
    o.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    o.add_experimental_option("prefs", {
        "download.default_directory": telechargements, "download.prompt_for_download": False,
        "profile.default_content_setting_values.automatic_downloads": 1})
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    d = webdriver.Chrome(options=o, service=Service(executable_path="/usr/bin/chromedriver"))
    d.set_script_timeout(300)
    return d


def attend(d, condition, delai=20, texte="la condition"):
    try:
        return WebDriverWait(d, delai).until(lambda _: condition())
    except Exception:
        verifie(False, f"delai passe en attendant {texte}")
        return None


def pret(d):
    attend(d, lambda: d.execute_script("return document.documentElement.dataset.quarn") == "pret", texte="pret")


def source(d):
    """The editor's text, as its lines show it (the sources here are short)."""
    return d.execute_script("return [...document.querySelectorAll('.cm-line')].map(l => l.textContent).join('\\n')")


def exemple(d, nom):
    """Opens the example nom from the "Exemples" menu."""
    d.execute_script("""const m = document.getElementById('exemples'); m.value = arguments[0];
                        m.dispatchEvent(new Event('change'));""", nom)


def efface(d):
    """Empties the editor, which has the focus, with the keyboard."""
    ActionChains(d).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).send_keys(Keys.DELETE).perform()


def tape(d, texte):
    """Replaces the source by typing texte in the editor (no tab: Tab gives
    spaces). The editor keeps the indentation of the line before: the checks
    read the text as it then stands."""
    contenu = d.find_element(By.CSS_SELECTOR, ".cm-content")
    contenu.click()
    efface(d)
    for ligne in texte.split("\n"):
        ActionChains(d).send_keys(ligne).send_keys(Keys.ENTER).perform()


def messages(d):
    return d.execute_script(
        "return [...document.querySelectorAll('#liste-messages .q-message')].map(b => "
        "[b.querySelector('.lieu').textContent, b.querySelector('.niveau').textContent, "
        "b.querySelector('.texte').textContent, b.querySelector('.conseil')?.textContent ?? ''])")


def messages_natifs(programmes, texte):
    """quarn-verifie's messages: line:column, kind, full text."""
    with tempfile.TemporaryDirectory() as t:
        open(os.path.join(t, "p.qn"), "w").write(texte)
        sortie = subprocess.run([programmes["verifie"], "--couleur=jamais", "p.qn"], cwd=t, capture_output=True,
                                text=True).stdout
    return [m.groups() for m in re.finditer(r"^p\.qn:(\d+):(\d+): (erreur|avertissement|note): (.*)$", sortie, re.M)]


def colonnes_natives(programmes, texte):
    """Per line, quarn-liste's address and the bytes of all its rows."""
    with tempfile.TemporaryDirectory() as t:
        open(os.path.join(t, "p.qn"), "w").write(texte)
        sortie = subprocess.run([programmes["liste"], "p.qn"], cwd=t, capture_output=True, text=True).stdout
    par_ligne = [""] * (texte.count("\n") + 1)
    for rangee in sortie.split("\n\nEtiquettes :")[0].split("\n"):
        m = re.match(r"^ *(\d+)(?:  (.{4})(?:  (.{8}))?)?", rangee)
        if not m or not m.group(2) or not m.group(2).strip():
            continue
        i = int(m.group(1)) - 1
        adresse, octets = m.group(2), (m.group(3) or "").strip()
        if not par_ligne[i]:
            par_ligne[i] = adresse + ("  " + octets if octets else "")
        elif octets:
            par_ligne[i] += (" " if len(par_ligne[i]) > 4 else "  ") + octets
    return par_ligne


def natif_quarn(programmes, texte):
    with tempfile.TemporaryDirectory() as t:
        open(os.path.join(t, "p.qn"), "w").write(texte)
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        subprocess.run([programmes["quarn"], "p"], cwd=t, capture_output=True, env=env)
        lis = lambda n: open(os.path.join(t, n), "rb").read() if os.path.exists(os.path.join(t, n)) else None
        return lis("p.bin"), lis("p.log")


def telecharge(dossier, nom, delai=20):
    chemin = os.path.join(dossier, nom)
    try:
        WebDriverWait(None, delai).until(lambda _: os.path.exists(chemin) and not glob.glob(chemin + "*.crdownload"))
    except Exception:
        return None
    return open(chemin, "rb").read()


def console_propre(d, ou):
    erreurs = [e for e in d.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]
    verifie(not erreurs, f"{ou} : la console a {erreurs[:3]}")


AVEC_FAUTES = "    PUSHI 300\nPush 1\n    BT nulle:\nEND"
CORRIGE = "    PUSHI 30\n    PUSH 1\nnulle:\n    BT nulle:\nEND"


def flux_messages(d, programmes, ou):
    # Every action and panel carries its French accessible name (a hidden
    # panel has none: its tab has).
    for nom in ["Assembler", "Ouvrir", "Enregistrer", "Exemples", "Partager", "Aide", "Messages", "Listage",
                "Etiquettes"]:
        noms = [e.accessible_name for e in d.find_elements(By.CSS_SELECTOR, f'[aria-label="{nom}"], [role="tab"]')]
        verifie(nom in noms, f"{ou} : aucun element ne s'appelle {nom!r} ({noms})")
    tape(d, AVEC_FAUTES)
    attend(d, lambda: len(messages(d)) == 3, texte=f"{ou} : les messages")
    # The editor keeps the indentation of the line before: the natives
    # check the text as it stands.
    attendus = [(f"{a}:{b}", n, t) for a, b, n, t in messages_natifs(programmes, source(d))]
    obtenus = [(l, n, t + (" : " + c if c else "")) for l, n, t, c in messages(d)]
    verifie(obtenus == attendus, f"{ou} : messages {obtenus} au lieu de quarn-verifie {attendus}")
    complets = d.execute_script("return window.quarn.analyse('p.qn', arguments[0]).messages.map(m => m.complet)",
                                source(d))
    verifie(complets == [t for _, _, t in attendus], f"{ou} : textes complets {complets}")
    soulignes = d.execute_script(
        "return [...document.querySelectorAll('.cm-lintRange-error, .cm-lintRange-warning')].map(e => e.textContent)")
    verifie(sorted(soulignes) == sorted(["300", "Push", "nulle:"]), f"{ou} : soulignes {soulignes}")
    # The gutter marks stand on the lines of the messages.
    lignes_marquees = d.execute_script("""
        const numeros = [...document.querySelectorAll('.cm-lineNumbers .cm-gutterElement')]
          .filter(e => e.style.visibility !== 'hidden');
        return [...document.querySelectorAll('.cm-gutter-lint .cm-gutterElement')].filter(e => e.querySelector('.cm-lint-marker'))
          .map(e => numeros.find(n => Math.abs(n.getBoundingClientRect().top - e.getBoundingClientRect().top) < 2)?.textContent);""")
    verifie(sorted(lignes_marquees) == ["1", "2", "3"], f"{ou} : marques dans la gouttiere aux lignes {lignes_marquees}")
    etat = d.find_element(By.ID, "etat").text
    verifie(etat == "2 erreurs, 1 avertissement", f"{ou} : ligne d'etat {etat!r}")

    tape(d, CORRIGE)
    attend(d, lambda: d.find_element(By.ID, "etat").text == "0 erreur, 0 avertissement", texte=f"{ou} : la correction")
    restes = d.execute_script("return document.querySelectorAll('.cm-lintRange, .cm-lint-marker').length")
    verifie(restes == 0 and messages(d) == [], f"{ou} : il reste {restes} marques, {messages(d)}")


def flux_assembler(d, programmes, telechargements, ou):
    texte = open(programmes["exemple"]).read()
    exemple(d, "compte.qn")
    attend(d, lambda: source(d) == texte.rstrip("\n") or source(d) == texte, texte=f"{ou} : l'exemple")
    d.find_element(By.ID, "assembler").click()
    binaire, journal = natif_quarn(programmes, texte)
    verifie(telecharge(telechargements, "compte.bin") == binaire, f"{ou} : compte.bin differe de celui de quarn")
    verifie(telecharge(telechargements, "compte.log") == journal, f"{ou} : compte.log differe de celui de quarn")
    verifie("generation de compte.bin" in d.find_element(By.ID, "rapport").text, f"{ou} : rapport")
    # Enregistrer: the source under its name.
    d.find_element(By.ID, "enregistrer").click()
    verifie(telecharge(telechargements, "compte.qn") == texte.encode(), f"{ou} : compte.qn enregistre differe")


def flux_colonnes(d, programmes, ou):
    texte = open(programmes["exemple"]).read()
    attendu = colonnes_natives(programmes, texte)
    obtenu = d.execute_script("""return [...document.querySelectorAll('.q-colonnes .cm-gutterElement')]
        .filter(e => e.style.visibility !== 'hidden').map(e => e.textContent)""")
    verifie(obtenu == attendu[:len(obtenu)] and len(obtenu) >= texte.count("\n"),
            f"{ou} : colonne d'adresses {obtenu} au lieu de quarn-liste {attendu}")

    # The label table: quarn-liste's (name, address, line, number of uses),
    # in the order of definition; a click on a name goes to its definition.
    d.find_element(By.ID, "onglet-etiquettes").click()
    rangees = d.execute_script("return [...document.querySelectorAll('#table-etiquettes tr')]"
                               ".map(r => [...r.children].map(c => c.textContent))")
    with tempfile.TemporaryDirectory() as t:
        open(os.path.join(t, "p.qn"), "w").write(texte)
        liste = subprocess.run([programmes["liste"], "p.qn"], cwd=t, capture_output=True, text=True).stdout
    natives = {}
    for ligne in liste.split("Etiquettes :\n")[1].splitlines():
        nom, hexa, dec, definition, utilisations = ligne.split()
        natives[nom] = [hexa, dec, definition, int(utilisations)]
    obtenues = {r[0]: [r[1], r[2], r[3], 0 if r[4] == "aucune" else len(r[4].split(", "))] for r in rangees}
    verifie(obtenues == natives, f"{ou} : etiquettes {obtenues} au lieu de quarn-liste {natives}")
    d.find_element(By.CSS_SELECTOR, "#table-etiquettes tr:last-child button").click()
    verifie(d.execute_script("return document.querySelector('.cm-activeLine').textContent")
            == rangees[-1][0], f"{ou} : le clic sur l'etiquette {rangees[-1][0]} ne mene pas a sa definition")
    d.find_element(By.ID, "onglet-messages").click()


def flux_rechargement(d, ou):
    tape(d, "    DUP\nEND")
    avant = source(d)
    attend(d, lambda: d.execute_script("return localStorage.getItem('quarn.source')") == avant, texte=f"{ou} : garde")
    d.refresh()
    pret(d)
    verifie(source(d) == avant, f"{ou} : apres rechargement {source(d)!r} au lieu de {avant!r}")


def essai_servi(site, programmes, fixtures, captures):
    s = serveur(site)
    adresse = f"http://127.0.0.1:{s.server_address[1]}/"
    telechargements = tempfile.mkdtemp(prefix="quarn-telechargements-")
    d = navigateur(telechargements)
    try:
        d.get(adresse)
        pret(d)
        # The module in the browser answers as the programs do.
        sources = corpus.corpus(fixtures, 7, 400)
        donnees = json.dumps(corpus.attendus(programmes, sources, 7))
        r = d.execute_async_script("""const [donnees, fini] = arguments;
            import('/essais/egalite.mjs').then(m => fini(m.compare(window.quarn, JSON.parse(donnees))))
              .catch(e => fini({appels: 0, echecs: [String(e)]}));""", donnees)
        for e in r["echecs"][:20]:
            print(f"FAILED: navigateur : {e}")
        verifie(not r["echecs"] and r["appels"] > 1000, f"navigateur : {len(r['echecs'])} differences sur {r['appels']}")
        print(f"navigateur : {r['appels']} appels, {len(r['echecs'])} differences")

        flux_messages(d, programmes, "servi")
        flux_assembler(d, programmes, telechargements, "servi")
        flux_colonnes(d, programmes, "servi")

        # A .bin opens as its disassembly.
        binaire, _ = natif_quarn(programmes, open(programmes["exemple"]).read())
        chemin = os.path.join(telechargements, "machine.bin")
        open(chemin, "wb").write(binaire)
        d.find_element(By.ID, "fichier").send_keys(chemin)
        attendu = subprocess.run([programmes["desassemble"], chemin], capture_output=True, text=True).stdout
        attend(d, lambda: source(d) == attendu, texte="servi : le desassemblage")
        verifie(d.find_element(By.ID, "nom").get_attribute("value") == "machine.qn", "servi : nom apres desassemblage")

        # Partager: the address restores the source in a fresh profile.
        tape(d, "partage:\n    BT partage:\nEND")
        partage = source(d)
        d.execute_script("document.getElementById('nom').value = 'partage.qn'")
        d.find_element(By.ID, "partager").click()
        attend(d, lambda: "#" in d.current_url, texte="servi : l'adresse partagee")
        lien = d.current_url
        autre = navigateur(tempfile.mkdtemp())
        try:
            autre.get(lien)
            pret(autre)
            verifie(source(autre) == partage, f"servi : partage {source(autre)!r} au lieu de {partage!r}")
            verifie(autre.find_element(By.ID, "nom").get_attribute("value") == "partage.qn", "servi : nom partage")
            console_propre(autre, "partage")
        finally:
            autre.quit()

        flux_panneaux(d, programmes)
        flux_rechargement(d, "servi")
        flux_clavier(d, telechargements)
        console_propre(d, "servi")
        if captures:
            capture(d, captures, "bureau", 1280, 800)
            capture(d, captures, "telephone", 360, 740)
            d.execute_cdp_cmd("Emulation.setEmulatedMedia",
                              {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
            capture(d, captures, "sombre", 1280, 800)
    finally:
        d.quit()
        s.shutdown()


def flux_panneaux(d, programmes):
    """The "Listage" panel is quarn-liste's text; a file dropped on the page
    opens; "Aide" (F1) lists the core's 28 instructions."""
    texte = open(programmes["exemple"]).read()
    exemple(d, "compte.qn")
    d.find_element(By.ID, "onglet-listage").click()
    with tempfile.TemporaryDirectory() as t:
        open(os.path.join(t, "compte.qn"), "w").write(texte)
        attendu = subprocess.run([programmes["liste"], "compte.qn"], cwd=t, capture_output=True, text=True).stdout
    obtenu = d.execute_script("return document.getElementById('texte-listage').textContent")
    verifie(obtenu == attendu, "servi : le panneau Listage differe de quarn-liste")
    d.find_element(By.ID, "onglet-messages").click()

    d.execute_script("""const t = new DataTransfer();
        t.items.add(new File(['    DUP\\nEND\\n'], 'depose.qn'));
        document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: t, bubbles: true, cancelable: true}));""")
    attend(d, lambda: d.find_element(By.ID, "nom").get_attribute("value") == "depose.qn", texte="servi : le depot")
    verifie(source(d) == "    DUP\nEND\n", f"servi : apres depot {source(d)!r}")

    ActionChains(d).send_keys(Keys.F1).perform()
    attend(d, lambda: d.execute_script("return document.getElementById('panneau-aide').open"), texte="servi : l'aide")
    lignes = d.execute_script("return [...document.querySelectorAll('#contenu-aide tbody tr')]"
                              ".map(r => r.firstChild.textContent)")
    verifie(lignes == d.execute_script("return window.quarn.instructions().map(i => i.mnemonique)") and len(lignes) == 28,
            f"servi : l'aide liste {lignes}")
    ActionChains(d).send_keys(Keys.ESCAPE).perform()


def tabule_vers(d, classe, fois):
    """Presses Tab until the focus is on an element of class classe, at most
    fois times; whether it got there."""
    for _ in range(fois):
        if d.execute_script("return document.activeElement.classList.contains(arguments[0])", classe):
            return True
        ActionChains(d).send_keys(Keys.TAB).perform()
    return d.execute_script("return document.activeElement.classList.contains(arguments[0])", classe)


def flux_clavier(d, telechargements):
    """From the top of the page, with keys only: reach the editor, type,
    reach the first message, go to its place, assemble."""
    d.get(d.current_url.split("#")[0])
    pret(d)
    d.execute_script("document.activeElement.blur()")
    verifie(tabule_vers(d, "cm-content", 15), "clavier : l'editeur n'est pas atteint avec Tab")
    efface(d)
    ActionChains(d).send_keys("DUP").send_keys(Keys.ENTER).send_keys("Drop").send_keys(Keys.ENTER).send_keys("END").perform()
    attend(d, lambda: len(messages(d)) == 1, texte="clavier : le message")
    # Escape then Tab leaves the editor; on to the first message.
    ActionChains(d).send_keys(Keys.ESCAPE).send_keys(Keys.TAB).perform()
    verifie(tabule_vers(d, "q-message", 6), "clavier : le message n'est pas atteint avec Tab")
    ActionChains(d).send_keys(Keys.ENTER).perform()
    verifie(d.execute_script("return document.activeElement.classList.contains('cm-content')"
                             " && document.querySelector('.cm-activeLine').textContent.includes('Drop')"),
            "clavier : Entree sur le message ne mene pas a sa place")
    for f in glob.glob(os.path.join(telechargements, "*")):
        os.remove(f)
    ActionChains(d).key_down(Keys.CONTROL).send_keys(Keys.ENTER).key_up(Keys.CONTROL).perform()
    journaux = attend(d, lambda: glob.glob(os.path.join(telechargements, "*.log")), texte="clavier : le journal")
    verifie(bool(journaux), "clavier : Ctrl-Entree n'assemble pas")
    verifie(not glob.glob(os.path.join(telechargements, "*.bin")), "clavier : un .bin malgre l'erreur")


def capture(d, dossier, nom, largeur, hauteur):
    d.set_window_size(largeur, hauteur)
    exemple(d, "compte.qn")
    d.execute_script("document.querySelector('.cm-content').focus()")
    d.save_screenshot(os.path.join(dossier, f"{nom}.png"))


def essai_fichier(quarn_html, programmes):
    telechargements = tempfile.mkdtemp(prefix="quarn-telechargements-")
    d = navigateur(telechargements)
    try:
        d.get("file://" + os.path.abspath(quarn_html))
        pret(d)
        flux_messages(d, programmes, "fichier")
        flux_assembler(d, programmes, telechargements, "fichier")
        flux_colonnes(d, programmes, "fichier")
        flux_rechargement(d, "fichier")
        console_propre(d, "fichier")
    finally:
        d.quit()


def main():
    arguments = sys.argv[1:]
    captures = None
    if "--captures" in arguments:
        i = arguments.index("--captures")
        captures = arguments[i + 1]
        os.makedirs(captures, exist_ok=True)
        del arguments[i:i + 2]
    site, quarn_html, binaires = arguments[:3]
    fixtures = arguments[3:]
    for chemin in (os.path.join(site, "quarn.js"), quarn_html):
        if not os.path.exists(chemin):
            print(f"FAILED: {chemin} manque : scripts/web.sh --construire le construit")
            sys.exit(1)
    programmes = {n: os.path.join(binaires, p) for n, p in
                  [("quarn", "quarn"), ("verifie", "quarn-verifie"), ("liste", "quarn-liste"),
                   ("desassemble", "quarn-desassemble")]}
    programmes["exemple"] = next(f for f in fixtures if f.endswith("examples/compte.qn"))
    essai_servi(site, programmes, fixtures, captures)
    essai_fichier(quarn_html, programmes)
    sys.exit(1 if echecs else 0)


if __name__ == "__main__":
    main()
