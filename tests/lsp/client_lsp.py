"""A small client of quarn-lsp for the tests: it frames requests, reads the
answers, and keeps the notifications that came in between. A thread reads
all the time, so that neither side ever waits on a full pipe."""
import json
import queue
import subprocess
import threading
import time


class Client:
    def __init__(self, serveur):
        self.processus = subprocess.Popen([serveur], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE)
        self.suivant = 0
        self.notifications = []
        self.recus = queue.Queue()
        threading.Thread(target=self._lecteur, daemon=True).start()

    def _lecteur(self):
        try:
            while True:
                m = self._lit_message()
                self.derniere_arrivee = self.arrivee
                self.recus.put(m)
        except (EOFError, ValueError, OSError):
            self.recus.put(None)

    def envoie_octets(self, octets):
        self.processus.stdin.write(octets)
        self.processus.stdin.flush()

    def envoie(self, message):
        corps = json.dumps(message).encode()
        self.envoie_octets(b"Content-Length: %d\r\n\r\n" % len(corps) + corps)

    def lit(self, delai=120):
        m = self.recus.get(timeout=delai)
        if m is None:
            raise EOFError("le serveur s'est arrete")
        return m

    def _lit_message(self):
        longueur = None
        while True:
            ligne = self.processus.stdout.readline()
            if not ligne:
                raise EOFError("le serveur s'est arrete")
            if ligne == b"\r\n":
                break
            nom, _, valeur = ligne.decode().partition(":")
            if nom.lower() == "content-length":
                longueur = int(valeur)
        corps = self.processus.stdout.read(longueur)
        self.arrivee = time.perf_counter()  # the message is in, before it is read
        return json.loads(corps)

    def requete(self, methode, params=None):
        self.suivant += 1
        ident = self.suivant
        self.envoie({"jsonrpc": "2.0", "id": ident, "method": methode, "params": params or {}})
        return self.attend_reponse(ident)

    def attend_reponse(self, ident):
        while True:
            m = self.lit()
            if m.get("id") == ident and "method" not in m:
                return m
            self.notifications.append(m)

    def notifie(self, methode, params=None):
        self.envoie({"jsonrpc": "2.0", "method": methode, "params": params or {}})

    def initialise(self, capacites=None, options=None):
        params = {"processId": None, "rootUri": None, "capabilities": capacites or {}}
        if options is not None:
            params["initializationOptions"] = options
        r = self.requete("initialize", params)
        self.notifie("initialized")
        return r

    def ouvre(self, uri, texte, version=1):
        self.notifie("textDocument/didOpen",
                     {"textDocument": {"uri": uri, "languageId": "quarn", "version": version, "text": texte}})

    def diagnostics(self, uri):
        """The next diagnostics pushed for uri (a request is sent to make
        the server answer what it has read)."""
        while True:
            for i, n in enumerate(self.notifications):
                if n.get("method") == "textDocument/publishDiagnostics" and n["params"]["uri"] == uri:
                    del self.notifications[i]
                    return n["params"]["diagnostics"]
            self.notifications.append(self.lit())

    def ferme(self):
        self.processus.stdin.close()
        statut = self.processus.wait(timeout=30)
        self.processus.stdout.close()
        self.processus.stderr.close()
        return statut
