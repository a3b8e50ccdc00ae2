// SPDX-License-Identifier: MIT
// The page's state and its transitions, in node: a run and its steps, Play
// to the end and stopped by a question, predict mode's answers, the fixes'
// history and its undo around an edit, the address each state names, and a
// lesson opened, checked, graded and reset.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createStore, reduce, initialState, heldBy, address, undoOf } from '../../web/page/store.js';
import { createPlayer } from '../../web/page/stepper.js';
import { parseLink } from '../../web/page/link.js';

const bytes = (text) => new Uint8Array(Buffer.from(text, 'latin1'));
const step = (position, kind, slot, value) => ({ position, byte: 0x30, kind, slot, value });
// A run of three steps: steps 1 to 3, and 4 after the last.
const record = { program: 'run', scan: { steps: [step(2, 'terminator', 0, 0), step(1, 'digit', 1, 2), step(0, 'digit', 2, 10)] } };
const ran = (state, text = 'x') => {
  const b = bytes(text);
  const s = reduce(state, { type: 'statement', bytes: b, from: 'example' });
  return reduce(s, { type: 'run', record, bytes: b });
};

test('steps are held to the run; Play steps to the last and is marked as playing until then', () => {
  const states = [];
  const store = createStore((state) => states.push([state.step, state.playing]), ran(initialState()));
  let tick = null;
  const player = createPlayer(store, { every: (fn) => { tick = fn; return 1; }, stop: () => { tick = null; } });
  assert.deepEqual([player.playing(), player.pause()], [false, false], 'a new player is not playing');
  store.dispatch({ type: 'step', k: 99 });
  assert.equal(store.get().step, 4, 'held to the last step');
  store.dispatch({ type: 'step', k: -3 });
  assert.equal(store.get().step, 0);
  store.dispatch({ type: 'step', k: 4 });
  player.play(); // from the last, Play starts over
  while (tick) tick();
  assert.equal(player.playing(), false);
  assert.deepEqual(states, [[4, false], [0, false], [4, false], [0, true], [1, true], [2, true], [3, true], [4, false]]);
  assert.equal(player.pause(), false, 'nothing to pause');
  // Play from a step in the middle goes on from there; paused, it settles once.
  store.dispatch({ type: 'step', k: 2 });
  states.length = 0;
  player.play();
  player.pause();
  assert.deepEqual(states, [[2, true], [2, false]]);
});

test('predict mode: a step not shown asks first, Play stops at the question, an answer lets it through', () => {
  let state = ran(initialState());
  state = reduce(state, { type: 'predict', on: true });
  assert.equal(heldBy(state, 0), null);
  assert.equal(heldBy(state, 3), 1, 'a jump asks for the first step not shown');
  const asked = [];
  const store = createStore(() => {}, state);
  let tick = null;
  const player = createPlayer(store, {
    held: (k) => heldBy(store.get(), k) !== null,
    ask: (k) => { asked.push(k); store.dispatch({ type: 'ask', k }); },
    every: (fn) => { tick = fn; return 1; },
    stop: () => { tick = null; },
  });
  player.play();
  assert.deepEqual([asked, store.get().step, player.playing()], [[1], 0, false]);
  store.dispatch({ type: 'answer', k: 1, verdict: { right: true, text: 'Right' } });
  store.dispatch({ type: 'step', k: 1 });
  assert.deepEqual(store.get().predict.score, { right: 1, asked: 1 });
  assert.equal(heldBy(store.get(), 1), null, 'a step shown asks nothing');
  assert.equal(heldBy(store.get(), 2), 2);
  // A new run keeps the mode and starts the score again.
  const again = reduce(store.get(), { type: 'run', record, bytes: store.get().statement.bytes });
  assert.deepEqual([again.predict.on, again.predict.seen, again.predict.score.asked], [true, 0, 0]);
  assert.equal(reduce(again, { type: 'predict', on: false }).predict.on, false);
});

