// SPDX-License-Identifier: MIT
// What the page says of a run, in words: pure functions of the record the
// interpreter keeps (and of `info`, what it tells of itself). Nothing here
// decides a rule of the interpreter from the statement's bytes; whatever a
// rule decided, the record states, and why a statement was refused is the
// record's diagnosis, in its own words.
import { byteName, visible } from './render.js';

export const plural = (n, one, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;

// A character of the statement in words: 'p', a line feed, byte EF.
export function charName(byte) {
  const name = byteName(byte);
  if (visible(byte)) return `'${name}'`;
  return name.startsWith('byte ') ? name : `a ${name}`;
}

// A text as a sentence, ended by one full stop.
const sentence = (text) => (/[.!?]$/.test(text) ? text : `${text}.`);

// The steps of the stepper run 0 to lastStep: 0 is the keyword test before
// the scan, 1 to n the scan's steps, n + 1 the checks after it. A run that
// did not scan has step 0 alone.
export const stepCount = (record) => record.scan?.steps.length ?? 0;
export const lastStep = (record) => (record.scan ? stepCount(record) + 1 : 0);

// Where a NUL ended the text early, or null: the record read more bytes
// than the text holds, and did not refuse them all as too long.
export function nulAt(record) {
  return record.length < record.loaded && !record.rejected.includes('too long') ? record.length : null;
}

// What the run was refused for, as the interpreter diagnosed it: its
// rejections, each {fault, message, hint, fixes, ...}, a cause given twice
// (an empty text fails both tests) said once.
export function faults(record) {
  const said = new Set();
  return (record.rejections ?? []).filter(({ fault, message }) => {
    const key = `${fault}\n${message}`;
    return !said.has(key) && said.add(key);
  });
}

// The result in words: {failed, head, words, faults, meaning}; `faults` are
// what `words` says, one by one.
export function verdict(record, info) {
  const failed = record.rejected.length > 0 || record.status !== 0;
  let head = 'Done';
  let words = info.programs.find((p) => p.name === record.program)?.summary ?? '';
  const refused = faults(record);
  if (record.rejected.length > 0) {
    head = 'Rejected';
    words = refused.map((f) => f.message).join('; ');
  } else if (record.accepted) {
    head = 'Accepted';
    words = `results: ${record.total}`;
  }
  const meaning = record.status === 0
    ? (failed ? ': the program ran to its end and refused the statement.' : ': the program ran to its end.')
    : `: ${info.input} could not be used.`;
  return { failed, head, words, faults: refused, meaning };
}

export function scanNote(record) {
  if (record.scan) {
    const { steps, stop } = record.scan;
    return `Scanned ${plural(steps.length, 'character')} right to left, from position ${steps[0].position}`
      + ` to position ${stop.position}, `
      + (stop.reason === 'line feed' ? 'where it stopped at the last line feed.'
        : 'where it stopped at position 0, the first character.');
  }
  if (record.rejected.length > 0) return sentence(`Nothing was scanned: ${faults(record)[0]?.message}`);
  return 'This program walks the text left to right and does not scan: run the statement to see the scan.';
}

export function stepListItem(step) {
  return `${charName(step.byte)} at position ${step.position}: `
    + (step.kind === 'digit' ? `place value ${step.value} into slot ${step.slot}` : 'not a digit, adds nothing');
}

// "Step k of n", or what stands before and after the steps: one name for a
// step, wherever it is shown.
export function stepName(record, k) {
  const n = stepCount(record);
  if (!record.scan) return 'nothing to step through';
  if (k === 0) return 'Before the first step';
  if (k > n) return `After the last step, ${n} of ${n}`;
  return `Step ${k} of ${n}`;
}

// When the table shown stands, as the table's heading says it.
export function tableWhen(record, k) {
  if (!record.scan) return 'after the run';
  if (k === 0) return 'before the first step';
  if (k > stepCount(record)) return 'after the last step';
  return `as of ${stepName(record, k).toLowerCase()}`;
}

export function stepText(record, k) {
  const { steps, stop } = record.scan;
  const n = steps.length;
  if (k === 0) {
    return `${stepName(record, k)}, the keyword test: the first ${plural(record.keyword_matched, 'character')} of the text`
      + ` match ${record.keyword}, so the scan runs from the last character, position ${steps[0].position}, to the left.`;
  }
  if (k > n) {
    const refused = record.rejections.find((r) => r.reason === 'terminator missing');
    const check = refused ? sentence(`The terminator check fails: ${refused.message}`)
      : 'The terminator check passes: the last character is ;.';
    const end = record.rejected.length > 0 ? ' The statement is rejected, and no results line is printed.'
      : ` The token report names the token the last step left, ${record.token} (${record.token_label});`
        + ` results: ${record.total} is the final total, the sum of the table`
        + (record.table_cleared ? ' before the reset dump cleared it.' : ' as the scan left it.');
    return `${stepName(record, k)}. ${check}${end}`;
  }
  const step = steps[k - 1];
  let text = `${stepName(record, k)}: ${charName(step.byte)} at position ${step.position} `;
  if (step.kind === 'digit') {
    text += `is a digit: its place value ${step.value} goes into slot ${step.slot}${step.wrapped ? ', wrapped at 32 bits' : ''}.`;
  } else if (step.kind === 'operator') {
    text += 'is an operator, not a number: it adds nothing.';
  } else {
    text += 'is not a digit: it adds nothing.';
  }
  if (k === n) {
    text += stop.reason === 'line feed' ? ' The scan ends at this line feed.' : ' The scan ends here, at the first character.';
  }
  return text;
}

// The slider's value in words, and what a step change announces: short.
export function stepValueText(record, k) {
  const step = record.scan?.steps[k - 1];
  if (!step || k > stepCount(record)) return stepName(record, k);
  return `${stepName(record, k)}: ${charName(step.byte)}, slot ${step.slot}`
    + (step.kind === 'digit' ? `, place value ${step.value}` : '');
}

// The variables of the interpreter after step k, each [name, value, hint]:
// none before the first step; after the last, those of the last step.
export function stateRows(record, k) {
  const steps = record.scan?.steps ?? [];
  const step = steps[Math.min(k, steps.length) - 1];
  if (!step) return [];
  return [
    ['calculate_lenght', step.calculate_lenght, 'next position'],
    ['exponent', step.exponent, 'place value of the next digit'],
    ['store_num', step.store_num, ''],
    ['put_numresults', step.put_numresults, 'next slot'],
    ['clear_check', step.clear_check, 'characters stepped over'],
    ['token', `${step.token} ${step.token_label ?? ''}`.trim(), 'kind of this character'],
  ];
}

// The sum of the values written by steps 1 to k: not a variable of the
// interpreter, which adds the table only once the scan is over.
export function runningTotal(record, k) {
  const steps = record.scan?.steps ?? [];
  return k === 0 || steps.length === 0 ? 0 : steps[Math.min(k, steps.length) - 1].running_total;
}

// The table as step k left it: what steps 1 to k wrote, nothing before the
// first; after the last step, the table as the run left it (cleared, when
// the reset dump cleared it).
export function tableAt(record, k) {
  if (k >= lastStep(record)) return record.table;
  const table = record.table.map(() => 0);
  for (const step of record.scan.steps.slice(0, k)) table[step.slot] = step.value;
  return table;
}

export function heldText(table) {
  const held = table.flatMap((value, slot) => (value !== 0 ? [`slot ${slot} = ${value}`] : []));
  return held.length > 0 ? `Slots that hold a value: ${held.join(', ')}.` : 'Every slot holds 0.';
}

export function notes(record) {
  const steps = record.scan?.steps ?? [];
  const found = [];
  if (steps.some((s) => s.kind === 'operator')) {
    found.push('Operators do not count: the scan steps over + - * / like any character that is not a digit,'
      + ' and every number is added, so -5 adds 5.');
  }
  const wrapped = steps.filter((s) => s.wrapped);
  if (wrapped.length > 0) {
    found.push(`${plural(wrapped.length, 'place value')} did not fit in 32 bits and wrapped around:`
      + ` slot ${wrapped[0].slot} holds ${wrapped[0].value}.`);
  }
  if (record.total_wrapped) {
    found.push(`The exact sum does not fit in 32 bits: the total ${record.total} is what is left after it wrapped around.`);
  }
  const nul = nulAt(record);
  if (nul !== null) {
    found.push(`A NUL byte at position ${nul} ended the text early: the`
      + ` ${plural(record.loaded - nul, 'byte')} from it on were read but are not part of the text.`);
  }
  if (record.scan?.stop.reason === 'line feed') {
    found.push(`Only the last line was scanned: the scan stopped at the line feed at position ${record.scan.stop.position}.`);
  }
  if (record.table_cleared) {
    found.push('The reset dump found whitespace where the scan ended (captured flag~), so it cleared the'
      + ' place-value table before printing it: every slot reads 0.');
  }
  return found;
}

// A lesson's exercise graded: its verdict as the exercise shows it, right or
// why not yet (the grader's words).
export const answerVerdict = (result) => (result.solved ? 'Right: solved.' : `Not yet: ${result.detail}`);

// An answer whose box could not be read into bytes, and is not graded.
export const notChecked = (error) => `Not checked: ${error}.`;

export const PROGRESS_RESET = 'Progress reset: every exercise is new again.';

// Text as heard: the marks of code spans are not words.
const spoken = (text) => text.replace(/`/g, '').trim().replace(/\.$/, '');

// What is heard of an exercise checked: its title, then what its box shows.
export const notCheckedHeard = (exercise, text) => `${spoken(exercise.title)}: ${text}`;

// What is heard of an exercise graded: its title, the verdict, the
// explanation once solved, and each hint the try opened, numbered from
// `first` on.
export function gradedHeard(exercise, result, opened, first) {
  const said = [answerVerdict(result)];
  if (result.solved && exercise.explanation) said.push(`Explanation: ${exercise.explanation}`);
  opened.forEach((text, k) => said.push(`Hint ${first + k}: ${text}`));
  return `${spoken(exercise.title)}: ${said.map(spoken).join('. ')}.`;
}
