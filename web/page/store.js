// SPDX-License-Identifier: MIT
// The page's state in one place: the statement, the run on screen, the step
// shown, predict mode, the undo history of the statement and the address
// that follows them, and the lesson open with the learner's progress. Every change is a transition of reduce(), a pure
// function; the page's modules change the state only by dispatching one,
// and the page draws from the state it gets back.
import { formatLink } from './link.js';
import { lastStep, answerVerdict, notChecked, notCheckedHeard, gradedHeard, PROGRESS_RESET } from './words.js';
import { fresh } from './lesson-rules.js';

const same = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).toUpperCase().padStart(2, '0')).join(' ');
const noPredict = { on: false, seen: 0, score: { right: 0, asked: 0 }, asking: null, verdict: null };

export function initialState() {
  return {
    // {bytes, size, whole, from, name}: bytes what the interpreter reads,
    // whole the file's bytes all (a Blob for a file longer than that).
    statement: { bytes: new Uint8Array(0), size: 0, whole: new Uint8Array(0), from: 'start', name: '' },
    shown: null, // {record, bytes}: the run on screen, of these bytes
    step: 0,
    playing: false,
    predict: noPredict,
    history: [], // the fixes that can be undone, the last one last: {before, after, put}
    note: '', // what the last fix or undo did
    // The lesson open, {lesson, progress, verdicts, said, resets}, or
    // {refused: {heading, text}}, a lesson that cannot be played and why.
    // progress and verdicts are by exercise id: each exercise's
    // {tries, failed, hints_open, solved, answer} and the verdict its last
    // check shows, {text, mark}. said is what the last change has to tell,
    // and resets counts the times the progress was reset.
    lesson: null,
  };
}

const lessonWith = (state, change) => ({ ...state, lesson: { ...state.lesson, ...change } });

// Undoing a fix over the statement as it is now: {bytes, said, keeps}.
// Bytes a fix cut out (put: {at, removed}) go back where they were even
// after an edit, as long as the edit left the bytes on one side of the cut
// as they were; otherwise undoing puts back the bytes before the fix, and
// `keeps` is false: the edit since is discarded, as the button says first.
export function undoOf(entry, current) {
  const { before, after, put } = entry;
  if (same(current, after)) {
    return { bytes: before, said: `Put back the ${before.length} bytes as they were.`, keeps: true };
  }
  if (put) {
    const tail = after.subarray(put.at);
    const head = after.subarray(0, put.at);
    let at = null;
    if (current.length >= tail.length && same(current.subarray(current.length - tail.length), tail)) {
      at = current.length - tail.length;
    } else if (same(current.subarray(0, head.length), head)) {
      at = put.at;
    }
    if (at !== null) {
      const bytes = Uint8Array.from([...current.subarray(0, at), ...put.removed, ...current.subarray(at)]);
      return { bytes, said: `Put back ${hex(put.removed)} at position ${at}, keeping your edit.`, keeps: true };
    }
  }
  return {
    bytes: before,
    said: `Put back the ${before.length} bytes as they were before the fix: your edit since is discarded.`,
    keeps: false,
  };
}

