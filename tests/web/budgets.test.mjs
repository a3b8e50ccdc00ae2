// SPDX-License-Identifier: MIT
// The playground's sizes held to their budgets (budgets.mjs, which the bench
// reports from too). Sizes depend on the build alone, so this is exact; and
// the files counted for each figure are the files the browser fetches for it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { site, serve, launch } from './harness.mjs';
import { sizes, figures } from './budgets.mjs';

const measured = sizes(site);

test('every size is within its budget', (t) => {
  for (const { name, bytes, budget } of figures(measured)) t.diagnostic(`${name}: ${bytes} bytes, budget ${budget}`);
  const over = figures(measured).filter(({ bytes, budget }) => bytes > budget)
    .map(({ name, bytes, budget }) => `${name}: ${bytes} bytes, over its budget of ${budget} by ${bytes - budget}`);
  assert.deepEqual(over, []);
});

test('the first load fetches the files counted for it, a lesson opened the lesson module', async () => {
  const server = await serve();
  const browser = await launch();
  try {
    // The files of the site a page fetches, from its address on.
    const fetched = async (address, shown) => {
      const context = await browser.newContext();
      const page = await context.newPage();
      const files = new Set();
      page.on('request', (request) => {
        if (request.url().startsWith(server.url)) files.add(decodeURIComponent(new URL(request.url()).pathname.slice(1)));
      });
      await page.goto(`${server.url}${address}`);
      await shown(page);
      await context.close();
      return [...files].map((f) => f || 'index.html').sort();
    };
    const first = await fetched('', async (page) => {
      await page.waitForFunction(() => window.kelvashPlayground !== undefined);
      await page.evaluate(() => window.kelvashPlayground.firstRun);
    });
    assert.deepEqual(first, measured.first.files);
    const lesson = await fetched('?lesson=lessons/language.md', (page) => page.waitForSelector('[data-exercise]'));
    assert.deepEqual(lesson, [...measured.first.files, ...measured.lesson.files, 'lessons/language.md'].sort());
  } finally {
    await browser.close();
    await server.close();
  }
});
