// SPDX-License-Identifier: MIT
// What a screen-reader user does on the stepper, for orca-speech.sh to hear:
// steps 1 to 4 on the strip, Play from step 4 to the end, then a predict
// answer checked. Each action is marked (ORCA_MARKS) before it is done.
//
//   node speech-driver.mjs [URL]   (default: the site served from KELVASH_SITE)
import { appendFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { launch, serve } from './harness.mjs';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const mark = (name) => appendFileSync(process.env.ORCA_MARKS, `${Date.now()} ${name}\n`);
const server = process.argv[2] ? null : await serve();
const browser = await launch({ heard: true });
try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(process.argv[2] ?? server.url);
  await page.evaluate(() => window.kelvashPlayground.firstRun);
  await page.selectOption('#step-speed', { label: 'Fast' });
  await pause(3000);
  // The screen reader reads a page through once it loads; a key pressed
  // stops it, as a listener's first key does (Control: stop speaking).
  execFileSync('xdotool', ['key', 'ctrl']);
  await pause(1000);
  mark('focus');
  await page.focus('#scan');
  await pause(4000);
  for (let k = 1; k <= 4; k += 1) {
    mark(`step ${k}`);
    await page.keyboard.press('ArrowRight');
    await pause(2500);
  }
  mark('play');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => document.getElementById('step-play').textContent === 'Play', null, { timeout: 20000 });
  await pause(3000);
  mark('home');
  await page.keyboard.press('Home');
  await pause(2000);
  mark('predict');
  await page.check('#predict');
  await page.focus('#scan');
  await pause(3000);
  mark('ask');
  await page.keyboard.press('ArrowRight');
  await pause(3000);
  mark('answer');
  await page.keyboard.press('ArrowDown'); // "not a digit", the right answer for ';'
  await pause(1500);
  mark('check');
  await page.keyboard.press('Enter');
  await pause(5000);
  mark('end');
} finally {
  await browser.close();
  await server?.close();
}
