// SPDX-License-Identifier: MIT
// Drawing a run on the page: the result, the output, the picture of the
// scan, the table, and the step shown. The words come from words.js, the
// lines from render.js; nothing here reads the record for a rule.
import { glyph, linesIn } from './render.js';
import * as words from './words.js';
import { outputOf } from './stepper.js';

export const $ = (id) => document.getElementById(id);

// Says `text` in the live region `id`. The region keeps one text node, whose
// text changes: replacing the node is heard twice (it leaves, then one comes).
export function tell(id, text) {
  const region = $(id);
  if (region.childNodes.length !== 1 || region.firstChild.nodeType !== Node.TEXT_NODE) region.replaceChildren(document.createTextNode(''));
  region.firstChild.data = text;
}

export function el(tag, className, ...children) {
  const element = document.createElement(tag);
  if (className) element.className = className;
  element.append(...children);
  return element;
}

// An element that shows one fault of the record's diagnosis, marked with its code.
export function faultEl(tag, fault, text) {
  const element = el(tag, 'fault', text);
  element.dataset.fault = fault;
  return element;
}

export function showResult({ failed, head, words: text, faults, meaning }, status) {
  const code = el('strong', '', String(status));
  code.id = 'status';
  const result = $('result');
  result.className = failed ? 'bad' : 'good';
  const said = faults.length > 0
    ? faults.flatMap((f, i) => [i > 0 ? '; ' : '', faultEl('span', f.fault, f.message)]) : [text];
  result.replaceChildren(
    el('p', 'verdict', el('strong', '', `${failed ? '\u2717' : '\u2713'} ${head}`), ' \u2014 ', ...said),
    el('p', 'exit', 'exit status ', code, meaning),
  );
}

// The notes on a run, and the hint of each fault it was refused for.
export function showNotes(notes, faults) {
  $('notes').replaceChildren(...notes.map((n) => el('li', '', n)),
    ...faults.filter((f) => f.hint).map((f) => faultEl('li', f.fault, f.hint)));
}

// The output, a row per line of outputLines; returns the rows.
export function showOutput(lines) {
  const rows = lines.map(({ runs, feed }, i) => {
    const row = el('span', 'ln');
    row.dataset.line = String(i);
    for (const { text, classes } of runs) row.append(classes.length ? el('span', classes.join(' '), text) : text);
    row.append(feed ? '\n' : '');
    return row;
  });
  const output = $('output');
  output.replaceChildren(el('span', 'lines', ...rows));
  output.dataset.run = String(Number(output.dataset.run ?? 0) + 1);
  output.scrollTop = 0;
  output.scrollLeft = 0;
  return rows;
}

// The statement's bytes, a row per line, each marked with what the scan did
// there; returns the characters' elements by position.
export function showScan(record, bytes) {
  const steps = record.scan?.steps ?? [];
  const stepAt = new Map(steps.map((step, i) => [step.position, i]));
  const nul = words.nulAt(record);
  const cells = [];
  let row = el('div', 'row');
  const rows = [row];
  for (let position = 0; position < record.loaded; position += 1) {
    const cell = el('span', 'ch');
    cell.dataset.position = String(position);
    let label = '';
    const i = stepAt.get(position);
    if (i !== undefined) {
      const step = steps[i];
      cell.classList.add('scanned');
      if (step.kind === 'digit') {
        cell.classList.add('digit');
        label = String(step.value);
      }
      if (position === record.scan.stop.position) cell.classList.add('stop');
    }
    if (nul !== null && position >= nul) cell.classList.add('dead');
    cell.append(el('span', '', glyph(bytes[position])), el('small', '', label));
    cells.push(cell);
    row.append(cell);
    if (bytes[position] === 0x0a) {
      row = el('div', 'row');
      rows.push(row);
    }
  }
  $('scan').replaceChildren(...rows);
  $('step-list').replaceChildren(...steps.map((step, i) => {
    const button = el('button', 'link-step', words.stepListItem(step));
    button.type = 'button';
    button.dataset.step = String(i + 1);
    return el('li', '', button);
  }));
  return cells;
}

export function buildTable(slots) {
  const cells = [];
  for (let slot = 0; slot < slots; slot += 1) {
    const cell = el('div', 'cell', el('span', 'n', String(slot)), el('span', 'v', '0'));
    cell.setAttribute('role', 'listitem');
    cell.dataset.slot = String(slot);
    cell.tabIndex = slot === 0 ? 0 : -1;
    cells.push(cell);
  }
  $('table').replaceChildren(...cells);
  return cells;
}

// The cells as wide as the widest value of the final table, so that they
// do not change size from step to step.
export function sizeTable(table) {
  const width = Math.max(1, ...table.map((v) => String(v).length));
  $('table').style.setProperty('--w', `${width}ch`);
}

export function showTable(cells, table) {
  table.forEach((value, slot) => {
    const cell = cells[slot];
    const text = String(value);
    if (cell.dataset.value === text) return;
    cell.dataset.value = text;
    cell.lastChild.textContent = text;
    cell.setAttribute('aria-label', `slot ${slot}: ${text}`);
    cell.classList.toggle('nonzero', value !== 0);
  });
}

