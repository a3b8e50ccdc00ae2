// SPDX-License-Identifier: MIT
// A script or the stylesheet as the site serves it: minified by esbuild
// (Debian's esbuild), names shortened and comments left out, with the
// licence line kept. A page script is served bundled: one file holding the
// modules it imports, so that the page fetches (and a server compresses) one
// file where it would fetch each; the modules given as external (what the
// build makes, and a module loaded only when asked for) stay imports.
//
//   node minify.mjs <in.js|in.css> <out>    (KELVASH_ESBUILD: the esbuild to run)
//   node minify.mjs --bundle <entry.js> <out> [<external module>...]
import { readFileSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

// REUSE-IgnoreStart (the licence lines matched, not this file's)
const LICENCE = { js: /^\/\/ SPDX-License-Identifier: .*\n/, css: /^\/\* SPDX-License-Identifier: .* \*\/\n/ };
// REUSE-IgnoreEnd

function esbuild(args, input) {
  const run = spawnSync(process.env.KELVASH_ESBUILD || 'esbuild', ['--minify', '--charset=utf8', '--log-level=error', ...args],
    { input, encoding: 'utf8', maxBuffer: 1 << 26 });
  if (run.status !== 0) throw new Error(`esbuild: ${run.error ?? run.stderr}`);
  return run.stdout;
}

export function minify(source, loader = 'js') {
  const licence = LICENCE[loader].exec(source)?.[0] ?? '';
  return licence + esbuild([`--loader=${loader}`, ...(loader === 'js' ? ['--format=esm'] : [])], source);
}

// The module `entry` (a file) with every module it imports, but the
// `external` ones (as they are written in its imports, ./x.js), minified.
export function bundle(entry, external = []) {
  const licence = LICENCE.js.exec(readFileSync(entry, 'utf8'))?.[0] ?? '';
  return licence + esbuild(['--bundle', '--format=esm', ...external.map((e) => `--external:${e}`), entry]);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  if (process.argv[2] === '--bundle') {
    const [entry, output, ...external] = process.argv.slice(3);
    writeFileSync(output, bundle(entry, external));
  } else {
    const [input, output] = process.argv.slice(2);
    writeFileSync(output, minify(readFileSync(input, 'utf8'), input.endsWith('.css') ? 'css' : 'js'));
  }
}
