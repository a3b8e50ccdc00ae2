// SPDX-License-Identifier: MIT
// The stepper as a screen-reader user hears it: Orca under Xvfb, its speech
// captured (orca_speech.sh), over speech-driver.mjs's steps 1 to 4, Play to
// the end, and a predict answer checked. Each step is heard once and
// briefly, the key help only as the strip gets the focus, nothing during
// Play but where it stops, and the verdict before the step it lets through.
// And a lesson (lesson-speech-driver.mjs): an exercise, a verdict and the
// hint it opens. The drivers wait for what Orca says after each action
// (listener.mjs) and end on a probe, which tells a screen reader that stalled
// from a page that left a word unsaid.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const KEY_HELP = 'The scan runs right to left';
const words = (text) => text.split(/\s+/).filter(Boolean).length;

// How many times a run is made from the start while the screen reader
// fails (it does not start, or it stalls: the probe at the end unheard), and
// how long one run may take at most (the driver's own bound, and Orca's start).
const STARTS = 3;
const RUN = 900000;

test('each step heard once and briefly, Play quiet until it stops, the verdict first', { timeout: STARTS * RUN }, hear);

// What Orca said while `driver` ran: each utterance with the driver's mark.
// A run in which the screen reader failed exits 3 and says why on a line
// "orca-speech: the screen reader ...": it is made again from the start,
// saying so, and after STARTS such runs the test fails as the screen reader's.
function listen(driver) {
  const npm = path.resolve(process.env.KELVASH_NPM ?? path.join(here, 'npm'));
  for (let start = 1; ; start += 1) {
    const scratch = mkdtempSync(path.join(tmpdir(), 'kelvash-speech-'));
    try {
      const out = path.join(scratch, 'speech.jsonl');
      const run = spawnSync(path.join(here, 'orca_speech.sh'), [path.join(here, driver), out], {
        encoding: 'utf8',
        env: { ...process.env, NODE_PATH: path.join(npm, 'node_modules') },
      });
      if (run.status === 3) {
        const why = run.stderr.split('\n').findLast((l) => l.startsWith('orca-speech: the screen reader '))?.slice(13) ?? run.stderr;
        assert.ok(start < STARTS, `${why}: the screen reader failed in each of ${STARTS} starts`);
        console.log(`# ${why}: heard again from the start`);
        continue;
      }
      assert.equal(run.status, 0, run.stderr);
      for (const line of run.stderr.split('\n').filter((l) => l.startsWith('driver: '))) console.log(`# ${line}`);
      const heard = readFileSync(out, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
      console.log(heard.filter((u) => u.mark !== '').map((u) => `# ${u.mark}: ${u.speech}`).join('\n'));
      return (...marks) => heard.filter((u) => marks.includes(u.mark)).map((u) => u.speech);
    } finally {
      rmSync(scratch, { recursive: true, force: true });
    }
  }
}

function hear() {
  const at = listen('speech-driver.mjs');
  const heard = ['focus', 'step 1', 'step 2', 'step 3', 'step 4', 'play', 'home'].flatMap((mark) => at(mark).map((speech) => ({ mark, speech })));

  assert.ok(at('focus').some((s) => s.startsWith(KEY_HELP)), 'the key help, as the strip gets the focus');
  const steps = [[1, "Step 1 of 17: ';', slot 0"], [2, "Step 2 of 17: ')', slot 1"], [3, "Step 3 of 17: ']', slot 2"],
    [4, "Step 4 of 17: '3', slot 3, place value 3"]];
  for (const [k, said] of steps) assert.deepEqual(at(`step ${k}`), [said], `step ${k}`);
  assert.deepEqual(at('play'), ['After the last step, 17 of 17'], 'nothing per step during Play, where it stops once');
  assert.deepEqual(at('home'), ['Before the first step']);
  assert.equal(at('ask').filter((s) => s.includes("what does ';' at position 16 do?")).length, 1, 'the question once');
  const checked = at('check');
  const verdict = checked.findIndex((s) => s.includes("Right: ';' is not a digit"));
  assert.ok(verdict >= 0, 'the verdict is heard');
  assert.ok(checked[verdict].indexOf('Right') < checked[verdict].indexOf('Step 1 of 17'), 'the verdict before the step');
  assert.equal(at('check', 'probe').filter((s) => s.includes('Right:')).length, 1, 'the verdict once');
  for (const { mark, speech } of heard.filter((u) => /^(step|play|home)/.test(u.mark))) {
    assert.ok(!speech.includes(KEY_HELP), `${mark}: no key help`);
    assert.ok(words(speech) <= 30, `${mark}: ${speech}`);
  }
}

test('a lesson heard: the exercise as its box gets the focus, the verdict and the hint it opens', { timeout: STARTS * RUN }, () => {
  const at = listen('lesson-speech-driver.mjs');
  assert.ok(at('exercise').some((s) => s.includes('A first statement') && s.includes('Write a statement that prints')),
    'the exercise, as its box gets the focus');
  assert.ok(at('check').some((s) => s.includes('Not yet: accepted with total 6; the goal is 7')), 'the verdict');
  assert.ok(at('check').some((s) => s.includes('Hint 1: Every statement begins with the eight letters')), 'the hint');
});
