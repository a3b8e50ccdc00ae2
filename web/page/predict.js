// SPDX-License-Identifier: MIT
// Predict mode: before a step of the scan is shown, the learner says what it
// will do (a digit or not; for a digit its place value and the slot it
// writes; after the last step, the total), and hears right or wrong and why
// before the step is shown. The answers are the record's: nothing here
// works out what a step does.
import { charName, plural } from './words.js';
import { tell } from './view.js';

// What is asked before step k is shown, or null for step 0 (the keyword
// test, shown before any question): {k, kind, text, answer}.
export function question(record, k) {
  const steps = record.scan?.steps ?? [];
  if (k < 1 || k > steps.length + 1 || !record.scan) return null;
  if (k > steps.length) {
    return { k, kind: 'total', text: `After the last step: what total does the table hold?`, answer: { total: record.total } };
  }
  const step = steps[k - 1];
  const answer = step.kind === 'digit' ? { digit: true, value: step.value, slot: step.slot } : { digit: false };
  return { k, kind: 'step', text: `Step ${k} of ${steps.length}: what does ${charName(step.byte)} at position ${step.position} do?`, answer };
}

// What the step asked about starts from, as its verdict cites it: the
// exponent and the slot the step before left; '' for the first step and the
// total.
export function startsFrom(record, k) {
  const before = record.scan?.steps[k - 2];
  if (!before || k > record.scan.steps.length) return '';
  return `Step ${k - 1} left exponent ${before.exponent} (the place value of the next digit) and`
    + ` put_numresults ${before.put_numresults} (the next slot).`;
}

// An answer as the verdict cites it.
const shown = (value) => (value == null ? 'blank' : typeof value === 'string' ? `"${value}", which is not a number` : value);

// The verdict on what was given ({digit, value, slot} or {total}, numbers
// or null): {right, text}, the text saying why from the record.
export function judge(record, k, given) {
  const { answer } = question(record, k);
  if (answer.total !== undefined) {
    const right = given.total === answer.total;
    const printed = record.accepted ? `, and the run prints results: ${answer.total}`
      : ': the statement is rejected, so no results line is printed';
    return { right, text: `${right ? 'Right' : 'Wrong'}: the total is ${answer.total}${printed}.` };
  }
  const steps = record.scan.steps;
  const step = steps[k - 1];
  const before = steps[k - 2]; // the state the step starts from, when a step came before it
  const who = charName(step.byte);
  if (!answer.digit) {
    const right = given.digit === false;
    return { right, text: `${right ? 'Right' : 'Wrong'}: ${who} is not a digit, so it adds nothing; it writes 0 into slot ${step.slot}.` };
  }
  if (given.digit !== true) {
    return { right: false, text: `Wrong: ${who} is a digit: its place value ${step.value} goes into slot ${step.slot}.` };
  }
  const reasons = [];
  if (given.value !== step.value) {
    reasons.push(`its place value is ${step.value}, not ${shown(given.value)}`
      + (before ? `: the digit times the exponent ${before.exponent} left by step ${k - 1}` : '')
      + (step.wrapped ? ', wrapped at 32 bits' : ''));
  }
  if (given.slot !== step.slot) {
    reasons.push(`it writes slot ${step.slot}, not ${shown(given.slot)}`
      + (before ? `: step ${k - 1} left put_numresults at ${before.put_numresults}` : ''));
  }
  if (reasons.length === 0) return { right: true, text: `Right: ${who} is a digit: place value ${step.value} into slot ${step.slot}.` };
  return { right: false, text: `Wrong: ${who} is a digit, but ${reasons.join('; and ')}.` };
}

export const scoreText = ({ right, asked }) => (asked === 0 ? 'No answers yet.' : `Score: ${right} of ${plural(asked, 'answer')} right.`);

// An answer's number: null for none given, the text itself for one that is
// not a number (a sign is one: +10 is 10).
export const answerNumber = (text) => {
  if (text.trim() === '') return null;
  return /^\s*[+-]?\d+\s*$/.test(text) ? Number(text) : text.trim();
};

// What is said when an answer is checked: the verdict first, then the step
// it lets through.
export const heardAfter = (verdict, stepText) => `${verdict.text} ${stepText}`;

const $ = (id) => document.getElementById(id);

// Draws predict mode from the store's state: the question open, the
// verdict, the score, and what is hidden until the last step is shown.
// Returns whether a question has just opened.
export function showPredict(state, before, last) {
  const { predict } = state;
  const form = $('prediction');
  const record = state.shown?.record;
  const opened = predict.asking !== null && predict.asking !== before.predict.asking;
  if (opened) {
    const q = question(record, predict.asking);
    form.reset();
    form.dataset.kind = q.kind;
    // Heard as the form's name, as the focus goes into it: not twice.
    $('prediction-question').textContent = q.text;
    $('prediction-from').textContent = startsFrom(record, predict.asking);
    for (const id of ['predict-value', 'predict-slot']) $(id).disabled = true;
  }
  form.hidden = predict.asking === null;
  if (predict.verdict !== before.predict.verdict || predict.on !== before.predict.on) {
    $('prediction-verdict').textContent = predict.verdict?.text ?? '';
    $('prediction-verdict').className = predict.verdict ? (predict.verdict.right ? 'right' : 'wrong') : '';
  }
  $('prediction-score').textContent = predict.on ? scoreText(predict.score) : '';
  document.body.classList.toggle('predicting', predict.on && record !== undefined && predict.seen < last);
  return opened;
}

// The form's events: an answer, a question put off, the switch. The state
// changes through `store`; `resume(k, verdict)` shows step k once answered.
export function wirePredict(store, { resume, focusBack }) {
  const form = $('prediction');
  const digitChosen = () => {
    const digit = form.elements.digit.value === 'yes';
    for (const id of ['predict-value', 'predict-slot']) $(id).disabled = !digit;
  };
  form.addEventListener('change', digitChosen);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const state = store.get();
    const k = state.predict.asking;
    if (k === null) return;
    const q = question(state.shown.record, k);
    const given = q.kind === 'total' ? { total: answerNumber($('predict-total').value) }
      : { digit: form.elements.digit.value === 'yes' ? true : form.elements.digit.value === 'no' ? false : null,
        value: answerNumber($('predict-value').value), slot: answerNumber($('predict-slot').value) };
    const verdict = judge(state.shown.record, k, given);
    store.dispatch({ type: 'answer', k, verdict });
    resume(k, verdict);
  });
  form.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    store.dispatch({ type: 'put-off' });
    focusBack();
  });
  $('predict').addEventListener('change', (event) => {
    store.dispatch({ type: 'predict', on: event.target.checked });
    tell('prediction-status', event.target.checked
      ? 'Predict mode on: before each step you say what it will do.' : 'Predict mode off.');
  });
}