export function reduce(state, action) {
  switch (action.type) {
    case 'statement': {
      const { bytes, size = bytes.length, whole = bytes, from = 'editor', name = '' } = action;
      // Typing keeps the fixes' history (their undo keeps the edit); any
      // other new statement starts a history of its own.
      const kept = from === 'editor' || from === 'fix' || from === 'undo';
      return {
        ...state,
        statement: { bytes, size, whole, from, name },
        history: kept ? state.history : [],
        note: from === 'fix' || from === 'undo' ? state.note : '',
      };
    }
    case 'fix': {
      const before = state.statement.bytes;
      const next = reduce(state, { type: 'statement', bytes: action.bytes, from: 'fix' });
      return { ...next, history: [...state.history, { before, after: action.bytes, put: action.put ?? null }], note: action.said };
    }
    case 'undo': {
      const entry = state.history.at(-1);
      if (!entry) return state;
      const { bytes, said } = undoOf(entry, state.statement.bytes);
      const next = reduce(state, { type: 'statement', bytes, from: 'undo' });
      return { ...next, history: state.history.slice(0, -1), note: said };
    }
    case 'run':
      return {
        ...state,
        shown: { record: action.record, bytes: action.bytes },
        step: 0,
        playing: false,
        predict: { ...noPredict, on: state.predict.on },
      };
    case 'step': {
      const last = state.shown ? lastStep(state.shown.record) : 0;
      const step = Math.max(0, Math.min(action.k, last));
      // A step shown puts off the question open.
      const predict = state.predict.on && !action.playing
        ? { ...state.predict, seen: Math.max(state.predict.seen, step), asking: null } : state.predict;
      return { ...state, step, playing: Boolean(action.playing), predict };
    }
    case 'predict':
      return { ...state, predict: { ...noPredict, on: action.on, seen: state.step } };
    case 'ask':
      return { ...state, playing: false, predict: { ...state.predict, asking: action.k } };
    case 'put-off':
      return { ...state, predict: { ...state.predict, asking: null } };
    case 'answer': {
      const { score } = state.predict;
      return {
        ...state,
        predict: {
          ...state.predict,
          asking: null,
          seen: Math.max(state.predict.seen, action.k),
          verdict: action.verdict,
          score: { right: score.right + (action.verdict.right ? 1 : 0), asked: score.asked + 1 },
        },
      };
    }
    case 'lesson':
      return {
        ...state,
        lesson: { lesson: action.lesson, progress: action.progress, verdicts: {}, said: action.note, resets: 0 },
      };
    case 'lesson-refused':
      return { ...state, lesson: { refused: { heading: action.heading, text: action.text } } };
    case 'lesson-not-checked': {
      // The try does not count, and the mark of the verdict before stays.
      const exercise = state.lesson.lesson.exercises[action.index];
      const text = notChecked(action.error);
      const verdict = { text, mark: state.lesson.verdicts[exercise.id]?.mark ?? '' };
      return lessonWith(state, { verdicts: { ...state.lesson.verdicts, [exercise.id]: verdict }, said: notCheckedHeard(exercise, text) });
    }
    case 'lesson-graded': {
      // A grade comes back after a wait: of the lesson still open only.
      if (state.lesson?.lesson !== action.lesson) return state;
      const { result } = action;
      const exercise = action.lesson.exercises[action.index];
      const one = state.lesson.progress[exercise.id];
      const opened = exercise.hints.slice(one.hints_open, result.hints_open);
      // The answer kept is the one that solved it, once solved.
      const graded = { ...one, answer: one.solved ? one.answer : action.answer, tries: result.tries, failed: result.failed,
        hints_open: result.hints_open, solved: result.done };
      const verdict = { text: answerVerdict(result), mark: result.solved ? 'good' : 'bad' };
      return lessonWith(state, {
        progress: { ...state.lesson.progress, [exercise.id]: graded },
        verdicts: { ...state.lesson.verdicts, [exercise.id]: verdict },
        said: gradedHeard(exercise, result, opened, result.hints_open - opened.length + 1),
      });
    }
    case 'lesson-reset': {
      const progress = Object.fromEntries(state.lesson.lesson.exercises.map(({ id }) => [id, fresh()]));
      return lessonWith(state, { progress, verdicts: {}, said: PROGRESS_RESET, resets: state.lesson.resets + 1 });
    }
    default:
      throw new Error(`no such transition: ${action.type}`);
  }
}

// The step that has to be answered before step k is shown, or null: in
// predict mode, the first step not shown yet, when k lies beyond it.
export function heldBy(state, k) {
  const { predict } = state;
  return predict.on && state.shown?.record.scan && k > predict.seen ? predict.seen + 1 : null;
}

// The address of a state: the run on screen, its step and predict mode
// while the statement is the one that ran; the statement alone after an
// edit.
export function address(state, version) {
  const { statement, shown } = state;
  const predict = state.predict.on ? 'predict' : null;
  if (!shown || shown.bytes !== statement.bytes) return formatLink({ bytes: statement.bytes, mode: predict });
  return formatLink({ bytes: statement.bytes, program: shown.record.program, step: state.step, version, mode: predict });
}

// A store over reduce: dispatch(action) makes the transition and calls
// `changed(state, before)`.
export function createStore(changed, state = initialState()) {
  const store = {
    get: () => state,
    dispatch(action) {
      const before = state;
      state = reduce(state, action);
      changed(state, before, action);
      return state;
    },
  };
  return store;
}
