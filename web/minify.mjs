// SPDX-License-Identifier: MIT
// A script as the site serves it: minified by esbuild (Debian's esbuild),
// names shortened and comments left out, with the licence line kept.
//
//   node minify.mjs <in.js> <out.js>        (KELVASH_ESBUILD: the esbuild to run)
import { readFileSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

export function minify(source) {
  // REUSE-IgnoreStart (the script's licence line, matched, not this file's)
  const licence = /^\/\/ SPDX-License-Identifier: .*\n/.exec(source)?.[0] ?? '';
  // REUSE-IgnoreEnd
  const esbuild = spawnSync(process.env.KELVASH_ESBUILD || 'esbuild',
    ['--minify', '--format=esm', '--loader=js', '--charset=utf8', '--log-level=error'],
    { input: source, encoding: 'utf8', maxBuffer: 1 << 26 });
  if (esbuild.status !== 0) throw new Error(`esbuild: ${esbuild.error ?? esbuild.stderr}`);
  return licence + esbuild.stdout;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [input, output] = process.argv.slice(2);
  writeFileSync(output, minify(readFileSync(input, 'utf8')));
}
