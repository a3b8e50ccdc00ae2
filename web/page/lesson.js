// SPDX-License-Identifier: MIT
// A lesson played in the page, in the #lesson region: its exercises, each
// answered in a box of its own and checked, its hints opening after failed
// tries, its explanation once solved, and the stepper at hand for each. The
// page loads this module, and the lesson module's WebAssembly with it, only
// once a lesson is opened. Reading the lesson, grading an answer and when a
// hint opens are the lesson code's, the same as kelvash-check --lesson's.
import createKelvashLesson from './kelvash-lesson.js';
import { el, tell } from './view.js';
import { save } from './takeaway.js';
import * as rules from './lesson-rules.js';

const core = createKelvashLesson();
const encoder = new TextEncoder();
// The longest lesson, as kelvash-check reads it.
export const LONGEST = 1 << 20;

// Writes the bytes as the module's input and calls `fn` on it; its answer is JSON.
async function call(bytes, fn) {
  const module = await core;
  module.HEAPU8.set(bytes, module._kelvash_lesson_input(bytes.length));
  return JSON.parse(module.UTF8ToString(fn(module)));
}

const openLesson = (bytes, name) => call(bytes, (m) => m.ccall('kelvash_lesson_open', 'number', ['string'], [name]));
const grade = (index, bytes, { tries, failed, solved, hints_open: open }) => call(bytes,
  (m) => m._kelvash_lesson_grade(index, tries, failed, solved ? 1 : 0, open));

// Text with `code` spans.
const inline = (text) => text.split(/(`[^`]+`)/).map((piece, i) => (i % 2 ? el('code', '', piece.slice(1, -1)) : piece));

// Text as heard: the marks of code spans are not words.
const spoken = (text) => text.replace(/`/g, '').trim().replace(/\.$/, '');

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

// The region's own style, put in the page with this module: the page's
// first load carries none of it.
const STYLE = [
  '.lesson { margin-bottom: .75rem; }',
  '.exercise { border-top: 1px solid var(--line); padding: .4rem 0; }',
  '.exercise .state, .verdict { font-weight: 600; }',
  '.exercise input.answer { width: 100%; font-size: 1rem; }',
  '.verdict.good { color: var(--good); }',
  '.verdict.bad { color: var(--red); }',
  '.hint, .explanation { border-left: .25rem solid var(--line); padding-left: .5rem; }',
  '.exercises { list-style: none; padding: 0; margin: 0; }',
].join('\n');

const LABELS = { write: 'Your statement', predict: 'Your prediction', fix: 'The mended file' };
const STATES = { new: 'not tried yet', tried: 'tried, not solved yet', done: 'solved' };

let shown = null; // {lesson, progress, key, study}

function styled() {
  if (document.getElementById('lesson-style')) return;
  const style = el('style', '', STYLE);
  style.id = 'lesson-style';
  document.head.append(style);
}

