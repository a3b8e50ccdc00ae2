// SPDX-License-Identifier: MIT
// The stepper's state: which step of a run is shown, playing or not, and
// where a step's output, character and slot are. Steps count as in
// words.js: 0 before the scan, 1 to n its steps, n + 1 the checks after.
import { lastStep } from './words.js';
import { linesIn } from './render.js';

// The bytes of output step k printed, as [start, end).
export function outputOf(record, k) {
  const { scan } = record;
  if (!scan) return [0, 0];
  if (k === 0) return [0, scan.output_start];
  if (k > scan.steps.length) return [scan.output_end, record.stdout.length];
  return scan.steps[k - 1].output;
}

// The step that printed output line i (of outputLines), or null.
export function stepOfLine(record, lines, i) {
  for (let k = 0; k <= lastStep(record); k += 1) {
    if (linesIn(lines, outputOf(record, k)).includes(i)) return k;
  }
  return null;
}

// The step over the character at a position, or null when none stepped on it.
export function stepOfPosition(record, position) {
  const i = record.scan?.steps.findIndex((s) => s.position === position) ?? -1;
  return i < 0 ? null : i + 1;
}

// The step that owned a slot of the table, or null.
export function stepOfSlot(record, slot) {
  const i = record.scan?.steps.findIndex((s) => s.slot === slot) ?? -1;
  return i < 0 ? null : i + 1;
}

// Play over the page's store: it steps on by itself every `delay` ms until
// the last step, or until a step is held by a question (`held(k)` true:
// Play stops there, and `ask(k)` opens the question). The step itself lives
// in the store; each step Play makes is dispatched with playing set, and
// where Play stops, one step without it.
export function createPlayer(store, { held = () => false, ask = () => {}, every = setInterval, stop = clearInterval } = {}) {
  const player = { delay: 450, timer: 0 };
  const last = () => {
    const shown = store.get().shown;
    return shown ? lastStep(shown.record) : 0;
  };
  const step = (k, playing) => store.dispatch({ type: 'step', k, playing });
  // Stops Play; `settle` false when a step is about to be dispatched anyway.
  player.pause = (settle = true) => {
    if (player.timer === 0) return false;
    stop(player.timer);
    player.timer = 0;
    if (settle) step(store.get().step, false);
    return true;
  };
  player.play = () => {
    if (player.timer !== 0) stop(player.timer);
    player.timer = 0;
    if (last() === 0) return;
    const from = store.get().step >= last() ? 0 : store.get().step;
    if (held(from + 1)) {
      ask(from + 1);
      return;
    }
    player.timer = every(() => {
      const next = store.get().step + 1;
      if (held(next)) {
        player.pause(false);
        ask(next);
        return;
      }
      const end = next >= last();
      if (end) {
        stop(player.timer);
        player.timer = 0;
      }
      step(next, !end);
    }, player.delay);
    step(from, true);
  };
  player.playing = () => player.timer !== 0;
  return player;
}
