// SPDX-License-Identifier: MIT
// What a screen-reader user does in a lesson, for orca_speech.sh to hear:
// the first exercise of the shipped language lesson, its box reached and
// answered wrong: a verdict and the hint it opens. Each action is marked
// (ORCA_MARKS) before it is done, and the next waits until Orca has said
// what this one makes it say.
//
//   node lesson-speech-driver.mjs   (the site served from KELVASH_SITE)
import { listen } from './listener.mjs';

await listen('?lesson=lessons/language.md', (page) => page.waitForSelector('[data-exercise="first"]'),
  async ({ page, mark, heard }) => {
    mark('exercise');
    await page.focus('[data-exercise="first"] .answer');
    await heard('Write a statement that prints');
    mark('type');
    await page.keyboard.type('printcal([3+3]);');
    mark('tab');
    await page.keyboard.press('Tab');
    await heard('Check push button');
    mark('check');
    await page.keyboard.press('Enter');
    await heard('Not yet:', 'Hint 1:');
  });
