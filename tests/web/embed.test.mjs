// SPDX-License-Identifier: MIT
// The embed view as a course page holds it: the snippet from Copy embed code
// put in a page of another site, and the view driven inside its frame:
// read-only, the result and the stepper, Open in the playground; axe-core
// finds no WCAG 2.1 AA violation in it in either colour scheme.
import { test } from 'node:test';
import { createServer } from 'node:http';
import assert from 'node:assert/strict';
import { playgroundSuite } from './harness.mjs';
import { violations } from './axe.mjs';
import { formatLink } from '../../web/page/link.js';

const suite = playgroundSuite();
const STATEMENT = 'printcal([4\n5+6]);';
const hash = formatLink({ bytes: new TextEncoder().encode(STATEMENT) });

test('the embed code, put in a page of another site, shows a read-only stepper that opens the playground', (t) => suite.withPage(async (page, context) => {
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.fill('#statement', STATEMENT);
  await page.click('#copy-embed');
  await page.waitForFunction(() => document.getElementById('share-note').textContent !== '');
  assert.equal(await page.textContent('#share-note'), 'Embed code copied: an iframe that shows this statement, read-only.');
  const code = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(code, /^<iframe src="[^"]+" title="kelvash playground" [^<>]*><\/iframe>$/);
  assert.equal(/src="([^"]+)"/.exec(code)[1].replaceAll('&amp;', '&'), `${suite.server.url}?embed${hash}`);

  // The course's own site: another origin than the playground's.
  const lesson = `<!doctype html><html lang="en"><title>Lesson 3</title><h1>Lesson 3: only the last line</h1>${code}<p>Step through it.</p>`;
  const host = createServer((request, response) => response.writeHead(200, { 'content-type': 'text/html' }).end(lesson));
  await new Promise((resolve) => host.listen(0, '127.0.0.1', resolve));
  t.after(() => new Promise((resolve) => host.close(resolve)));
  const course = await context.newPage();
  const errors = [];
  course.on('pageerror', (error) => errors.push(error));
  await course.goto(`http://localhost:${host.address().port}/lesson-3.html`);
  const frame = await (await course.waitForSelector('iframe')).contentFrame();
  await frame.waitForFunction(() => window.kelvashPlayground !== undefined);
  await frame.evaluate(() => window.kelvashPlayground.firstRun);

  assert.equal(await frame.inputValue('#statement'), STATEMENT);
  assert.match(await frame.textContent('#result .verdict'), /Accepted — results: 11/);
  for (const hidden of ['#programs', '#output', '#examples', '#table', '#share', '#save-tf', '#file', '#lesson-open']) {
    assert.equal(await frame.isVisible(hidden), false, `${hidden} is left out`);
  }
  await frame.focus('#statement');
  await course.keyboard.type('xyz');
  assert.equal(await frame.inputValue('#statement'), STATEMENT, 'the statement cannot be edited');
  assert.equal(await frame.getAttribute('#statement', 'aria-readonly'), 'true');
  for (let i = 0; i < 4; i += 1) await frame.click('#step-forward');
  assert.match(await frame.textContent('#step-text'), /^Step 4 of 7: '6' at position 14/);

  const open = frame.locator('#open-playground');
  assert.equal(await open.isVisible(), true);
  const [opened] = await Promise.all([context.waitForEvent('page'), open.click()]);
  await opened.waitForFunction(() => window.kelvashPlayground !== undefined);
  await opened.evaluate(() => window.kelvashPlayground.firstRun);
  assert.equal(new URL(opened.url()).search, '');
  assert.equal(await opened.inputValue('#statement'), STATEMENT);
  assert.equal(await opened.getAttribute('#scan', 'aria-valuenow'), '4', 'it opens at the step the view showed');
  assert.equal(await opened.isVisible('#run'), true);
  assert.equal(await opened.isVisible('#open-playground'), false);
  assert.deepEqual(errors, []);
}));

for (const colorScheme of ['light', 'dark']) {
  test(`axe-core finds no WCAG 2.1 AA violation in the embed view, ${colorScheme} scheme, at 360 px`, (t) => suite.withPage(async (page) => {
    assert.deepEqual(await violations(page), []);
    await page.click('#step-forward');
    assert.deepEqual(await violations(page), []);
  }, { hash: `?embed${hash}`, colorScheme, viewport: { width: 360, height: 640 } }));
}