function showState(rows) {
  $('step-state').replaceChildren(...rows.map(([name, value, hint]) => el('div', '',
    el('dt', '', el('code', '', name)), el('dd', '', String(value), hint ? el('small', '', ` ${hint}`) : ''))));
}

const MARKS = ['cur', 'next', 'key'];

// Shows step k of the run in `view` ({record, cells, rows, lines,
// tableCells}): its character and the next one, its lines, its slot, the
// state and the table as it left them, and the controls.
export function showStep(view, k) {
  const { record, cells, rows, lines, tableCells } = view;
  const { scan } = record;
  const last = words.lastStep(record);
  for (const e of document.querySelectorAll('#scan .cur, #scan .next, #scan .key, #table .cur, #output .cur')) {
    e.classList.remove(...MARKS);
    e.removeAttribute('aria-current');
    delete e.dataset.current;
  }
  const mark = (e, ...classes) => {
    e?.classList.add(...classes);
    return e;
  };
  const indexes = scan ? linesIn(lines, outputOf(record, k)) : [];
  const printed = [];
  for (const i of indexes) {
    mark(rows[i], 'cur').dataset.current = '';
    printed.push(el('code', '', rows[i].textContent.replace(/\n$/, '')), ' ');
  }
  if (scan && k === 0) {
    for (let p = 0; p < record.keyword_matched; p += 1) mark(cells[p], 'key');
  }
  const step = scan?.steps[k - 1];
  if (step && k < last) {
    mark(cells[step.position], 'cur')?.setAttribute('aria-current', 'step');
    mark(tableCells[step.slot], 'cur');
  }
  const next = scan?.steps[k];
  if (next) mark(cells[next.position], 'next');
  // Filled means scanned: a character is, from its step on; a place value
  // shows under its digit from then on too.
  scan?.steps.forEach((s, i) => {
    cells[s.position]?.classList.toggle('ahead', i >= k);
    cells[s.position]?.classList.toggle('scanned', i < k);
  });
  $('step-text').textContent = scan ? words.stepText(record, k) : '';
  $('step-printed').hidden = printed.length === 0;
  $('step-printed').lastChild.replaceChildren(...printed);
  showState(words.stateRows(record, k));
  showTable(tableCells, words.tableAt(record, k));
  $('table-when').textContent = words.tableWhen(record, k);
  $('running-total').textContent = String(words.runningTotal(record, k));
  $('scan').setAttribute('aria-valuemax', String(last));
  $('step-count').textContent = scan ? words.stepName(record, k) : '';
  for (const [id, off] of [['step-first', k === 0], ['step-back', k === 0], ['step-forward', k === last],
    ['step-last', k === last], ['step-play', !scan]]) {
    $(id).setAttribute('aria-disabled', String(off));
  }
  return indexes;
}

// The slider's value, told where a step settles (not at each step of Play,
// which would be heard at each): the step in words, or `said` in its place.
export function showSliderValue(record, k, said = null) {
  const slider = $('scan');
  slider.setAttribute('aria-valuenow', String(k));
  slider.setAttribute('aria-valuetext', said ?? words.stepValueText(record, k));
}

// Before a question on step k: its character scrolled into the strip's
// view, and the question in the window.
export function showAsked(record, k, cells) {
  const cell = cells[record.scan?.steps[k - 1]?.position];
  const strip = $('scan');
  if (cell) {
    const left = cell.getBoundingClientRect().left - strip.getBoundingClientRect().left;
    if (left < cell.offsetWidth || left + 2 * cell.offsetWidth > strip.clientWidth) strip.scrollLeft += left - strip.clientWidth / 2;
  }
  const form = $('prediction').getBoundingClientRect();
  if (form.bottom > innerHeight) scrollBy(0, form.bottom - innerHeight + 4);
}

// Keeps the step controls, the character shown and its words in the window,
// and the output's lines (rows, those of `indexes` shown) in their panel.
export function keepInView(rows, indexes) {
  const cell = document.querySelector('#scan [aria-current=step]');
  const strip = $('scan');
  if (cell) {
    // Room on either side for the character scanned next, to its left.
    const left = cell.getBoundingClientRect().left - strip.getBoundingClientRect().left;
    const room = 2 * cell.offsetWidth;
    if (left < room || left + cell.offsetWidth + room > strip.clientWidth) {
      strip.scrollLeft += left - strip.clientWidth / 2;
    }
  }
  const top = document.querySelector('.stepper').getBoundingClientRect().top;
  const bottom = $('step-text').getBoundingClientRect().bottom;
  if (top < 0 || bottom - top > innerHeight) scrollBy(0, top - 4);
  else if (bottom > innerHeight) scrollBy(0, bottom - innerHeight + 4);
  const first = rows[indexes[0]];
  if (first) {
    const output = $('output');
    const start = first.offsetTop;
    if (start < output.scrollTop || start + first.offsetHeight * indexes.length > output.scrollTop + output.clientHeight) {
      output.scrollTop = start - output.clientHeight / 3;
    }
  }
}
