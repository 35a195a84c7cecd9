"""A private X server for the window tests, and the means to drive it.

Each test starts its own Xvfb, which picks a free display number
(-displayfd), and ends it by its process id. The test reads the screen
through a few Xlib calls (ctypes): the viewable top-level windows with
their title, place and owner process (_NET_WM_PID), their pixels, and the
close request a window manager would send (WM_DELETE_WINDOW). Pointer and
keyboard go through xdotool.

No window manager runs: windows stay where their program puts them and the
keyboard focus follows the pointer, so a key goes to the top-level window
under the pointer; the helpers move the pointer into the window first.
Everything that waits polls every 20 ms with a timeout, and stops at once
when the program being watched has ended.

What FLTK draws is checked against FLTK itself: the reference program draws
the expected message box, file field or file chooser on the same server,
and the pixels of the two windows must agree. A message box is compared in
two parts: its text above, and its button row, where FLTK's own "Close"
must read "Fermer".
"""
import collections
import ctypes
import os
import pathlib
import select
import signal
import subprocess
import tempfile
import time
import unittest

INTERVALLE = 0.02
DELAI = 15.0

Fenetre = collections.namedtuple("Fenetre", "id nom x y largeur hauteur")


class Image(collections.namedtuple("Image", "largeur hauteur rvb")):
    """Pixels of a window, three bytes (red, green, blue) per pixel."""

    def zone(self, x, y, largeur, hauteur):
        lignes = [self.rvb[3 * (self.largeur * (y + j) + x):3 * (self.largeur * (y + j) + x + largeur)]
                  for j in range(hauteur)]
        return Image(largeur, hauteur, b"".join(lignes))

    def uniforme(self):
        return self.rvb == self.rvb[:3] * (self.largeur * self.hauteur)

    def ecart(self, autre):
        """Largest difference of one colour channel; None when the sizes differ."""
        if (self.largeur, self.hauteur) != (autre.largeur, autre.hauteur):
            return None
        if self.rvb == autre.rvb:
            return 0
        return max(abs(a - b) for a, b in zip(self.rvb, autre.rvb))

    def ecrit_ppm(self, chemin):
        with open(chemin, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.largeur, self.hauteur) + self.rvb)


# ------------------------------------------------------------------ Xlib

class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


class _XImage(ctypes.Structure):
    # Only the leading fields, which are read; the image is freed by Xlib.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_IS_VIEWABLE = 2
_CLIENT_MESSAGE = 33
_XA_CARDINAL = 6
_Z_PIXMAP = 2
_TOUS_PLANS = 0xFFFFFFFF


