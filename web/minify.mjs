// SPDX-License-Identifier: MIT
// A page script as the site serves it: the same tokens with the comments and
// the indentation left out, so that the site stays small. Every line break
// between two tokens stays a line break, so no statement ends elsewhere
// than in the source; strings and templates are tokens and are kept whole.
// The tokens come from acorn's parser (Debian's node-acorn, which Emscripten
// needs too), which tells a regular expression from a division.
//
//   node minify.mjs <in.js> <out.js>
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
function load(name) {
  try {
    return require(name);
  } catch {
    return require(`/usr/share/nodejs/${name}`);
  }
}
const acorn = load('acorn');

export function minify(source) {
  const tokens = [];
  acorn.parse(source, { ecmaVersion: 'latest', sourceType: 'module', onToken: tokens });
  const licence = /^\/\/ SPDX-License-Identifier: .*\n/.exec(source)?.[0] ?? '';
  let out = licence;
  let at = licence.length;
  for (const { start, end } of tokens) {
    const gap = source.slice(at, start);
    if (out !== licence) out += gap.includes('\n') ? '\n' : gap && ' ';
    out += source.slice(start, end);
    at = end;
  }
  return `${out}\n`;
}

const [input, output] = process.argv.slice(2);
if (input && output) writeFileSync(output, minify(readFileSync(input, 'utf8')));