test('undo puts back what a fix cut, around an edit made since, or says it discards the edit', () => {
  const cases = [
    // [before, after the fix, what it cut, the statement now, undone, keeps]
    ['printcal([1]);\n', 'printcal([1]);', { at: 14, removed: bytes('\n') }, 'printcal([1]);', 'printcal([1]);\n', true],
    ['printcal([1]);\n', 'printcal([1]);', { at: 14, removed: bytes('\n') }, 'printcal([25]);', 'printcal([25]);\n', true],
    ['printcal([7]);\r\r\0junk', 'printcal([7]);\0junk', { at: 14, removed: bytes('\r\r') }, 'printcal([75]);\0junk', 'printcal([75]);\r\r\0junk', true],
    ['\xef\xbb\xbfprintcal([1]);', 'printcal([1]);', { at: 0, removed: bytes('\xef\xbb\xbf') }, 'printcal([3]);', '\xef\xbb\xbfprintcal([3]);', true],
    ['\xff\xfep\0', 'p', null, 'p', '\xff\xfep\0', true],
    ['\xff\xfep\0', 'p', null, 'pq', '\xff\xfep\0', false],
    ['printcal([7]);\r\0junk', 'printcal([7]);\0junk', { at: 14, removed: bytes('\r') }, 'printcal([7]);', 'printcal([7]);\r', true],
  ];
  for (const [before, after, put, now, undone, keeps] of cases) {
    const got = undoOf({ before: bytes(before), after: bytes(after), put }, bytes(now));
    assert.deepEqual([Buffer.from(got.bytes).toString('latin1'), got.keeps], [undone, keeps], JSON.stringify(now));
  }
  // Through the store: a fix, an edit, the undo; a file opened ends the history.
  let state = ran(initialState(), 'printcal([1]);\n');
  state = reduce(state, { type: 'fix', bytes: bytes('printcal([1]);'), said: 'Removed', put: { at: 14, removed: bytes('\n') } });
  state = reduce(state, { type: 'statement', bytes: bytes('printcal([12]);') });
  assert.equal(state.history.length, 1);
  state = reduce(state, { type: 'undo' });
  assert.deepEqual([Buffer.from(state.statement.bytes).toString('latin1'), state.history.length, state.note],
    ['printcal([12]);\n', 0, 'Put back 0A at position 15, keeping your edit.']);
  assert.equal(reduce(state, { type: 'undo' }), state, 'nothing to undo');
  state = reduce(state, { type: 'fix', bytes: bytes('p'), said: 'x' });
  assert.equal(reduce(state, { type: 'statement', bytes: bytes('q'), from: 'file' }).history.length, 0);
});

test('the address names the run, its step and predict mode while the statement is the one that ran', () => {
  let state = ran(initialState(), 'printcal([1]);');
  state = reduce(state, { type: 'step', k: 2 });
  assert.deepEqual(parseLink(address(state, '1.0.0')), { bytes: bytes('printcal([1]);'), program: 'run', step: 2, version: '1.0.0', mode: null });
  state = reduce(state, { type: 'predict', on: true });
  assert.equal(parseLink(address(state, '1.0.0')).mode, 'predict');
  state = reduce(state, { type: 'statement', bytes: bytes('printcal([2]);') });
  assert.deepEqual(parseLink(address(state, '1.0.0')), { bytes: bytes('printcal([2]);'), program: null, step: null, version: null, mode: 'predict' });
  assert.throws(() => reduce(state, { type: 'no such' }));
});