def _xlib():
    x = ctypes.CDLL("libX11.so.6")
    pointeur, entier, fenetre = ctypes.c_void_p, ctypes.c_int, ctypes.c_ulong
    x.XOpenDisplay.restype = pointeur
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [pointeur]
    x.XDefaultRootWindow.restype = fenetre
    x.XDefaultRootWindow.argtypes = [pointeur]
    x.XQueryTree.argtypes = [pointeur, fenetre, ctypes.POINTER(fenetre), ctypes.POINTER(fenetre),
                             ctypes.POINTER(ctypes.POINTER(fenetre)), ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowAttributes.argtypes = [pointeur, fenetre, ctypes.POINTER(_XWindowAttributes)]
    x.XFetchName.argtypes = [pointeur, fenetre, ctypes.POINTER(ctypes.c_char_p)]
    x.XFree.argtypes = [pointeur]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [pointeur, ctypes.c_char_p, entier]
    x.XGetWindowProperty.argtypes = [pointeur, fenetre, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                     entier, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(entier), ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(pointeur)]
    x.XGetImage.restype = ctypes.POINTER(_XImage)
    x.XGetImage.argtypes = [pointeur, fenetre, entier, entier, ctypes.c_uint, ctypes.c_uint,
                            ctypes.c_ulong, entier]
    x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    x.XSendEvent.argtypes = [pointeur, fenetre, entier, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x.XSync.argtypes = [pointeur, entier]
    return x


_X = _xlib()
_LIBC = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _meurt_avec_le_test():
    """In the child: ended when the test's process ends, even killed on a timeout."""
    _LIBC.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
# A window may vanish between two requests: Xlib's default handler would end
# the test on the BadWindow that follows, so errors only make the call fail.
_IGNORE_ERREURS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
_X.XSetErrorHandler(_IGNORE_ERREURS)


# ---------------------------------------------------------------- server

class ServeurX:
    """An Xvfb of its own, a connection to it, and xdotool on it."""

    def __init__(self):
        self._journal = tempfile.TemporaryFile()
        lecture, ecriture = os.pipe()
        self.processus = subprocess.Popen(
            ["Xvfb", "-displayfd", str(ecriture), "-screen", "0", "1920x1200x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(ecriture,), stdin=subprocess.DEVNULL, stdout=self._journal,
            stderr=self._journal, preexec_fn=_meurt_avec_le_test)
        os.close(ecriture)
        try:
            numero = self._lit_numero(lecture)
        finally:
            os.close(lecture)
        self.nom = ":" + numero
        self.env = dict(os.environ, DISPLAY=self.nom)
        self._d = None
        fin = time.monotonic() + DELAI
        while not self._d and time.monotonic() < fin:
            self._d = _X.XOpenDisplay(self.nom.encode())
            if not self._d:
                time.sleep(INTERVALLE)
        if not self._d:
            self.arrete()
            raise RuntimeError("cannot connect to Xvfb on " + self.nom)
        self._racine = _X.XDefaultRootWindow(self._d)
        self._atomes = {}

    def _lit_numero(self, lecture):
        lu = b""
        fin = time.monotonic() + DELAI
        while not lu.endswith(b"\n"):
            prets, _, _ = select.select([lecture], [], [], max(0.0, fin - time.monotonic()))
            morceau = os.read(lecture, 16) if prets else b""
            if not morceau:
                self.processus.kill()
                self.processus.wait()
                self._journal.seek(0)
                raise RuntimeError("Xvfb did not start: " + self._journal.read().decode(errors="replace"))
            lu += morceau
        return lu.decode().strip()

    def arrete(self):
        if self._d:
            _X.XCloseDisplay(self._d)
            self._d = None
        if self.processus.poll() is None:
            self.processus.terminate()
            try:
                self.processus.wait(timeout=DELAI)
            except subprocess.TimeoutExpired:
                self.processus.kill()
                self.processus.wait()
        self._journal.close()

    def _atome(self, nom):
        if nom not in self._atomes:
            self._atomes[nom] = _X.XInternAtom(self._d, nom.encode(), 0)
        return self._atomes[nom]

    # ------------------------------------------------------------ reading

    def fenetres(self, pid=None):
        """The viewable top-level windows, bottom to top, of one process or of all."""
        racine, parent = ctypes.c_ulong(), ctypes.c_ulong()
        enfants, nombre = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not _X.XQueryTree(self._d, self._racine, ctypes.byref(racine), ctypes.byref(parent),
                             ctypes.byref(enfants), ctypes.byref(nombre)):
            return []
        ids = [enfants[i] for i in range(nombre.value)]
        if enfants:
            _X.XFree(enfants)
        resultat = []
        for id_ in ids:
            attributs = _XWindowAttributes()
            if not _X.XGetWindowAttributes(self._d, id_, ctypes.byref(attributs)):
                continue
            if attributs.map_state != _IS_VIEWABLE:
                continue
            if pid is not None and self.pid_de(id_) != pid:
                continue
            resultat.append(Fenetre(id_, self.nom_de(id_), attributs.x, attributs.y,
                                    attributs.width, attributs.height))
        return resultat

    def nom_de(self, id_):
        nom = ctypes.c_char_p()
        if not _X.XFetchName(self._d, id_, ctypes.byref(nom)) or nom.value is None:
            return ""
        texte = nom.value.decode("latin-1")
        _X.XFree(nom)
        return texte

    def pid_de(self, id_):
        type_, format_ = ctypes.c_ulong(), ctypes.c_int()
        nombre, reste, donnees = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if _X.XGetWindowProperty(self._d, id_, self._atome("_NET_WM_PID"), 0, 1, 0, _XA_CARDINAL,
                                 ctypes.byref(type_), ctypes.byref(format_), ctypes.byref(nombre),
                                 ctypes.byref(reste), ctypes.byref(donnees)) != 0:
            return None
        if not donnees:
            return None
        pid = ctypes.cast(donnees, ctypes.POINTER(ctypes.c_long))[0] if nombre.value else None
        _X.XFree(donnees)
        return pid

    def image(self, fenetre):
        """The window's pixels as the screen shows them, or None if it is gone."""
        ximage = _X.XGetImage(self._d, fenetre.id, 0, 0, fenetre.largeur, fenetre.hauteur,
                              _TOUS_PLANS, _Z_PIXMAP)
        if not ximage:
            return None
        try:
            xi = ximage.contents
            if xi.bits_per_pixel != 32 or xi.byte_order != 0:
                raise RuntimeError("unexpected image format")
            largeur, hauteur, pas = xi.width, xi.height, xi.bytes_per_line
            brut = ctypes.string_at(xi.data, pas * hauteur)
        finally:
            _X.XDestroyImage(ximage)
        # Rows of blue, green, red and one unused byte per pixel.
        bgrx = b"".join(brut[j * pas:j * pas + 4 * largeur] for j in range(hauteur))
        rvb = bytearray(3 * largeur * hauteur)
        rvb[0::3], rvb[1::3], rvb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
        return Image(largeur, hauteur, bytes(rvb))

    # ------------------------------------------------------------ acting

    def demande_fermeture(self, fenetre):
        """What a window manager's close button sends: WM_DELETE_WINDOW."""
        evenement = _XEvent()
        evenement.xclient.type = _CLIENT_MESSAGE
        evenement.xclient.window = fenetre.id
        evenement.xclient.message_type = self._atome("WM_PROTOCOLS")
        evenement.xclient.format = 32
        evenement.xclient.data[0] = self._atome("WM_DELETE_WINDOW")
        _X.XSendEvent(self._d, fenetre.id, 0, 0, ctypes.byref(evenement))
        _X.XSync(self._d, 0)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *map(str, arguments)], env=self.env, check=True, timeout=DELAI,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)

    def clique(self, fenetre, x, y):
        self.xdotool("mousemove", "--window", fenetre.id, x, y, "click", "1")

    def touches(self, fenetre, *touches):
        self.xdotool("mousemove", "--window", fenetre.id, 3, 3)
        self.xdotool("key", *touches)

    def tape(self, fenetre, texte):
        self.xdotool("mousemove", "--window", fenetre.id, 3, 3)
        self.xdotool("type", "--delay", 12, texte)

    def pointe(self, x, y):
        self.xdotool("mousemove", x, y)


# --------------------------------------------------------------- programs

class Programme:
    """A program run on the server, its output kept in files (readable while it runs)."""

    def __init__(self, serveur, commande, dossier, env=None):
        self.serveur = serveur
        self._sortie = tempfile.TemporaryFile()
        self._erreur = tempfile.TemporaryFile()
        self.processus = subprocess.Popen(commande, cwd=dossier, env=env or serveur.env,
                                          stdin=subprocess.DEVNULL, stdout=self._sortie,
                                          stderr=self._erreur, preexec_fn=_meurt_avec_le_test)
        self.pid = self.processus.pid

    def en_cours(self):
        return self.processus.poll() is None

    def _lit(self, fichier):
        fichier.seek(0)
        return fichier.read()

    def sortie(self):
        return self._lit(self._sortie)

    def erreur(self):
        return self._lit(self._erreur)

    def _echec(self, quoi):
        return AssertionError("%s; the program ended with status %s, stdout %r, stderr %r"
                              % (quoi, self.processus.returncode, self.sortie(), self.erreur()))

    def attend_fenetre(self, nom, delai=DELAI):
        """The topmost viewable window of the program with this title ("" for
        a message box), once it has stayed in place for three polls: FLTK
        sometimes maps a box at the screen's corner and moves it at once."""
        fin = time.monotonic() + delai
        derniere, fois = None, 0
        while True:
            trouvees = [f for f in self.serveur.fenetres(self.pid) if f.nom == nom]
            fenetre = trouvees[-1] if trouvees else None
            fois = fois + 1 if fenetre == derniere else 1
            derniere = fenetre
            if fenetre is not None and fois == 3:
                return fenetre
            if not self.en_cours():
                raise self._echec("no window %r" % nom)
            if time.monotonic() > fin:
                raise AssertionError("no window %r after %g s; windows: %r"
                                     % (nom, delai, self.serveur.fenetres()))
            time.sleep(INTERVALLE)

    def attend_disparition(self, fenetre, delai=DELAI):
        fin = time.monotonic() + delai
        while any(f.id == fenetre.id for f in self.serveur.fenetres()):
            if time.monotonic() > fin:
                raise AssertionError("window %r still shown after %g s" % (fenetre, delai))
            time.sleep(INTERVALLE)

    def attend_fin(self, delai=DELAI):
        try:
            return self.processus.wait(timeout=delai)
        except subprocess.TimeoutExpired:
            raise AssertionError("still running after %g s; windows: %r"
                                 % (delai, self.serveur.fenetres(self.pid))) from None

    def temps_processeur(self):
        """Processor time used so far, user and system, in seconds (from /proc)."""
        with open("/proc/%d/stat" % self.pid) as f:
            champs = f.read().rpartition(")")[2].split()
        # After the ")" the fields count from the third: utime and stime are the 14th and 15th.
        return (int(champs[11]) + int(champs[12])) / os.sysconf("SC_CLK_TCK")

    def arrete(self):
        if self.en_cours():
            self.processus.kill()
        self.processus.wait()
        self._sortie.close()
        self._erreur.close()


def attend(condition, quoi, delai=DELAI):
    """Polls condition() until it gives something true, which is returned."""
    fin = time.monotonic() + delai
    while True:
        resultat = condition()
        if resultat:
            return resultat
        if time.monotonic() > fin:
            raise AssertionError("%s: not after %g s" % (quoi, delai))
        time.sleep(INTERVALLE)


# ------------------------------------------------------------- test cases

TOLERANCE = 8  # on each colour channel, between two drawings of one text
BOUTONS = 40   # height of a message box's button row, compared on its own


def haut_de_boite(image):
    return image.zone(0, 0, image.largeur, max(1, image.hauteur - BOUTONS))


def boutons_de_boite(image):
    hauteur = min(BOUTONS, image.hauteur)
    return image.zone(0, image.hauteur - hauteur, image.largeur, hauteur)


def entiere(image):
    return image


def _chevauchent(a, b):
    return (a.x < b.x + b.largeur and b.x < a.x + a.largeur
            and a.y < b.y + b.hauteur and b.y < a.y + a.hauteur)


class CasX(unittest.TestCase):
    """A test with its own X server and its own folder, in which "travail"
    is quarn's working folder and "maison" its HOME (FLTK's file chooser
    keeps its preferences there)."""

    quarn = None
    reference = None

    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.racine = pathlib.Path(tmp.name)
        self.travail = self.racine / "travail"
        self.maison = self.racine / "maison"
        self.travail.mkdir()
        self.maison.mkdir()
        self.serveur = ServeurX()
        self.addCleanup(self.serveur.arrete)
        self.serveur.pointe(400, 300)  # boxes appear under the pointer

    def ecrit(self, nom, contenu):
        chemin = self.racine / nom
        chemin.parent.mkdir(parents=True, exist_ok=True)
        chemin.write_bytes(contenu)
        return chemin

    def fichiers(self):
        """Every file and folder of the test's folder but quarn's HOME."""
        return sorted(str(p.relative_to(self.racine)) for p in self.racine.rglob("*")
                      if self.maison not in p.parents and p != self.maison)

    def lance(self, commande, dossier=None):
        programme = Programme(self.serveur, commande, dossier or self.travail,
                              env=dict(self.serveur.env, HOME=str(self.maison)))
        self.addCleanup(programme.arrete)
        return programme

    def lance_quarn(self, *arguments):
        return self.lance([self.quarn, *arguments])

    def ferme(self, programme, boite, clic=False):
        """Closes a message box with its button, or with Return."""
        if clic:
            self.serveur.clique(boite, boite.largeur - 30, boite.hauteur - 22)
        else:
            self.serveur.touches(boite, "Return")
        programme.attend_disparition(boite)

    def boite_de_reference(self, boite, *arguments):
        """The reference program's message box, drawn away from boite; the
        program and its box, still shown."""
        # The reference box appears under the pointer: away from quarn's box.
        self.serveur.pointe(960, 1100 if boite.y + boite.hauteur / 2 < 600 else 100)
        reference = self.lance([self.reference, *arguments], self.racine)
        return reference, reference.attend_fenetre("")

    def verifie_boite(self, programme, texte):
        """Waits for the program's message box and checks that it shows
        texte verbatim, that its button reads "Fermer", and that the program
        waits while it is up. Returns the box, still shown."""
        boite = programme.attend_fenetre("")
        reference, boite_reference = self.boite_de_reference(boite, texte)
        self._compare(boite, haut_de_boite, boite_reference, haut_de_boite, "the box for %r" % texte)
        self._compare(boite, boutons_de_boite, boite_reference, boutons_de_boite,
                      "the button row of the box for %r" % texte)
        self.ferme(reference, boite_reference)
        self.assertEqual(reference.attend_fin(), 0)
        self.assertTrue(programme.en_cours(), "the program did not wait for its box")
        self.assertIn(boite.id, [f.id for f in self.serveur.fenetres(programme.pid)])
        return boite

    def verifie_champ(self, fenetre, texte):
        """The main window's file field shows texte."""
        reference = self.lance([self.reference, "--champ", texte], self.racine)
        champ_reference = reference.attend_fenetre("champ")
        self._compare(fenetre, lambda image: image.zone(170, 40, 305, 35),
                      champ_reference, lambda image: image, "the file field showing %r" % texte)
        reference.arrete()

    def _compare(self, fenetre, decoupe, fenetre_reference, decoupe_reference, quoi):
        # Drawing lags behind mapping: poll until both agree, or time out.
        # The two are read only while they do not overlap.
        images = []

        def pareilles():
            places = {f.id: f for f in self.serveur.fenetres()}
            if fenetre.id not in places or fenetre_reference.id not in places:
                return False
            if _chevauchent(places[fenetre.id], places[fenetre_reference.id]):
                return False
            obtenue = self.serveur.image(places[fenetre.id])
            attendue = self.serveur.image(places[fenetre_reference.id])
            if obtenue is None or attendue is None:
                return False
            images[:] = [decoupe(obtenue), decoupe_reference(attendue)]
            ecart = images[0].ecart(images[1])
            return ecart is not None and ecart <= TOLERANCE and not images[1].uniforme()

        try:
            attend(pareilles, quoi, delai=5)
        except AssertionError as echec:
            if images:
                dossier = tempfile.mkdtemp(prefix="quarn-fenetre-")
                images[0].ecrit_ppm(os.path.join(dossier, "obtenue.ppm"))
                images[1].ecrit_ppm(os.path.join(dossier, "attendue.ppm"))
                raise AssertionError("%s; sizes %dx%d and %dx%d; images in %s" % (
                    echec, images[0].largeur, images[0].hauteur, images[1].largeur,
                    images[1].hauteur, dossier)) from None
            raise AssertionError("%s; windows %r" % (echec, self.serveur.fenetres())) from None

    def image_dessinee(self, fenetre):
        """The pixels of a window once it is drawn: two reads in a row
        agree and are not all one colour. For windows that cannot be shown
        beside their reference, such as menus, which grab the pointer."""
        lues = []

        def dessinee():
            image = self.serveur.image(fenetre)
            lues.append(image)
            return (image is not None and len(lues) > 1 and image == lues[-2]
                    and not image.uniforme() and image)

        return attend(dessinee, "the window %r drawn" % (fenetre,), delai=5)

    def compare_images(self, obtenue, attendue, quoi):
        """Two windows read one after the other agree."""
        ecart = obtenue.ecart(attendue)
        if ecart is not None and ecart <= TOLERANCE:
            return
        dossier = tempfile.mkdtemp(prefix="quarn-fenetre-")
        obtenue.ecrit_ppm(os.path.join(dossier, "obtenue.ppm"))
        attendue.ecrit_ppm(os.path.join(dossier, "attendue.ppm"))
        raise AssertionError("%s differs: sizes %dx%d and %dx%d; images in %s" % (
            quoi, obtenue.largeur, obtenue.hauteur, attendue.largeur, attendue.hauteur, dossier))
