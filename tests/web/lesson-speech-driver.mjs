// SPDX-License-Identifier: MIT
// What a screen-reader user does in a lesson, for orca_speech.sh to hear:
// the first exercise of the shipped language lesson, its box reached and
// answered wrong: a verdict and the hint it opens. Each action is marked
// (ORCA_MARKS) before it is done.
//
//   node lesson-speech-driver.mjs
import { appendFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { launch, serve } from './harness.mjs';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const mark = (name) => appendFileSync(process.env.ORCA_MARKS, `${Date.now()} ${name}\n`);
const server = await serve();
const browser = await launch({ heard: true });
try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(`${server.url}?lesson=lessons/language.md`);
  await page.waitForSelector('[data-exercise="first"]');
  await pause(3000);
  execFileSync('xdotool', ['key', 'ctrl']);
  await pause(1000);
  mark('exercise');
  await page.focus('[data-exercise="first"] .answer');
  await pause(5000);
  mark('type');
  await page.keyboard.type('printcal([3+3]);');
  await pause(1500);
  mark('tab');
  await page.keyboard.press('Tab');
  await pause(2000);
  mark('check');
  await page.keyboard.press('Enter');
  await pause(6000);
  mark('end');
} finally {
  await browser.close();
  await server.close();
}