test('the store\'s transitions: two fixes undone in turn, typing clears the note, a question stops Play, each answer scored', () => {
  const text = (state) => Buffer.from(state.statement.bytes).toString('latin1');
  let state = ran(initialState(), 'printcal([1]);\r\n');
  state = reduce(state, { type: 'fix', bytes: bytes('printcal([1]);\r'), said: 'first', put: { at: 15, removed: bytes('\n') } });
  state = reduce(state, { type: 'fix', bytes: bytes('printcal([1]);'), said: 'second', put: { at: 14, removed: bytes('\r') } });
  const typed = reduce(state, { type: 'statement', bytes: bytes('printcal([1]);') });
  assert.deepEqual([typed.note, typed.history.length], ['', 2], 'typing keeps the history, not the note');
  state = reduce(state, { type: 'undo' });
  assert.deepEqual([text(state), state.history.length], ['printcal([1]);\r', 1]);
  state = reduce(state, { type: 'undo' });
  assert.deepEqual([text(state), state.history.length], ['printcal([1]);\r\n', 0]);
  // The whole text before the cut edited away: what was cut goes back at 0.
  const got = undoOf({ before: bytes('ab\r;'), after: bytes('ab;'), put: { at: 2, removed: bytes('\r') } }, bytes(';'));
  assert.deepEqual([Buffer.from(got.bytes).toString('latin1'), got.keeps], ['\r;', true]);

  assert.equal(reduce(initialState(), { type: 'step', k: 3 }).step, 0, 'no step before a run');
  assert.equal(reduce({ ...ran(initialState()), playing: true }, { type: 'run', record, bytes: bytes('x') }).playing, false, 'a new run stops Play');
  let asked = reduce(ran(initialState()), { type: 'predict', on: true });
  const played = reduce(asked, { type: 'step', k: 1, playing: true });
  assert.deepEqual(played.predict, asked.predict, 'Play does not count a step as seen or put off a question');
  asked = reduce({ ...asked, playing: true }, { type: 'ask', k: 1 });
  assert.deepEqual([asked.playing, asked.predict.asking], [false, 1]);
  const wrong = reduce(asked, { type: 'answer', k: 1, verdict: { right: false } });
  const right = reduce(wrong, { type: 'answer', k: 2, verdict: { right: true } });
  assert.deepEqual([wrong.predict.score, right.predict.score], [{ right: 0, asked: 1 }, { right: 1, asked: 2 }]);
});

test('Play: nothing before a run; played again, the old timer stops; paused, it is not playing; a question mid-play settles once', () => {
  const timers = [];
  const stopped = [];
  const clock = { every: () => { timers.push(timers.length + 1); return timers.length; }, stop: (id) => stopped.push(id) };
  const idle = createStore(() => {});
  const nothing = createPlayer(idle, clock);
  nothing.play();
  assert.deepEqual([nothing.playing(), timers, idle.get().playing], [false, [], false], 'no run, no Play');

  const player = createPlayer(createStore(() => {}, ran(initialState())), clock);
  player.play();
  player.play();
  assert.deepEqual([timers, stopped], [[1, 2], [1]]);
  assert.deepEqual([player.pause(), player.playing(), player.pause()], [true, false, false]);

  let state = reduce(ran(initialState()), { type: 'predict', on: true });
  state = reduce(state, { type: 'answer', k: 1, verdict: { right: true } });
  const states = [];
  const store = createStore((s) => states.push([s.step, s.playing, s.predict.asking]), state);
  let tick = null;
  const asking = createPlayer(store, {
    held: (k) => heldBy(store.get(), k) !== null,
    ask: (k) => store.dispatch({ type: 'ask', k }),
    every: (fn) => { tick = fn; return 1; },
    stop: () => { tick = null; },
  });
  asking.play();
  tick();
  tick();
  assert.deepEqual(states, [[0, true, null], [1, true, null], [1, false, 2]]);
  assert.equal(asking.playing(), false);
});

// A lesson as the lesson module reads it, as far as the store looks, and a
// grade as it answers: {solved, done, detail, tries, failed, hints_open}.
const lesson = {
  id: 'l', version: '1', title: 'L',
  exercises: [
    { id: 'seven', title: 'The `seven`.', hints: ['It begins with `printcal`.', 'Try `printcal([3+4]);`.'],
      explanation: '3 and 4 are `added`.' },
    { id: 'total', title: 'Its total', hints: ['Add them.'], explanation: '' },
  ],
};
const fresh = { tries: 0, failed: 0, hints_open: 0, solved: false, answer: '' };
const grade = (index, answer, result) => ({ type: 'lesson-graded', lesson, index, answer, result });
const wrong = (tries, hints) => ({
  solved: false, done: false, detail: 'accepted with total 6; the goal is 7', tries, failed: tries, hints_open: hints,
});

