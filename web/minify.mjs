// SPDX-License-Identifier: MIT
// A script or the stylesheet as the site serves it: minified by esbuild
// (Debian's esbuild), names shortened and comments left out, with the
// licence line kept.
//
//   node minify.mjs <in.js|in.css> <out>    (KELVASH_ESBUILD: the esbuild to run)
import { readFileSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

// REUSE-IgnoreStart (the licence lines matched, not this file's)
const LICENCE = { js: /^\/\/ SPDX-License-Identifier: .*\n/, css: /^\/\* SPDX-License-Identifier: .* \*\/\n/ };
// REUSE-IgnoreEnd

export function minify(source, loader = 'js') {
  const licence = LICENCE[loader].exec(source)?.[0] ?? '';
  const esbuild = spawnSync(process.env.KELVASH_ESBUILD || 'esbuild',
    ['--minify', `--loader=${loader}`, ...(loader === 'js' ? ['--format=esm'] : []), '--charset=utf8', '--log-level=error'],
    { input: source, encoding: 'utf8', maxBuffer: 1 << 26 });
  if (esbuild.status !== 0) throw new Error(`esbuild: ${esbuild.error ?? esbuild.stderr}`);
  return licence + esbuild.stdout;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [input, output] = process.argv.slice(2);
  writeFileSync(output, minify(readFileSync(input, 'utf8'), input.endsWith('.css') ? 'css' : 'js'));
}
