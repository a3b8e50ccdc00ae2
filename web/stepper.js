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

// Steps of one record: go(k) shows step k (held to the steps there are);
// play steps on by itself every `delay` ms until the last. show(k, how) is
// called on every change, how.playing telling a step that Play made.
export function createStepper(show, { every = setInterval, stop = clearInterval } = {}) {
  const stepper = { record: null, k: 0, delay: 450, timer: 0 };
  const last = () => (stepper.record ? lastStep(stepper.record) : 0);
  stepper.go = (k, how = {}) => {
    stepper.k = Math.max(0, Math.min(k, last()));
    show(stepper.k, { playing: stepper.timer !== 0, ...how });
  };
  stepper.load = (record) => {
    stepper.pause();
    stepper.record = record;
    stepper.go(0, { loaded: true });
  };
  stepper.pause = () => {
    if (stepper.timer === 0) return false;
    stop(stepper.timer);
    stepper.timer = 0;
    return true;
  };
  stepper.play = () => {
    stepper.pause();
    if (last() === 0) return;
    if (stepper.k >= last()) stepper.go(0, { playing: true });
    stepper.timer = every(() => {
      const end = stepper.k + 1 >= last();
      if (end) stepper.pause();
      stepper.go(stepper.k + 1, { playing: !end });
    }, stepper.delay);
    stepper.go(stepper.k, { playing: true });
  };
  stepper.playing = () => stepper.timer !== 0;
  stepper.last = last;
  return stepper;
}
