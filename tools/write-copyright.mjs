#!/usr/bin/env node
// Writes the Debian copyright file: ours (packaging/copyright), then a paragraph per licence text of the
// page's run-time npm packages, whose code the executable embeds. Usage: tools/write-copyright.mjs <output>
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const web = join(root, "web");

// For the few packages that name their licence but ship no text of it.
const standardTexts = {
  MIT: `Permission is hereby granted, free of charge, to any person obtaining a copy of this software and
associated documentation files (the "Software"), to deal in the Software without restriction, including
without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is furnished to do so, subject to the
following conditions:

The above copyright notice and this permission notice shall be included in all copies or substantial
portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT
LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO
EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER
IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE
USE OR OTHER DEALINGS IN THE SOFTWARE.`,
  ISC: `Permission to use, copy, modify, and/or distribute this software for any purpose with or without fee is
hereby granted, provided that the above copyright notice and this permission notice appear in all copies.

THE SOFTWARE IS PROVIDED "AS IS" AND THE AUTHOR DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS SOFTWARE
INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL THE AUTHOR BE LIABLE FOR
ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF
USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF
OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.`,
};

function declaredLicence(manifest) {
  const declared = manifest.license?.type ?? manifest.license ?? manifest.licenses?.[0]?.type;
  // SPDX "(A OR B)" is Debian's "A or B".
  return typeof declared === "string" ? declared.replace(/[()]/g, "").replace(/ OR /g, " or ").replace(/ AND /g, " and ") : undefined;
}

// Debian ships the Apache licence; policy has copyright files point to it rather than repeat it.
function referToCommonLicences(text) {
  const start = text.search(/^\s*Apache License\s*\n\s*Version 2\.0, January 2004/m);
  if (start < 0) return text;
  return `${text.slice(0, start)}On Debian systems the full text of the Apache License, Version 2.0 is in\n/usr/share/common-licenses/Apache-2.0.`.trim();
}

function licenceText(folder) {
  const file = readdirSync(folder).find((name) => /^(licen[cs]e|copying)(\.|-|$)/i.test(name));
  return file && referToCommonLicences(readFileSync(join(folder, file), "utf8").replace(/\r/g, "").trim());
}

// Run-time packages of the page, as the lock file lists them.
function runtimePackages() {
  const lock = JSON.parse(readFileSync(join(web, "package-lock.json"), "utf8"));
  return Object.entries(lock.packages)
    .filter(([path, entry]) => path !== "" && !entry.dev && !entry.devOptional)
    .map(([path]) => {
      const folder = join(web, path);
      const manifest = JSON.parse(readFileSync(join(folder, "package.json"), "utf8"));
      const text = licenceText(folder);
      const name = declaredLicence(manifest) ?? (/Permission is hereby granted, free of charge/.test(text) ? "MIT" : "other");
      return { files: `web/${path}/*`, name, text: text ?? standardTexts[name] ?? `Named "${name}" by the package, without text.` };
    });
}

const field = (text) =>
  text
    .split("\n")
    .map((line) => (line.trim() === "" ? " ." : ` ${line.trimEnd()}`))
    .join("\n");

function paragraphs(packages) {
  const byText = new Map();
  for (const entry of packages) {
    const key = `${entry.name}\n${entry.text}`;
    if (!byText.has(key)) byText.set(key, { ...entry, files: [] });
    byText.get(key).files.push(entry.files);
  }
  return [...byText.values()].map(({ files, name, text }) => {
    const holders = text.split("\n").filter((line) => /^\s*(copyright\s+(?!notice|license|holder|owner|and\b|of\b|\[)|\(c\)\s*\d|©)/i.test(line)).map((line) => line.trim());
    return [
      `Files: ${files.join("\n ")}`,
      `Copyright: ${holders.length ? holders.join("\n ") : "the authors of these packages"}`,
      `License: ${name}`,
      field(text),
    ].join("\n");
  });
}

const ours = readFileSync(join(root, "packaging/copyright"), "utf8").trimEnd();
writeFileSync(process.argv[2], [ours, ...paragraphs(runtimePackages())].join("\n\n") + "\n");
