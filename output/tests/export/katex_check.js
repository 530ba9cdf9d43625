// node katex_check.js KATEX_MODULE FILE: parses every line of FILE as display math with
// KaTeX, strictly (an unknown command or Unicode text in math mode is an error), and
// lists the lines that fail. Exit status 1 when any fails.
"use strict";
const katex = require(process.argv[2]);
const lines = require("fs").readFileSync(process.argv[3], "utf8").split("\n").filter((l) => l.length);
let failed = 0;
for (const line of lines) {
  try {
    katex.renderToString(line, { displayMode: true, throwOnError: true, strict: "error" });
  } catch (e) {
    failed++;
    console.log("FAIL " + JSON.stringify(line) + "\n  " + e.message);
  }
}
console.log(`${lines.length - failed} of ${lines.length} formulas parsed`);
process.exit(failed ? 1 : 0);
