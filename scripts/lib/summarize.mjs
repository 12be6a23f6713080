// Sums the JUnit reports of every test layer into one line; exits non-zero when anything failed
// or a layer left no report.
import { readFileSync } from "node:fs";
import { join } from "node:path";

const folder = process.argv[2];
const layers = ["unit.xml", "page.xml", "browser.xml", "shell.xml", "package.xml"];
let passed = 0;
let failed = 0;

for (const layer of layers) {
  let xml;
  try {
    xml = readFileSync(join(folder, layer), "utf8");
  } catch {
    console.log(`${layer}: no report`);
    failed += 1;
    continue;
  }
  for (const testCase of xml.split(/<testcase\b/).slice(1)) {
    if (/<(failure|error)\b/.test(testCase)) failed += 1;
    else if (!/<skipped\b/.test(testCase)) passed += 1;
  }
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
