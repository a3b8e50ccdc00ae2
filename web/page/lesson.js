// SPDX-License-Identifier: MIT
// A lesson played in the page, in the #lesson region: its exercises, each
// answered in a box of its own and checked, its hints opening after failed
// tries, its explanation once solved, and the stepper at hand for each. The
// page loads this module, and the lesson module's WebAssembly with it, only
// once a lesson is opened. Reading the lesson, grading an answer and when a
// hint opens are the lesson code's, the same as kelvash-check --lesson's,
// called through the bridge; the lesson open and the learner's progress are
// the store's (state.lesson), and the region is drawn from them.
import { el, tell } from './view.js';
import { save } from './takeaway.js';
import * as rules from './lesson-rules.js';

const encoder = new TextEncoder();
// The longest lesson, as kelvash-check reads it.
export const LONGEST = 1 << 20;

// Text with `code` spans.
const inline = (text) => text.split(/(`[^`]+`)/).map((piece, i) => (i % 2 ? el('code', '', piece.slice(1, -1)) : piece));

// The teacher's Markdown, as far as a lesson's text needs: paragraphs,
// fenced blocks and `code`; never as HTML.
function markdown(text) {
  const parts = [];
  for (const block of text.split(/\n{2,}/)) {
    if (!block.trim()) continue;
    const fenced = /^```[^\n]*\n([\s\S]*?)\n?```$/.exec(block.trim());
    if (fenced) {
      parts.push(el('pre', '', el('code', '', fenced[1])));
      continue;
    }
    parts.push(el('p', '', ...inline(block.trim())));
  }
  return parts;
}

const LABELS = { write: 'Your statement', predict: 'Your prediction', fix: 'The mended file' };
const STATES = { new: 'not tried yet', tried: 'tried, not solved yet', done: 'solved' };

// What is drawn of the lesson open, by exercise id: its article and its
// verdict's element; not state: each comes from the store's lesson.
let drawn = new Map();

// The learner's progress kept for the next visit.
function keep({ lesson, progress }) {
  try {
    localStorage.setItem(rules.progressKey(lesson), JSON.stringify(progress));
  } catch {
    // Kept for this visit only: the browser keeps nothing for this page.
  }
}

function storedProgress(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

// The bytes in an exercise's box, or a note of why they cannot be read.
function answerOf(exercise, box) {
  return exercise.kind === 'predict' ? { bytes: encoder.encode(box.value) } : rules.unescapeText(box.value);
}

function hintEl(exercise, k) {
  const hint = el('section', 'hint', el('h4', '', `Hint ${k + 1}`), ...markdown(exercise.hints[k]));
  hint.dataset.hint = String(k + 1);
  return hint;
}

// An exercise's state drawn: its state, the hints open, the explanation.
function drawState(article, exercise, one) {
  const state = rules.exerciseState(one);
  article.dataset.state = state;
  article.querySelector('.state').textContent = `(${STATES[state]})`;
  const hints = article.querySelector('.hints');
  for (let k = hints.children.length; k < Math.min(one.hints_open, exercise.hints.length); k += 1) hints.append(hintEl(exercise, k));
  article.querySelector('.explanation').hidden = !one.solved;
}

// The verdict of an exercise's last check, {text, mark}, drawn.
function drawVerdict(element, { text, mark }) {
  element.textContent = text;
  element.className = mark ? `verdict ${mark}` : 'verdict';
}

// `page`: {store, study, grade}: the page's store; study(bytes, predict),
// bytes in the editor and the stepper; grade(index, bytes, progress), an
// answer graded by the lesson module.
function exerciseEl(exercise, index, { progress, verdicts }, { store, study, grade }) {
  const one = progress[exercise.id];
  const { id } = exercise;
  const name = `lesson-${index}`;
  const heading = el('h3', '', `${index + 1}. `, ...inline(exercise.title), ' ', el('span', 'state', ''));
  heading.id = `${name}-title`;
  const prompt = el('div', 'prompt', ...markdown(exercise.prompt));
  prompt.id = `${name}-prompt`;
  const file = exercise.file === null ? null : rules.fromBase64(exercise.file);
  const parts = [heading, prompt];
  if (file && exercise.kind !== 'write') {
    const code = el('pre', 'file', el('code', '', rules.escapeBytes(file)));
    code.setAttribute('aria-label', exercise.kind === 'fix' ? 'The file to mend, its bytes' : 'The statement, its bytes');
    parts.push(el('p', 'file-name', exercise.kind === 'fix' ? 'The file to mend (tf.txt):' : 'The statement (tf.txt):'), code);
  }
  const box = el(exercise.kind === 'predict' ? 'input' : 'textarea', 'answer');
  box.id = `${name}-answer`;
  box.spellcheck = false;
  box.autocomplete = 'off';
  box.setAttribute('aria-describedby', `${name}-title ${name}-prompt`);
  const answer = one.answer ? rules.fromBase64(one.answer) : (exercise.kind === 'predict' ? null : file);
  if (exercise.kind === 'predict') box.value = answer ? new TextDecoder().decode(answer) : '';
  else {
    box.rows = 2;
    box.value = answer ? rules.escapeBytes(answer) : '';
  }
  const label = el('label', '', LABELS[exercise.kind]);
  label.htmlFor = box.id;
  const check = el('button', 'primary check', 'Check');
  const step = el('button', 'study', 'Step through it');
  const predict = el('button', 'study-predict', 'Predict its steps');
  for (const button of [check, step, predict]) button.type = 'button';
  const verdict = el('p', 'verdict');
  const hints = el('div', 'hints');
  const explanation = el('section', 'explanation', el('h4', '', 'Explanation'), ...markdown(exercise.explanation));
  const article = el('article', 'exercise', ...parts, label, box,
    el('div', 'actions', check, step, predict), verdict, hints, explanation);
  article.dataset.exercise = id;
  article.setAttribute('aria-labelledby', heading.id);
  drawState(article, exercise, one);
  if (verdicts[id]) drawVerdict(verdict, verdicts[id]);
  drawn.set(id, { article, verdict });

  // What the stepper is given: the statement asked about, else the answer
  // in the box (else the file given as a start).
  const studied = () => {
    const read = answerOf(exercise, box);
    return exercise.kind === 'predict' || !read.bytes?.length ? file ?? new Uint8Array() : read.bytes;
  };
  step.addEventListener('click', () => study(studied(), false));
  predict.addEventListener('click', () => study(studied(), true));
  check.addEventListener('click', async () => {
    const read = answerOf(exercise, box);
    if (read.error) {
      store.dispatch({ type: 'lesson-not-checked', index, error: read.error });
      return;
    }
    const { lesson, progress } = store.get().lesson;
    const result = await grade(index, read.bytes, progress[id]);
    if (result.error) throw new Error(`lesson: ${result.error}`);
    store.dispatch({ type: 'lesson-graded', lesson, index, answer: rules.toBase64(read.bytes), result });
    if (store.get().lesson.lesson === lesson) keep(store.get().lesson);
  });
  return article;
}

// The lesson open drawn whole, its progress as it is.
function draw(shown, page) {
  const { lesson } = shown;
  const { store } = page;
  const region = document.getElementById('lesson');
  const title = el('h2', '', 'Lesson: ', ...inline(lesson.title));
  title.id = 'lesson-heading';
  drawn = new Map();
  const list = el('ol', 'exercises', ...lesson.exercises.map((exercise, i) => el('li', '', exerciseEl(exercise, i, shown, page))));
  const button = (id, text, fn) => {
    const b = el('button', '', text);
    b.type = 'button';
    b.id = id;
    b.addEventListener('click', fn);
    return b;
  };
  const base = `${lesson.id || 'lesson'}-${lesson.version}-progress`;
  const progress = () => store.get().lesson.progress;
  const exported = el('div', 'actions',
    button('lesson-save-csv', 'Save progress (CSV)', () => save(`${base}.csv`, 'text/csv', rules.exportCsv(lesson, progress()))),
    button('lesson-save-json', 'Save progress (JSON)', () => save(`${base}.json`, 'application/json', rules.exportJson(lesson, progress()))),
    button('lesson-reset', 'Reset progress', () => {
      try {
        localStorage.removeItem(rules.progressKey(lesson));
      } catch {
        // Nothing was kept.
      }
      store.dispatch({ type: 'lesson-reset' });
      document.getElementById('lesson-reset').focus();
    }));
  exported.id = 'lesson-export';
  exported.setAttribute('role', 'group');
  exported.setAttribute('aria-label', 'Your progress');
  const status = el('div', 'hide');
  status.id = 'lesson-status';
  status.setAttribute('role', 'status');
  region.replaceChildren(title, ...markdown(lesson.introduction), list, exported, status);
  region.hidden = false;
}

// Shows the errors of a lesson that cannot be played, in its place.
function drawRefused({ heading, text }) {
  const region = document.getElementById('lesson');
  const title = el('h2', '', heading);
  title.id = 'lesson-heading';
  const errors = el('pre', 'lesson-errors', text);
  errors.id = 'lesson-errors';
  errors.tabIndex = 0;
  region.replaceChildren(title, errors);
  region.hidden = false;
  drawn = new Map();
}

// Draws what changed of the store's lesson from `before` to `state`: a
// lesson opened or its progress reset drawn whole, an exercise checked in
// its place, and what the change has to tell told. `page` as exerciseEl's.
export function showLesson(state, before, page) {
  const now = state.lesson;
  const was = before.lesson;
  if (now === was) return;
  if (now.refused) {
    drawRefused(now.refused);
    return;
  }
  if (now.lesson !== was?.lesson || now.resets !== was.resets) draw(now, page);
  else {
    for (const exercise of now.lesson.exercises) {
      const { article, verdict } = drawn.get(exercise.id);
      if (now.progress[exercise.id] !== was.progress[exercise.id]) drawState(article, exercise, now.progress[exercise.id]);
      if (now.verdicts[exercise.id] !== was.verdicts[exercise.id]) drawVerdict(verdict, now.verdicts[exercise.id]);
    }
  }
  if (now.said) tell('lesson-status', now.said);
}

const refused = (heading, text) => ({ type: 'lesson-refused', heading, text });

// The action that opens the lesson in `bytes` (from the file `name`), read
// by `open(bytes, name)`, with the progress kept of it; or the one that
// shows why it cannot be played.
export async function lessonOpened(bytes, name, open) {
  if (bytes.length > LONGEST) {
    return refused('The lesson could not be opened', `${name}: error: a lesson is at most 1 MiB (${LONGEST} bytes); this file is longer\n`);
  }
  const lesson = await open(bytes, name);
  if (lesson.errors !== undefined) return refused(`The lesson ${name} has mistakes`, lesson.errors);
  const { progress, note } = rules.readProgress(lesson, storedProgress(rules.progressKey(lesson)));
  return { type: 'lesson', lesson, progress, note };
}

// The action that opens the lesson at the address `href`, of this site
// only, as lessonOpened's.
export async function lessonFetched(href, open) {
  let url;
  try {
    url = new URL(href, location.href);
  } catch {
    return refused('The lesson could not be opened', `${href}: error: not an address\n`);
  }
  const name = decodeURIComponent(url.pathname.split('/').pop() || url.pathname);
  const other = (site) => `${href}: error: a lesson is opened only from this site (${location.origin}), not from ${site}\n`;
  if (url.origin !== location.origin || location.protocol === 'file:') {
    return refused('The lesson could not be opened', location.protocol === 'file:'
      ? `${href}: error: this copy of the playground opens a lesson only from disk: use Open a lesson\n`
      : other(url.origin));
  }
  const asked = { mode: 'same-origin', credentials: 'same-origin' };
  try {
    // same-origin: a redirection to another site fails too, as a lost
    // network does; asked again without following it, the answer tells.
    const response = await fetch(url, asked).catch(async (error) => {
      const moved = await fetch(url, { ...asked, redirect: 'manual' }).catch(() => error);
      if (moved.type === 'opaqueredirect') error.said = other('another site it redirects to');
      throw error;
    });
    if (!response.ok) throw new Error(`the server answered ${response.status} ${response.statusText}`.trim());
    return await lessonOpened(new Uint8Array(await response.arrayBuffer()), name, open);
  } catch (error) {
    return refused('The lesson could not be opened', error.said ?? `${name}: error: ${error.message}\n`);
  }
}
