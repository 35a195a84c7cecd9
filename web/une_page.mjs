// Writes the page in one file on standard output: index.html with its
// style and its script inlined.
//   node une_page.mjs index.html style.css script.js
import { readFileSync } from "node:fs";

const [page, style, script] = process.argv.slice(2).map((f) => readFileSync(f, "utf8"));
// The script is inlined as it is: esbuild writes no "</script" in it.
if (script.includes("</script")) throw new Error("le script contient </script");
const une = page
  .replace('<link rel="stylesheet" href="style.css">', () => `<style>\n${style}</style>`)
  .replace(/<!-- Fetched while[^]*?crossorigin>\n/, "")
  .replace('<script type="module" src="page.js"></script>', () => `<script type="module">\n${script}</script>`);
if (une === page) throw new Error("index.html n'a pas la forme attendue");
process.stdout.write(une);
