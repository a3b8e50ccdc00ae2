// SPDX-License-Identifier: MIT
// The offline copy, kelvash-playground.html, opened from disk as a classroom
// without a network opens it: it asks for nothing but itself, runs the real
// interpreter, and shows the same run as the served page. The way it is put
// together is checked in node on small modules.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, copyFileSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { site, launch, andRun, runStatement, openPlayground, serve } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { bundle } = await import(path.join(here, '../../web/build/single_file.mjs'));
const scratch = mkdtempSync(path.join(tmpdir(), 'kelvash-offline-'));
let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// Modules as files in a map, bundled and run: what the entry ends with.
async function runBundle(files) {
  const read = (file) => files[file];
  const resolve = (_from, specifier) => specifier.slice(2);
  const code = bundle('main.js', read, resolve);
  const source = `${code}\nexport const result = __module${Object.keys(files).length - 1}.result;`;
  return (await import(`data:text/javascript,${encodeURIComponent(source)}`)).result;
}

test('the modules are joined each in its own scope, with every form of import the page uses', async () => {
  const result = await runBundle({
    'a.js': 'const shared = "a";\nexport function twice(x) { return x * 2; }\nexport const name = shared;\nexport default 7;',
    'b.js': 'import seven, { twice as double } from \'./a.js\';\nconst shared = "b";\nconst local = double(seven);\nexport { local as value, shared };',
    'c.js': 'import * as a from "./a.js";\nexport let late = 0;\nlate = await Promise.resolve(a.twice(1));',
    'main.js': 'import { value, shared } from \'./b.js\';\nimport {\n  name,\n} from \'./a.js\';\nimport { late } from \'./c.js\';\nimport \'./c.js\';\nexport const result = [value, shared, name, late];',
  });
  assert.deepEqual(result, [14, 'b', 'a', 2]);
});

test('a module imported by import() runs once asked for, once, sharing the modules the page has', async () => {
  const files = {
    'a.js': 'export const log = [];',
    'e.js': "import { log } from './a.js';\nlog.push('e');\nexport const e = 1;",
    'd.js': "import { log } from './a.js';\nimport { e } from './e.js';\nlog.push('d');\nexport const d = e + 1;",
    'main.js': "import { log } from './a.js';\nconst load = () => import('./d.js');\nconst before = [...log];\n"
      + 'const [one, two] = [await load(), await load()];\nexport const result = [before, one.d, one === two, log];',
  };
  const code = bundle('main.js', (f) => files[f], (_from, s) => s.slice(2));
  // The page's modules are a.js and main.js: main.js is the second.
  const source = `${code}\nexport const result = __module1.result;`;
  const { result } = await import(`data:text/javascript,${encodeURIComponent(source)}`);
  assert.deepEqual(result, [[], 2, true, ['e', 'd']]);
});

test('modules that import each other in a cycle are refused', () => {
  const files = { 'main.js': "import { b } from './b.js';\nexport const a = 1;", 'b.js': "import { a } from './main.js';\nexport const b = 2;" };
  assert.throws(() => bundle('main.js', (f) => files[f], (_from, s) => s.slice(2)), /cycle/);
});

test('opened from disk, alone in a folder, it runs and asks for nothing but itself', async () => {
  const file = path.join(scratch, 'kelvash-playground.html');
  copyFileSync(path.join(site, 'kelvash-playground.html'), file);
  const url = `file://${file}`;
  const context = await browser.newContext({ offline: true, viewport: { width: 360, height: 740 } });
  const requests = [];
  const errors = [];
  context.on('request', (request) => requests.push(request.url()));
  try {
    const page = await context.newPage();
    page.on('pageerror', (error) => errors.push(error));
    await page.goto(url);
    await page.waitForFunction(() => window.kelvashPlayground !== undefined);
    const firstRun = await page.evaluate(() => window.kelvashPlayground.firstRun);
    console.log(`# first result shown from file:// after ${firstRun.toFixed(0)} ms`);
    assert.equal(await page.isVisible('#unserved'), false);
    assert.match(await page.textContent('#result .verdict'), /Accepted — results: 15/);
    await runStatement(page, 'printcal([2147483647+1]);');
    assert.match(await page.textContent('#result .verdict'), /results: -2147483648/);
    await andRun(page, () => page.click('#tokens'));
    assert.match(await page.textContent('#output'), /AFTER TOKEN TO FIND NULL: NULL/);
    await page.keyboard.press('End');
    // No page of another site can load a file of this computer: no embed code, and why.
    assert.equal(await page.isDisabled('#copy-embed'), true);
    assert.match(await page.textContent('#embed-note'), /served over HTTP/);
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.click('#share');
    // The note follows the clipboard's write, which is not done at the click.
    await page.waitForFunction(() => document.getElementById('share-note').textContent !== '');
    assert.equal(await page.textContent('#share-note'), 'Link copied: it opens this statement in this copy of the playground, on this computer.');
    assert.ok((await page.evaluate(() => navigator.clipboard.readText())).startsWith(`${url}#s=`));
    // A lesson opened from disk is played, its module inside the file too.
    await page.setInputFiles('#lesson-file', path.join(here, '../../examples/lessons/files.md'));
    await page.waitForSelector('[data-exercise="line-feed"][data-state="new"]');
    for (const [text, state] of [['printcal([12+3]);\\r', 'tried'], ['printcal([12+3]);', 'done']]) {
      await page.fill('[data-exercise="line-feed"] .answer', text);
      await page.click('[data-exercise="line-feed"] .check');
      await page.waitForSelector(`[data-exercise="line-feed"][data-state="${state}"]`);
    }
    assert.equal(await page.$$eval('[data-exercise="line-feed"] [data-hint]', (e) => e.length), 1);
    assert.deepEqual(requests.filter((u) => u !== url && !u.startsWith('data:')), []);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('it shows the same run as the served page, and holds no path of the build', async () => {
  const text = 'printcal([1\n20-7]);';
  const shown = async (url) => {
    const { page, context } = await openPlayground(browser, url);
    try {
      await runStatement(page, text);
      return await page.$eval('main', (m) => [m.querySelector('#result').textContent, m.querySelector('#output').innerHTML,
        m.querySelector('#scan').innerHTML, m.querySelector('#step-list').innerHTML]);
    } finally {
      await context.close();
    }
  };
  const server = await serve();
  try {
    assert.deepEqual(await shown(`file://${path.join(site, 'kelvash-playground.html')}`), await shown(server.url));
  } finally {
    await server.close();
  }
  const html = readFileSync(path.join(site, 'kelvash-playground.html'), 'utf8');
  assert.equal(html.includes(path.dirname(site)), false);
});
