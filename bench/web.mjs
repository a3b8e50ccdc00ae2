// SPDX-License-Identifier: MIT
// The playground's budget, in headless Chromium on this machine: the size of
// the site, uncompressed and gzipped; the time from the start of the page
// load to the first run shown; the time to draw one step of the stepper; the
// time of one run; and the offline copy (kelvash-playground.html, beside the
// site and counted apart from it): its size and its first run shown when
// opened from disk; and the lesson module, fetched only once a lesson is
// opened, counted apart: its size and the time to a lesson shown.
//
//   node bench/web.mjs          (after cmake --workflow --preset web)
//
// KELVASH_SITE and KELVASH_NPM point it at another build folder's site and
// npm folder.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
process.env.KELVASH_SITE ??= path.join(root, 'build-web/web');
process.env.KELVASH_NPM ??= path.join(root, 'build-web/tests/web/npm');
const { site, serve, launch } = await import('../tests/web/harness.mjs');
// Which files count for each size, how it is measured and its budget: the
// same as the suite's budgets test.
const { sizes, BUDGETS, OFFLINE } = await import('../tests/web/budgets.mjs');

const measured = sizes(site);
const budget = (bytes) => `budget ${bytes / 1000} KB`;

const LONG = `printcal([${'9'.repeat(40)}+${'7'.repeat(40)}-5]);`;
const LOADS = 5;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serve();
const browser = await launch();
const loads = [];
const offlineLoads = [];
let perRun = 0;
let stepTimes = [];
const lessonOpens = [];
try {
  for (let i = 0; i < LOADS; i += 1) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.kelvashPlayground !== undefined);
    // firstRun resolves with performance.now() once the first run is on screen,
    // counted from the start of the navigation.
    loads.push(await page.evaluate(() => window.kelvashPlayground.firstRun));
    if (i === LOADS - 1) {
      perRun = await page.evaluate(async (text) => {
        const input = new TextEncoder().encode(text);
        const runs = 200;
        const start = performance.now();
        for (let n = 0; n < runs; n += 1) await window.kelvashPlayground.run(input, 'run');
        return (performance.now() - start) / runs;
      }, LONG);
      // Every step of the longest scan, each until its layout is done.
      await page.fill('#statement', LONG);
      const shown = await page.getAttribute('#output', 'data-run');
      await page.click('#run');
      await page.waitForFunction((n) => document.getElementById('output').dataset.run !== n, shown);
      stepTimes = await page.evaluate(() => {
        const forward = document.getElementById('step-forward');
        const last = Number(document.getElementById('scan').getAttribute('aria-valuemax'));
        const times = [];
        for (let k = 0; k < last; k += 1) {
          const start = performance.now();
          forward.click();
          document.body.getBoundingClientRect();
          times.push(performance.now() - start);
        }
        return times;
      });
    }
    // A shipped lesson opened by its address: from the start of the page
    // load to its exercises shown, the lesson module fetched on the way.
    await page.goto(`${server.url}?lesson=lessons/language.md`);
    await page.waitForSelector('[data-exercise]');
    lessonOpens.push(await page.evaluate(() => performance.now()));
    await context.close();
  }
  for (let i = 0; i < LOADS; i += 1) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, offline: true });
    const page = await context.newPage();
    await page.goto(`file://${path.join(site, OFFLINE)}`);
    await page.waitForFunction(() => window.kelvashPlayground !== undefined);
    offlineLoads.push(await page.evaluate(() => window.kelvashPlayground.firstRun));
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
const { first, lesson, offline } = measured;
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
console.log(`site (the first load): ${first.files.length} files, ${first.bytes} bytes (${kib(first.bytes)}), ${budget(BUDGETS.first)}`);
console.log(`site gzipped: ${first.gzipped} bytes (${kib(first.gzipped)}), ${budget(BUDGETS.firstGzipped)}`);
console.log(`load to first run shown: median ${median(loads).toFixed(0)} ms of ${LOADS} loads, budget 300 ms`);
console.log(`one step drawn: median ${median(stepTimes).toFixed(2)} ms, slowest ${Math.max(...stepTimes).toFixed(2)} ms`
  + ` of ${stepTimes.length} steps of the 96-character statement, budget 16 ms`);
console.log(`one run of the 96-character statement: ${perRun.toFixed(3)} ms, budget 5 ms`);
console.log(`lesson module (${lesson.files.join(', ')}), loaded once a lesson is opened: ${lesson.bytes} bytes`
  + ` (${kib(lesson.bytes)}), gzipped ${lesson.gzipped} bytes (${kib(lesson.gzipped)}), ${budget(BUDGETS.lessonGzipped)} gzipped;`
  + ` load to a lesson shown: median ${median(lessonOpens).toFixed(0)} ms of ${LOADS} loads, budget 500 ms`);
console.log(`offline copy ${OFFLINE}: ${offline.bytes} bytes (${kib(offline.bytes)}), ${budget(BUDGETS.offline)};`
  + ` first run shown from file://: median ${median(offlineLoads).toFixed(0)} ms of ${LOADS} loads, budget 300 ms`);
