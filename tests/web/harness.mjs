// SPDX-License-Identifier: MIT
// What the browser tests share: the site served on 127.0.0.1 by a server of
// their own, and headless Chromium driven by playwright-core.
//
// Environment: KELVASH_SITE (the built site), KELVASH_NPM (the folder whose
// node_modules holds playwright-core), CHROMIUM (the browser; default: the
// first chromium on PATH, then /usr/bin/chromium).
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { readFile, stat } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';

export const site = path.resolve(process.env.KELVASH_SITE ?? 'build-web/web');
const npm = path.resolve(process.env.KELVASH_NPM ?? path.dirname(new URL(import.meta.url).pathname));
const { chromium } = createRequire(path.join(npm, 'package.json'))('playwright-core');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

// A static file server for the site alone, on a free loopback port; and
// /moved?to=ADDRESS answers a redirection to ADDRESS.
export async function serve() {
  const server = createServer(async (request, response) => {
    const asked = new URL(request.url, 'http://localhost');
    if (asked.pathname === '/moved') {
      response.writeHead(302, { location: asked.searchParams.get('to') }).end();
      return;
    }
    const name = decodeURIComponent(asked.pathname);
    const file = path.join(site, name.endsWith('/') ? `${name}index.html` : name);
    try {
      if (!file.startsWith(site + path.sep) || !(await stat(file)).isFile()) throw new Error('not found');
      const body = await readFile(file);
      response.writeHead(200, { 'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((resolve) => server.close(resolve)) };
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (dir && existsSync(candidate)) return candidate;
  }
  return '/usr/bin/chromium';
}

// How long any wait on the browser may take (a page to load, a state to be
// shown, an action to be done): each ends as soon as what it waits for has
// happened, and the bound is far above any machine's need.
export const BOUND = 120_000;
const STARTS = 3;

// Chromium with nothing of its own reaching out to the network; `heard`,
// headful with its accessibility tree on, for a screen reader to read.
// A browser that does not start is the browser's failure, not the page's:
// before any test has used it, it is started again, and each start again
// is told on standard error; after three, the error says it was Chromium.
// Every context it makes waits up to BOUND.
export async function launch({ heard = false } = {}) {
  let browser;
  for (let start = 1; browser === undefined; start += 1) {
    try {
      browser = await chromium.launch({
        executablePath: chromiumPath(),
        headless: !heard,
        timeout: BOUND,
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
          '--disable-component-update', '--disable-sync', ...(heard ? ['--force-renderer-accessibility', '--no-sandbox'] : [])],
      });
    } catch (error) {
      if (start >= STARTS) {
        throw new Error(`Chromium did not start in ${STARTS} starts, the browser's failure and not the page's; the last said: ${error.message}`);
      }
      process.stderr.write(`harness: Chromium did not start (${error.message.split('\n')[0]}); starting it again (${start + 1} of ${STARTS})\n`);
    }
  }
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const context = await newContext(options);
    context.setDefaultTimeout(BOUND);
    return context;
  };
  return browser;
}

// Holds the page's clock (installed by openPlayground's `clock` option) where
// it is: from then on its timers fire only as the test moves it on. The
// clock runs until it is held, so the time asked for may have passed on a
// busy machine before the call arrives ("Cannot fast-forward to the past"):
// it is asked again a little further on, as that much time passed anyway.
export async function holdClock(page) {
  for (let ahead = 1; ; ahead *= 10) {
    try {
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + ahead);
      return;
    } catch (error) {
      if (!/past/.test(error.message) || ahead >= 10_000) throw error;
    }
  }
}

// A page on the playground, failing the test on any error the page throws.
// With `clock`, the page's timers run on a clock the test can hold and move
// on (context.clock), installed before the page's scripts start.
export async function openPlayground(browser, url, { clock = false, ...options } = {}) {
  const context = await browser.newContext(options);
  if (clock) await context.clock.install();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(new Error(message.text()));
  });
  await page.goto(url);
  await page.waitForFunction(() => window.kelvashPlayground !== undefined);
  await page.evaluate(() => window.kelvashPlayground.firstRun);
  return { page, context, errors };
}

// kelvashPlayground.run inside the page, with plain arrays across the bridge:
// the record of the run, its output as a Buffer.
export async function runInPage(page, bytes, mode) {
  const result = await page.evaluate(async ([data, m]) => {
    const r = await window.kelvashPlayground.run(new Uint8Array(data), m);
    return { ...r, stdout: Array.from(r.stdout) };
  }, [Array.from(bytes), mode]);
  return { ...result, stdout: Buffer.from(result.stdout) };
}

// Does what `action` does on the page and waits until the run it starts is
// on screen: #output counts the runs it has shown in data-run.
export async function andRun(page, action) {
  const shown = Number(await page.getAttribute('#output', 'data-run'));
  await action();
  await page.waitForFunction((n) => Number(document.getElementById('output').dataset.run) > n, shown);
}

// A test file's server and browser, started before its tests and stopped
// after them; with `shared`, one page on the playground for all of them.
export function playgroundSuite({ shared = false } = {}) {
  const suite = { server: null, browser: null, playground: null };
  before(async () => {
    suite.server = await serve();
    suite.browser = await launch();
    if (shared) suite.playground = await openPlayground(suite.browser, suite.server.url);
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  // A fresh page for a test, closed with it; no page error may occur.
  suite.withPage = async (fn, { hash = '', ...options } = {}) => {
    const opened = await openPlayground(suite.browser, suite.server.url + hash, options);
    try {
      await fn(opened.page, opened.context);
      assert.deepEqual(opened.errors, []);
    } finally {
      await opened.context.close();
    }
  };
  return suite;
}

// Types a statement and clicks a program's button, and waits for its run.
export async function runStatement(page, text, button = '#run') {
  await page.fill('#statement', text);
  await andRun(page, () => page.click(button));
}
