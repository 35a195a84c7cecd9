"""An install of the build into a temporary folder, as `cmake --install`
makes it: the tests of this folder use the installed files where the
programs that read them look for them (shared-mime-info, GIO,
bash-completion).

The install names the default component, as the package does: its list of
files goes to install_manifest_Unspecified.txt in the build tree, and the
install_manifest.txt of a real install is left alone.
"""
import pathlib
import subprocess


def installe(cmake, construction, prefixe):
    """Installs the build tree construction under prefixe; returns prefixe."""
    prefixe = pathlib.Path(prefixe)
    subprocess.run([cmake, "--install", str(construction), "--prefix", str(prefixe),
                    "--component", "Unspecified"],
                   check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=300)
    return prefixe
