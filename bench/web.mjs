// SPDX-License-Identifier: MIT
// The playground's budget: the size of the site, the time from the start of
// the page load to the first run shown, and the time of one run, in headless
// Chromium on this machine.
//
//   node bench/web.mjs          (after cmake --workflow --preset web)
import { readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
process.env.KELVASH_SITE ??= path.join(root, 'build-web/web');
process.env.KELVASH_NPM ??= path.join(root, 'build-web/tests/web/npm');
const { site, serve, launch } = await import('../tests/web/harness.mjs');

const files = readdirSync(site).filter((f) => statSync(path.join(site, f)).isFile());
const bytes = files.reduce((sum, f) => sum + statSync(path.join(site, f)).size, 0);

const server = await serve();
const browser = await launch();
const loads = [];
let perRun = 0;
try {
  for (let i = 0; i < 5; i += 1) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.kelvashPlayground !== undefined);
    // firstRun resolves with performance.now() once the first run is on screen,
    // counted from the start of the navigation.
    loads.push(await page.evaluate(() => window.kelvashPlayground.firstRun));
    if (i === 4) {
      perRun = await page.evaluate(async () => {
        const bytes = new TextEncoder().encode(`printcal([${'9'.repeat(40)}+${'7'.repeat(40)}-5]);`);
        const runs = 200;
        const start = performance.now();
        for (let n = 0; n < runs; n += 1) await window.kelvashPlayground.run(bytes, 'run');
        return (performance.now() - start) / runs;
      });
    }
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
loads.sort((a, b) => a - b);
console.log(`site: ${files.length} files, ${bytes} bytes (${(bytes / 1024).toFixed(1)} KiB), budget 150 KB`);
console.log(`load to first run shown: median ${loads[2].toFixed(0)} ms of 5 loads, budget 300 ms`);
console.log(`one run of the 96-character statement: ${perRun.toFixed(3)} ms, budget 5 ms`);