test('a lesson through the store: opened with its progress, each answer graded into it, what its verdict shows and what is heard', () => {
  const before = ran(initialState());
  const opened = reduce(before, { type: 'lesson', lesson, progress: { seven: fresh, total: fresh }, note: 'Part of it is left out.' });
  assert.deepEqual(opened.lesson,
    { lesson, progress: { seven: fresh, total: fresh }, verdicts: {}, said: 'Part of it is left out.', resets: 0 });
  assert.equal(opened.shown, before.shown, 'the run on screen stays');

  // A failed try that opens two hints at once: each heard with its number,
  // the title and every part heard without code marks or a second full stop.
  let state = reduce(opened, grade(0, 'YQ==', wrong(2, 2)));
  assert.deepEqual(state.lesson.progress.seven, { tries: 2, failed: 2, hints_open: 2, solved: false, answer: 'YQ==' });
  assert.deepEqual(state.lesson.verdicts.seven, { text: 'Not yet: accepted with total 6; the goal is 7', mark: 'bad' });
  assert.equal(state.lesson.said,
    'The seven: Not yet: accepted with total 6; the goal is 7. Hint 1: It begins with printcal. Hint 2: Try printcal([3+4]);.');
  assert.equal(state.lesson.progress.total, opened.lesson.progress.total, 'the other exercise is not redrawn');

  // Solved: the explanation heard; then a try after it counts no more, keeps
  // the answer that solved it, and explains nothing again.
  const solved = reduce(state, grade(0, 'Nw==', { solved: true, done: true, detail: '', tries: 3, failed: 2, hints_open: 2 }));
  assert.deepEqual([solved.lesson.progress.seven, solved.lesson.verdicts.seven, solved.lesson.said], [
    { tries: 3, failed: 2, hints_open: 2, solved: true, answer: 'Nw==' }, { text: 'Right: solved.', mark: 'good' },
    'The seven: Right: solved. Explanation: 3 and 4 are added.']);
  state = reduce(solved, grade(0, 'OA==', { ...wrong(3, 2), done: true, failed: 2 }));
  assert.deepEqual([state.lesson.progress.seven.answer, state.lesson.progress.seven.solved, state.lesson.said],
    ['Nw==', true, 'The seven: Not yet: accepted with total 6; the goal is 7.']);

  // The second hint of an exercise with no explanation, then solved.
  state = reduce(state, grade(1, 'MTI=', wrong(1, 1)));
  state = reduce(state, grade(1, 'MTU=', { ...wrong(2, 1), solved: true, done: true }));
  assert.equal(state.lesson.said, 'Its total: Right: solved.');

  // A box that cannot be read: no try, and the verdict keeps its mark.
  const unread = reduce(solved, { type: 'lesson-not-checked', index: 0, error: 'a backslash starts \\n' });
  assert.deepEqual([unread.lesson.verdicts.seven, unread.lesson.said, unread.lesson.progress],
    [{ text: 'Not checked: a backslash starts \\n.', mark: 'good' }, 'The seven: Not checked: a backslash starts \\n.',
      solved.lesson.progress]);
  assert.deepEqual(reduce(opened, { type: 'lesson-not-checked', index: 1, error: 'e' }).lesson.verdicts,
    { total: { text: 'Not checked: e.', mark: '' } });

  // A grade that comes back once another lesson is open changes nothing.
  const other = reduce(state, { type: 'lesson', lesson: { ...lesson }, progress: {}, note: '' });
  assert.equal(reduce(other, grade(0, 'YQ==', wrong(1, 0))), other);
  const refused = reduce(state, { type: 'lesson-refused', heading: 'The lesson x.md has mistakes', text: 'x.md:1:1: error: e\n' });
  assert.deepEqual(refused.lesson, { refused: { heading: 'The lesson x.md has mistakes', text: 'x.md:1:1: error: e\n' } });
  assert.equal(reduce(refused, grade(0, 'YQ==', wrong(1, 0))), refused);
});

test('a lesson\'s progress reset: every exercise new, no verdict, said once, and drawn anew each time', () => {
  const changes = [];
  const store = createStore((state, before) => changes.push(state.lesson !== before.lesson), initialState());
  store.dispatch({ type: 'lesson', lesson, progress: { seven: fresh, total: fresh }, note: '' });
  store.dispatch(grade(0, 'YQ==', wrong(2, 1)));
  store.dispatch({ type: 'lesson-reset' });
  assert.deepEqual(store.get().lesson, { lesson, progress: { seven: fresh, total: fresh }, verdicts: {},
    said: 'Progress reset: every exercise is new again.', resets: 1 });
  store.dispatch({ type: 'lesson-reset' });
  assert.equal(store.get().lesson.resets, 2);
  store.dispatch({ type: 'step', k: 1 });
  assert.deepEqual(changes, [true, true, true, true, false]);
});