function storeProgress() {
  try {
    localStorage.setItem(shown.key, JSON.stringify(shown.progress));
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

function exerciseEl(exercise, index) {
  const { id } = exercise;
  const one = shown.progress[id];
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

  // What the stepper is given: the statement asked about, else the answer
  // in the box (else the file given as a start).
  const studied = () => {
    const read = answerOf(exercise, box);
    return exercise.kind === 'predict' || !read.bytes?.length ? file ?? new Uint8Array() : read.bytes;
  };
  step.addEventListener('click', () => shown.study(studied(), false));
  predict.addEventListener('click', () => shown.study(studied(), true));
  check.addEventListener('click', async () => {
    const read = answerOf(exercise, box);
    if (read.error) {
      verdict.textContent = `Not checked: ${read.error}.`;
      tell('lesson-status', `${spoken(exercise.title)}: ${verdict.textContent}`);
      return;
    }
    const result = await grade(index, read.bytes, one);
    if (result.error) throw new Error(`lesson: ${result.error}`);
    const opened = result.hints_open > one.hints_open ? exercise.hints.slice(one.hints_open, result.hints_open) : [];
    if (!one.solved) one.answer = rules.toBase64(read.bytes);
    Object.assign(one, { tries: result.tries, failed: result.failed, hints_open: result.hints_open, solved: result.done });
    storeProgress();
    drawState(article, exercise, one);
    verdict.textContent = result.solved ? 'Right: solved.' : `Not yet: ${result.detail}`;
    verdict.className = `verdict ${result.solved ? 'good' : 'bad'}`;
    const said = [verdict.textContent];
    if (result.solved && exercise.explanation) said.push(`Explanation: ${exercise.explanation}`);
    opened.forEach((text, k) => said.push(`Hint ${one.hints_open - opened.length + k + 1}: ${text}`));
    tell('lesson-status', `${spoken(exercise.title)}: ${said.map(spoken).join('. ')}.`);
  });
  return article;
}

function draw() {
  const { lesson } = shown;
  const region = document.getElementById('lesson');
  const title = el('h2', '', 'Lesson: ', ...inline(lesson.title));
  title.id = 'lesson-heading';
  const list = el('ol', 'exercises', ...lesson.exercises.map((exercise, i) => el('li', '', exerciseEl(exercise, i))));
  const button = (id, text, fn) => {
    const b = el('button', '', text);
    b.type = 'button';
    b.id = id;
    b.addEventListener('click', fn);
    return b;
  };
  const base = `${lesson.id || 'lesson'}-${lesson.version}-progress`;
  const exported = el('div', 'actions',
    button('lesson-save-csv', 'Save progress (CSV)', () => save(`${base}.csv`, 'text/csv', rules.exportCsv(lesson, shown.progress))),
    button('lesson-save-json', 'Save progress (JSON)', () => save(`${base}.json`, 'application/json', rules.exportJson(lesson, shown.progress))),
    button('lesson-reset', 'Reset progress', () => {
      shown.progress = rules.readProgress(lesson, null).progress;
      try {
        localStorage.removeItem(shown.key);
      } catch {
        // Nothing was kept.
      }
      draw();
      tell('lesson-status', 'Progress reset: every exercise is new again.');
      document.getElementById('lesson-reset').focus();
    }));
  exported.id = 'lesson-export';
  exported.setAttribute('role', 'group');
  exported.setAttribute('aria-label', 'Your progress');
  const status = el('div', 'hide');
  status.id = 'lesson-status';
  status.setAttribute('role', 'status');
  region.replaceChildren(title, ...markdown(lesson.introduction), list, exported, status);
  styled();
  region.hidden = false;
}

// Shows the error of a lesson that cannot be played, in its place.
function showErrors(heading, text) {
  const region = document.getElementById('lesson');
  const title = el('h2', '', heading);
  title.id = 'lesson-heading';
  const errors = el('pre', 'lesson-errors', text);
  errors.id = 'lesson-errors';
  errors.tabIndex = 0;
  region.replaceChildren(title, errors);
  styled();
  region.hidden = false;
  shown = null;
}

// Opens the lesson in `bytes` (from the file `name`) in the region; `study`
// loads bytes into the editor and the stepper, in predict mode or not.
export async function showLesson(bytes, name, study) {
  if (bytes.length > LONGEST) {
    showErrors('The lesson could not be opened', `${name}: error: a lesson is at most 1 MiB (${LONGEST} bytes); this file is longer\n`);
    return;
  }
  const lesson = await openLesson(bytes, name);
  if (lesson.errors !== undefined) {
    showErrors(`The lesson ${name} has mistakes`, lesson.errors);
    return;
  }
  const key = rules.progressKey(lesson);
  const { progress, note } = rules.readProgress(lesson, storedProgress(key));
  shown = { lesson, key, study, progress };
  draw();
  if (note) tell('lesson-status', note);
}

// Opens the lesson at the address `href`, of this site only.
export async function fetchLesson(href, study) {
  let url;
  try {
    url = new URL(href, location.href);
  } catch {
    showErrors('The lesson could not be opened', `${href}: error: not an address\n`);
    return;
  }
  const name = decodeURIComponent(url.pathname.split('/').pop() || url.pathname);
  const refused = (other) => `${href}: error: a lesson is opened only from this site (${location.origin}), not from ${other}\n`;
  if (url.origin !== location.origin || location.protocol === 'file:') {
    showErrors('The lesson could not be opened', location.protocol === 'file:'
      ? `${href}: error: this copy of the playground opens a lesson only from disk: use Open a lesson\n`
      : refused(url.origin));
    return;
  }
  const asked = { mode: 'same-origin', credentials: 'same-origin' };
  try {
    // same-origin: a redirection to another site fails too, as a lost
    // network does; asked again without following it, the answer tells.
    const response = await fetch(url, asked).catch(async (error) => {
      const moved = await fetch(url, { ...asked, redirect: 'manual' }).catch(() => error);
      if (moved.type === 'opaqueredirect') error.said = refused('another site it redirects to');
      throw error;
    });
    if (!response.ok) throw new Error(`the server answered ${response.status} ${response.statusText}`.trim());
    await showLesson(new Uint8Array(await response.arrayBuffer()), name, study);
  } catch (error) {
    showErrors('The lesson could not be opened', error.said ?? `${name}: error: ${error.message}\n`);
  }
}
