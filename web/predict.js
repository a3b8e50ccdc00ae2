// SPDX-License-Identifier: MIT
// Predict mode: before a step of the scan is shown, the learner says what it
// will do (a digit or not; for a digit its place value and the slot it
// writes; after the last step, the total), and hears right or wrong and why
// before the step is shown. The answers are the record's: nothing here
// works out what a step does.
import { charName, plural } from './words.js';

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
    reasons.push(`its place value is ${step.value}, not ${given.value ?? 'blank'}`
      + (before ? `: the digit times the exponent ${before.exponent} left by step ${k - 1}` : '')
      + (step.wrapped ? ', wrapped at 32 bits' : ''));
  }
  if (given.slot !== step.slot) {
    reasons.push(`it writes slot ${step.slot}, not ${given.slot ?? 'blank'}`
      + (before ? `: step ${k - 1} left put_numresults at ${before.put_numresults}` : ''));
  }
  if (reasons.length === 0) return { right: true, text: `Right: ${who} is a digit: place value ${step.value} into slot ${step.slot}.` };
  return { right: false, text: `Wrong: ${who} is a digit, but ${reasons.join('; and ')}.` };
}

export const scoreText = ({ right, asked }) => (asked === 0 ? 'No answers yet.' : `Score: ${right} of ${plural(asked, 'answer')} right.`);

const number = (text) => (/^\s*-?\d+\s*$/.test(text) ? Number(text) : null);

// Predict mode over the page's stepper: every way of stepping goes through
// stepper.go, so a step not shown yet is asked about first.
export function wirePredict(stepper, record) {
  const $ = (id) => document.getElementById(id);
  const form = $('prediction');
  const status = $('prediction-status');
  let on = false;
  let shown = 0; // the furthest step shown of this run
  let score = { right: 0, asked: 0 };
  let open = null; // the question on screen
  let back = null; // where the focus was when it opened
  const go = stepper.go;

  const close = () => {
    open = null;
    form.hidden = true;
  };
  // Until the last step is shown, what would answer the questions is hidden.
  const showScore = () => {
    $('prediction-score').textContent = on ? scoreText(score) : '';
    document.body.classList.toggle('predicting', on && shown < stepper.last());
  };
  const ask = (k) => {
    const q = question(record(), k);
    if (!q) return false;
    if (open?.k !== k) {
      back = document.activeElement;
      open = q;
      form.reset();
      form.dataset.kind = q.kind;
      $('prediction-question').textContent = q.text;
      status.textContent = q.text;
      form.hidden = false;
      digitChosen();
    }
    form.querySelector(q.kind === 'total' ? '#predict-total' : '[name=digit]').focus();
    return true;
  };
  const digitChosen = () => {
    const digit = form.elements.digit.value === 'yes';
    for (const id of ['predict-value', 'predict-slot']) $(id).disabled = !digit;
  };

  stepper.go = (k, how = {}) => {
    if (how.loaded) {
      shown = 0;
      score = { right: 0, asked: 0 };
      close();
      $('prediction-verdict').textContent = '';
      showScore();
    }
    if (!on || k <= shown || !record()) {
      go(k, how);
      shown = Math.max(shown, stepper.k);
      showScore();
      return;
    }
    const paused = stepper.pause();
    if (!ask(shown + 1) || paused) go(stepper.k, {});
  };

  form.addEventListener('change', digitChosen);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (!open) return;
    const { k } = open;
    const given = open.kind === 'total' ? { total: number($('predict-total').value) }
      : { digit: form.elements.digit.value === 'yes' ? true : form.elements.digit.value === 'no' ? false : null,
        value: number($('predict-value').value), slot: number($('predict-slot').value) };
    const verdict = judge(record(), k, given);
    score = { right: score.right + (verdict.right ? 1 : 0), asked: score.asked + 1 };
    close();
    $('prediction-verdict').textContent = verdict.text;
    $('prediction-verdict').className = verdict.right ? 'right' : 'wrong';
    status.textContent = `${verdict.text} ${scoreText(score)}`;
    shown = k;
    showScore();
    go(k, {});
    (back?.isConnected ? back : $('step-forward')).focus();
  });
  form.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    close();
    (back?.isConnected ? back : $('step-forward')).focus();
  });
  $('predict').addEventListener('change', (event) => {
    on = event.target.checked;
    shown = stepper.k;
    score = { right: 0, asked: 0 };
    close();
    $('prediction-verdict').textContent = '';
    status.textContent = on ? 'Predict mode on: before each step you say what it will do.' : 'Predict mode off.';
    showScore();
  });
}
