// SPDX-License-Identifier: MIT
// What a screen-reader user does on the stepper, for orca_speech.sh to hear:
// steps 1 to 4 on the strip, Play from step 4 to the end, Home, then a
// predict answer checked. Each action is marked (ORCA_MARKS) before it is
// done, and the next waits until Orca has said what this one makes it say.
//
//   node speech-driver.mjs   (the site served from KELVASH_SITE)
import { listen } from './listener.mjs';

await listen('', (page) => page.selectOption('#step-speed', { label: 'Fast' }), async ({ page, mark, heard }) => {
  mark('focus');
  await page.focus('#scan');
  // Orca enters its focus mode on the strip, and says so last.
  await heard('The scan runs right to left', 'Focus mode');
  for (let k = 1; k <= 4; k += 1) {
    mark(`step ${k}`);
    await page.keyboard.press('ArrowRight');
    await heard(`Step ${k} of 17`);
  }
  // Play starts as Space is pressed and has ended once the button that
  // showed Pause shows Play again: the labels it shows are kept as they come.
  await page.evaluate(() => {
    const button = document.getElementById('step-play');
    window.playLabels = [];
    new MutationObserver(() => window.playLabels.push(button.textContent))
      .observe(button, { childList: true, characterData: true, subtree: true });
  });
  mark('play');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => {
    const shown = window.playLabels;
    return shown.includes('Pause') && shown.lastIndexOf('Play') > shown.indexOf('Pause');
  });
  await heard('After the last step');
  mark('home');
  await page.keyboard.press('Home');
  await heard('Before the first step');
  mark('predict');
  await page.check('#predict');
  await page.focus('#scan');
  await heard('Predict mode on');
  mark('ask');
  await page.keyboard.press('ArrowRight');
  await heard("what does ';' at position 16 do?", 'radio button');
  mark('answer');
  await page.keyboard.press('ArrowDown'); // "not a digit", the right answer for ';'
  await heard('not a digit');
  mark('check');
  await page.keyboard.press('Enter');
  await heard('Right:');
});
