// SPDX-License-Identifier: MIT
// The site's scripts minified: the same program, the same exports.
// Each case is a module whose `result` must come out the same from the
// source and from what the site serves, where a careless minifier breaks it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { readFileSync, readdirSync, mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const page = path.join(here, '../../web/page');
const { minify, bundle } = await import(path.join(here, '../../web/build/minify.mjs'));

const run = async (source) => (await import(`data:text/javascript,${encodeURIComponent(source)}`)).result;

const CASES = {
  'a division beside a regular expression': 'const a = 8 / 2 / 2;\nconst r = /\\/\\/x/g.test("a//x"); // c\nexport const result = [a, r];',
  'a template with line breaks, indentation and what looks like a comment':
    'const n = 2;\nexport const result = `a\n    b ${ n /* two */ + 1 } // kept\n  /* kept */`;',
  'line breaks that end statements': 'let x = 1\nlet y = 1\nx\n++y\nconst f = () => { return /* gone */ 7 }\nexport const result = [x, y, f()]',
  'a comment over lines between two words': 'const a = typeof/* a\n b */"s";\nexport const result = a;',
  'a string holding comment marks and quotes': 'export const result = "/* \\" // */" + \'// \\\' x\';',
};

test('every case means the same minified', async () => {
  for (const [name, source] of Object.entries(CASES)) {
    assert.deepEqual(await run(minify(source)), await run(source), name);
  }
});

test('the page scripts lose their comments, keep the licence line and their exports', () => {
  for (const file of readdirSync(page).filter((f) => f.endsWith('.js'))) {
    const source = readFileSync(path.join(page, file), 'utf8');
    const out = minify(source);
    // REUSE-IgnoreStart (the licence line the minified script keeps, not this file's)
    assert.ok(out.startsWith('// SPDX-License-Identifier: MIT\n'), file);
    // REUSE-IgnoreEnd
    assert.equal(/^\s*\/\//m.test(out.slice(out.indexOf('\n') + 1)), false, `${file} keeps a comment line`);
    assert.ok(out.length < source.length, file);
    const exported = (text) => {
      const names = [...text.matchAll(/\bexport\s+(?:(?:async\s+)?function\*?|const|let|class)\s*([\w$]+)/g)].map((m) => m[1]);
      for (const [, list] of text.matchAll(/\bexport\s*\{([^}]*)\}/g)) {
        names.push(...list.split(',').map((item) => item.trim().split(/\s+as\s+/).at(-1)).filter(Boolean));
      }
      if (/\bexport\s+default\b/.test(text)) names.push('default');
      return new Set(names);
    };
    assert.deepEqual(exported(out), exported(source), `${file}: its exports`);
  }
});

// REUSE-IgnoreStart (the licence lines of the modules bundled, not this file's)
test('a bundle holds the modules its script imports, and only the external ones stay imports', async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'kelvash-bundle-'));
  try {
    const files = {
      'main.js': "// SPDX-License-Identifier: MIT\n// a comment\nimport { two } from './two.js';\nimport made from './made.js';\n"
        + "export const later = () => import('./later.js');\nexport const result = [two, made];",
      'two.js': '// SPDX-License-Identifier: MIT\nexport const two = 2;',
    };
    for (const [name, text] of Object.entries(files)) writeFileSync(path.join(dir, name), text);
    const out = bundle(path.join(dir, 'main.js'), ['./made.js', './later.js']);
    assert.ok(out.startsWith('// SPDX-License-Identifier: MIT\n'));
    assert.equal(/\/\/|\/\*/.test(out.slice(out.indexOf('\n') + 1)), false, 'a comment kept');
    const imported = [...out.matchAll(/\bimport\s*(?:[\w$]+\s*from\s*)?\(?"(\.\/[^"]+)"/g)].map((m) => m[1]);
    assert.deepEqual(imported.sort(), ['./later.js', './made.js']);
    // Run beside the external module, it means what its modules mean (a
    // module by its folder's package.json: Node 18 tells no module by its
    // syntax).
    writeFileSync(path.join(dir, 'package.json'), '{"type": "module"}');
    writeFileSync(path.join(dir, 'made.js'), 'export default 3;');
    writeFileSync(path.join(dir, 'out.mjs'), out);
    assert.deepEqual((await import(path.join(dir, 'out.mjs'))).result, [2, 3]);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
// REUSE-IgnoreEnd
