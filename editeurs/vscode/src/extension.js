// The quarn extension: the language server quarn-lsp as the language's
// client (diagnostics, hovers, labels, fixes, inlay hints, formatting), and
// the command that assembles the file with quarn and shows its report.
const vscode = require("vscode");
const { execFile } = require("child_process");
const path = require("path");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function reglages() {
  const c = vscode.workspace.getConfiguration("quarn");
  return { quarn: { adresses: c.get("adresses"), octets: c.get("octets") } };
}

// quarn assembles the saved file beside itself; with no display it shows
// no box (DISPLAY is left out), and its report goes to the "quarn" panel.
function assemble(sortie) {
  return async () => {
    const editeur = vscode.window.activeTextEditor;
    if (!editeur || editeur.document.languageId !== "quarn") {
      vscode.window.showWarningMessage("quarn : aucun source quarn ouvert");
      return;
    }
    const document = editeur.document;
    if (!(await document.save())) {
      vscode.window.showErrorMessage("quarn : le fichier n'a pas pu etre enregistre");
      return;
    }
    const fichier = document.uri.fsPath;
    const environnement = Object.assign({}, process.env);
    delete environnement.DISPLAY;
    delete environnement.WAYLAND_DISPLAY;
    execFile("quarn", [path.basename(fichier)], { cwd: path.dirname(fichier), env: environnement },
      (erreur, stdout, stderr) => {
        sortie.clear();
        sortie.append(stdout + stderr);
        sortie.show(true);
        if (erreur && erreur.code === "ENOENT") {
          vscode.window.showErrorMessage("quarn : le programme quarn est introuvable dans le PATH");
        } else if (erreur) {
          vscode.window.showErrorMessage("quarn : " + (stderr || stdout).trim().split("\n")[0]);
        } else {
          vscode.window.showInformationMessage("quarn : " + stdout.trim().split("\n")[0]);
        }
      });
  };
}

function activate(context) {
  const sortie = vscode.window.createOutputChannel("quarn");
  context.subscriptions.push(sortie);
  context.subscriptions.push(vscode.commands.registerCommand("quarn.assembler", assemble(sortie)));

  const serveur = vscode.workspace.getConfiguration("quarn").get("serveur") || "quarn-lsp";
  client = new LanguageClient("quarn", "quarn", { command: serveur, args: [] }, {
    documentSelector: [{ scheme: "file", language: "quarn" }, { scheme: "untitled", language: "quarn" }],
    initializationOptions: reglages(),
    synchronize: { configurationSection: "quarn" },
    outputChannel: sortie,
  });
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration((e) => {
    if (e.affectsConfiguration("quarn") && client) {
      client.sendNotification("workspace/didChangeConfiguration", { settings: reglages() });
    }
  }));
  client.start().catch(() => {
    vscode.window.showErrorMessage("quarn : le serveur " + serveur + " ne demarre pas (reglage quarn.serveur)");
  });
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
