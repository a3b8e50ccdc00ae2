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
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
process.env.KELVASH_SITE ??= path.join(root, 'build-web/web');
process.env.KELVASH_NPM ??= path.join(root, 'build-web/tests/web/npm');
const { site, serve, launch } = await import('../tests/web/harness.mjs');

const OFFLINE = 'kelvash-playground.html';
// The lesson module, loaded only once a lesson is opened, has a budget of its own.
const LESSON = ['kelvash-lesson.js', 'kelvash-lesson.wasm', 'lesson.js', 'lesson-rules.js'];
const files = readdirSync(site).filter((f) => f !== OFFLINE && !LESSON.includes(f) && statSync(path.join(site, f)).isFile());
const lessonBytes = LESSON.reduce((sum, f) => sum + statSync(path.join(site, f)).size, 0);
const lessonGzipped = LESSON.reduce((sum, f) => sum + gzipSync(readFileSync(path.join(site, f)), { level: 9 }).length, 0);
const offlineBytes = statSync(path.join(site, OFFLINE)).size;
const bytes = files.reduce((sum, f) => sum + statSync(path.join(site, f)).size, 0);
const gzipped = files.reduce((sum, f) => sum + gzipSync(readFileSync(path.join(site, f)), { level: 9 }).length, 0);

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
console.log(`site: ${files.length} files, ${bytes} bytes (${(bytes / 1024).toFixed(1)} KiB), budget 150 KB`);
console.log(`site gzipped: ${gzipped} bytes (${(gzipped / 1024).toFixed(1)} KiB), budget 50 KB`);
console.log(`load to first run shown: median ${median(loads).toFixed(0)} ms of ${LOADS} loads, budget 300 ms`);
console.log(`one step drawn: median ${median(stepTimes).toFixed(2)} ms, slowest ${Math.max(...stepTimes).toFixed(2)} ms`
  + ` of ${stepTimes.length} steps of the 96-character statement, budget 16 ms`);
console.log(`one run of the 96-character statement: ${perRun.toFixed(3)} ms, budget 5 ms`);
console.log(`lesson module (${LESSON.join(', ')}), loaded once a lesson is opened: ${lessonBytes} bytes`
  + ` (${(lessonBytes / 1024).toFixed(1)} KiB), gzipped ${lessonGzipped} bytes (${(lessonGzipped / 1024).toFixed(1)} KiB), budget 45 KB gzipped;`
  + ` load to a lesson shown: median ${median(lessonOpens).toFixed(0)} ms of ${LOADS} loads, budget 500 ms`);
console.log(`offline copy ${OFFLINE}: ${offlineBytes} bytes (${(offlineBytes / 1024).toFixed(1)} KiB), budget 200 KB;`
  + ` first run shown from file://: median ${median(offlineLoads).toFixed(0)} ms of ${LOADS} loads, budget 300 ms`);
