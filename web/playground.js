// SPDX-License-Identifier: MIT
// The playground page: the statement editor, the interpreter's programs, and
// what a run printed and did. Everything shown of a run comes from the record
// the interpreter keeps of it (kelvash_web_run); the page works out none of
// the interpreter's rules. Every run goes through kelvashPlayground.run.
import createKelvash from './kelvash.js';
import { wireTakeaway } from './takeaway.js';
import { showFixes } from './fixes.js';
import { outputLines, linesIn, editorText, glyph, byteOrderMark, toBase64Url, fromBase64Url } from './render.js';

const STORAGE_KEY = 'kelvash.statement';
// The page's names for the interpreter's programs; a new one shows its own.
const LABELS = { run: 'Run', tokens: 'Token dump', reset: 'Table dump' };
const STEP_MS = 450;

const interpreter = createKelvash();
// The interpreter's programs, files and limits.
const about = interpreter.then((m) => JSON.parse(m.UTF8ToString(m._kelvash_web_about())));

// Runs one program over the bytes as tf.txt, from the initial state. The
// result is the record of the run, with the bytes it printed as stdout.
async function run(bytes, mode = 'run') {
  if (!(bytes instanceof Uint8Array)) throw new TypeError('run: bytes must be a Uint8Array');
  const [module, info] = await Promise.all([interpreter, about]);
  if (!info.programs.some((p) => p.name === mode)) throw new RangeError(`run: unknown mode ${mode}`);
  module.FS.writeFile(info.input, bytes.subarray(0, info.read_at_most));
  const record = JSON.parse(module.UTF8ToString(module.ccall('kelvash_web_run', 'number', ['string'], [mode])));
  if (record.error) throw new Error(`run: ${record.error}`);
  record.stdout = module.FS.readFile(info.output);
  return record;
}

const $ = (id) => document.getElementById(id);
function el(tag, className, ...children) {
  const element = document.createElement(tag);
  if (className) element.className = className;
  element.append(...children);
  return element;
}
const plural = (n, one, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;
const editor = $('statement');
const encoder = new TextEncoder();

let info; // what kelvash_web_about tells
let statement; // {bytes, size}: typed text as UTF-8, or a file's first bytes exactly
let shown = null; // the run on screen: {record, bytes, lines, cells, slots, step, marked}
let playing = 0;
let shownLines = [];

// A character of the statement in words.
function charName(byte) {
  if (byte === 0x0a) return 'the line feed';
  if (byte === 0x09) return 'a tab';
  if (byte === 0x20) return 'a space';
  if (byte > 0x20 && byte < 0x7f) return `'${String.fromCharCode(byte)}'`;
  return `byte ${byte.toString(16).toUpperCase().padStart(2, '0')}`;
}

// Why a run was refused, in words: [what, why].
function reason(record, rejected) {
  const [before, last] = record.last_characters.length === 2 ? record.last_characters : [null, record.last_characters[0]];
  switch (rejected) {
    case 'cannot open': return ['no file', `${info.input} could not be opened`];
    case 'cannot read': return ['unreadable', `${info.input} could not be read`];
    case 'too long': return ['too long', `${info.input} holds more than ${info.limit} characters`];
    case 'keyword missing': return ['keyword missing', `the text does not begin with ${record.keyword}`];
    case 'terminator missing':
      if (!last) return ['; missing', `${info.input} is empty: the statement has to end with ;`];
      if (last.kind === 'line feed') {
        return before?.kind === 'terminator'
          ? ['a line feed after the ;', 'the last character is a line feed; it has to be ;']
          : ['; missing', 'the last character is a line feed, not ;'];
      }
      return ['; missing', 'the last character is not ;'];
    default: return [rejected, rejected];
  }
}

function setStatement(bytes, { size = bytes.length, from = 'editor', name = '' } = {}) {
  statement = { bytes, size };
  if (from !== 'editor') editor.value = editorText(bytes);
  const count = $('count');
  count.textContent = `${size} / ${info.limit} bytes`;
  count.classList.toggle('over', size > info.limit);
  const lineFeed = size === bytes.length && bytes[bytes.length - 1] === 0x0a;
  $('line-feed-note').hidden = !lineFeed;
  editor.setAttribute('aria-describedby', lineFeed ? 'count line-feed-note' : 'count');
  const fileName = $('file-name');
  fileName.hidden = from !== 'file';
  fileName.textContent = size > bytes.length
    ? `Opened ${name}: the interpreter reads only its first ${bytes.length} bytes, shown here.`
    : `Opened ${name}.`;
  const encoded = toBase64Url(bytes);
  history.replaceState(null, '', `#s=${encoded}`);
  // A shared link is the sender's statement: it is kept only once edited.
  if (from !== 'link' && from !== 'start') {
    try {
      localStorage.setItem(STORAGE_KEY, encoded);
    } catch {
      // Storage may be off (a private window); the link still holds the statement.
    }
  }
  if (from === 'editor' && shown) {
    $('stale').hidden = false;
    $('output').parentElement.classList.add('stale');
  }
}

function showResult(record) {
  const failed = record.rejected.length > 0 || record.status !== 0;
  let head = 'Done';
  let words = info.programs.find((p) => p.name === record.program)?.summary ?? '';
  if (record.rejected.length > 0) {
    head = 'Rejected';
    words = record.rejected.map((r) => reason(record, r).join(': ')).join('; ');
  } else if (record.accepted) {
    head = 'Accepted';
    words = `results: ${record.total}`;
  }
  const status = el('strong', '', String(record.status));
  status.id = 'status';
  const meaning = record.status === 0
    ? (failed ? ': the program ran to its end and refused the statement.' : ': the program ran to its end.')
    : `: ${info.input} could not be used.`;
  const result = $('result');
  result.className = failed ? 'bad' : 'good';
  result.replaceChildren(
    el('p', 'verdict', el('strong', '', `${failed ? '\u2717' : '\u2713'} ${head}`), ` \u2014 ${words}`),
    el('p', 'exit', 'exit status ', status, meaning),
  );
}

function showOutput(stdout) {
  const lines = outputLines(stdout).map(({ runs, feed }, i) => {
    const line = el('span', 'ln');
    line.dataset.line = String(i);
    for (const { text, classes } of runs) line.append(classes.length ? el('span', classes.join(' '), text) : text);
    line.append(feed ? '\n' : '');
    return line;
  });
  const output = $('output');
  output.replaceChildren(el('span', 'lines', ...lines));
  output.dataset.run = String(Number(output.dataset.run ?? 0) + 1);
  output.scrollTop = 0;
  output.scrollLeft = 0;
  output.parentElement.classList.remove('stale');
  $('stale').hidden = true;
  return lines;
}

function showScan(record, bytes) {
  const steps = record.scan?.steps ?? [];
  const stepAt = new Map(steps.map((step, i) => [step.position, i]));
  const afterNul = record.length < record.loaded && !record.rejected.includes('too long');
  const cells = [];
  const nodes = [];
  for (let position = 0; position < record.loaded; position += 1) {
    const cell = el('span', 'ch');
    cell.dataset.position = String(position);
    let title = `position ${position}`;
    let label = '';
    const i = stepAt.get(position);
    if (i !== undefined) {
      const step = steps[i];
      cell.classList.add('scanned');
      title += `, step ${i + 1}, slot ${step.slot}`;
      if (step.kind === 'digit') {
        cell.classList.add('digit');
        label = String(step.value);
        title += `, place value ${label}`;
      }
      if (position === record.scan.stop.position) cell.classList.add('stop');
    }
    if (afterNul && position >= record.length) {
      cell.classList.add('dead');
      title += ', after the NUL: not part of the text';
    }
    cell.title = title;
    cell.append(el('span', '', glyph(bytes[position])), el('small', '', label));
    cells.push(cell);
    nodes.push(cell);
    if (bytes[position] === 0x0a) nodes.push(el('span', 'br'));
  }
  $('scan').replaceChildren(...nodes);

  let note;
  if (record.scan) {
    const { stop } = record.scan;
    note = `Scanned ${plural(steps.length, 'character')} right to left, from position ${steps[0].position}`
      + ` to position ${stop.position}, `
      + (stop.reason === 'line feed' ? 'where it stopped at the last line feed.'
        : 'where it stopped at position 0, the first character.');
  } else if (record.rejected.length > 0) {
    note = `Nothing was scanned: ${reason(record, record.rejected[0])[1]}.`;
  } else {
    note = 'This program walks the text left to right and does not scan: run the statement to see the scan.';
  }
  $('scan-note').textContent = note;
  $('step-list').replaceChildren(...steps.map((step) => el('li', '', `${charName(step.byte)} at position ${step.position}: `
    + (step.kind === 'digit' ? `place value ${step.value} into slot ${step.slot}` : 'not a digit, adds nothing'))));
  return cells;
}

function showNotes(record, bytes) {
  const steps = record.scan?.steps ?? [];
  const notes = [];
  if (steps.some((s) => s.kind === 'operator')) {
    notes.push('Operators do not count: the scan steps over + - * / like any character that is not a digit,'
      + ' and every number is added, so -5 adds 5.');
  }
  const wrapped = steps.filter((s) => s.wrapped);
  if (wrapped.length > 0) {
    notes.push(`${plural(wrapped.length, 'place value')} did not fit in 32 bits and wrapped around:`
      + ` slot ${wrapped[0].slot} holds ${wrapped[0].value}.`);
  }
  if (record.total_wrapped) {
    notes.push(`The exact sum does not fit in 32 bits: the total ${record.total} is what is left after it wrapped around.`);
  }
  if (record.length < record.loaded && !record.rejected.includes('too long')) {
    notes.push(`A NUL byte at position ${record.length} ended the text early: the`
      + ` ${plural(record.loaded - record.length, 'byte')} from it on were read but are not part of the text.`);
  }
  if (record.scan?.stop.reason === 'line feed') {
    notes.push(`Only the last line was scanned: the scan stopped at the line feed at position ${record.scan.stop.position}.`);
  }
  if (record.table_cleared) {
    notes.push('The reset dump found whitespace where the scan ended (captured flag~), so it cleared the'
      + ' place-value table before printing it: every slot reads 0.');
  }
  const mark = byteOrderMark(bytes);
  if (mark && record.rejected.length > 0) {
    notes.push(`The file begins with ${mark[0]}: it was saved as ${mark[1]}, as some Windows editors and`
      + ` PowerShell's > save it. The interpreter reads bytes, so these come before ${record.keyword} and the`
      + ' statement is rejected: save it as UTF-8 without a byte-order mark.');
  }
  $('notes').replaceChildren(...notes.map((n) => el('li', '', n)));
}

const tableCells = [];
function buildTable(slots) {
  for (let slot = 0; slot < slots; slot += 1) {
    const cell = el('div', 'cell', el('span', 'n', String(slot)), el('span', 'v', '0'));
    cell.setAttribute('role', 'listitem');
    cell.dataset.slot = String(slot);
    cell.tabIndex = slot === 0 ? 0 : -1;
    tableCells.push(cell);
  }
  $('table').replaceChildren(...tableCells);
}

function showTable(record) {
  let width = 1;
  const held = [];
  record.table.forEach((value, slot) => {
    const cell = tableCells[slot];
    const text = String(value);
    width = Math.max(width, text.length);
    cell.dataset.value = text;
    cell.lastChild.textContent = text;
    cell.setAttribute('aria-label', `slot ${slot}: ${text}`);
    cell.classList.toggle('nonzero', value !== 0);
    if (value !== 0) held.push(`slot ${slot} = ${text}`);
  });
  $('table').style.setProperty('--w', `${width}ch`);
  $('total').textContent = String(record.total);
  $('slots-text').textContent = held.length > 0 ? `Slots that hold a value: ${held.join(', ')}.` : 'Every slot holds 0.';
}

function describeState(step, total) {
  const rows = step ? [
    ['calculate_lenght', step.calculate_lenght, 'next position'],
    ['exponent', step.exponent, 'place value of the next digit'],
    ['store_num', step.store_num, ''],
    ['put_numresults', step.put_numresults, 'next slot'],
    ['clear_check', step.clear_check, 'characters stepped over'],
    ['total', total, 'of the values written'],
  ] : [];
  $('step-state').replaceChildren(...rows.map(([name, value, hint]) => el('div', '',
    el('dt', '', el('code', '', name)), el('dd', '', String(value), hint ? el('small', '', ` ${hint}`) : ''))));
}

function stepText(record, k) {
  const { steps, stop } = record.scan;
  const last = steps.length + 1;
  if (k === 0) {
    return `Before the first step, the keyword test: the first ${plural(record.keyword_matched, 'character')} of the text`
      + ` match ${record.keyword}, so the scan runs from the last character, position ${steps[0].position}, to the left.`;
  }
  if (k === last) {
    const refused = record.rejected.includes('terminator missing');
    const check = refused ? `The terminator check fails: ${reason(record, 'terminator missing')[1]}.`
      : 'The terminator check passes: the last character is ;.';
    const end = record.rejected.length > 0 ? ' The statement is rejected, and no results line is printed.'
      : ` The token report names the token the last step left (${record.token}); results: ${record.total} is the total of the table.`;
    return check + end;
  }
  const step = steps[k - 1];
  let text = `Step ${k} of ${steps.length}: ${charName(step.byte)} at position ${step.position} `;
  if (step.kind === 'digit') {
    text += `is a digit: its place value ${step.value} goes into slot ${step.slot}${step.wrapped ? ', wrapped at 32 bits' : ''}.`;
  } else if (step.kind === 'operator') {
    text += 'is an operator, not a number: it adds nothing.';
  } else {
    text += 'is not a digit: it adds nothing.';
  }
  if (k === steps.length) {
    text += stop.reason === 'line feed' ? ' The scan ends at this line feed.' : ' The scan ends here, at the first character.';
  }
  return text;
}

// Shows step k of the run on screen: 0 is the keyword test before the scan,
// 1 to n the scan's steps, n + 1 the checks after it.
function setStep(k, scroll = true) {
  const { record, lines, cells } = shown;
  const scan = record.scan;
  const last = scan ? scan.steps.length + 1 : 0;
  k = Math.max(0, Math.min(k, last));
  shown.step = k;
  for (const e of shown.marked) {
    e.classList.remove('cur');
    e.removeAttribute('aria-current');
  }
  shown.marked = [];
  const mark = (e) => {
    if (e) {
      e.classList.add('cur');
      shown.marked.push(e);
    }
  };
  const slider = $('scan');
  let range = null;
  let valueText = 'nothing to step through';
  if (scan) {
    $('step-text').textContent = stepText(record, k);
    if (k === 0) {
      range = [0, scan.output_start];
      for (let p = 0; p < record.keyword_matched; p += 1) mark(cells[p]);
      valueText = 'before the first step: the keyword test';
      describeState(null);
    } else if (k === last) {
      range = [scan.output_end, record.stdout.length];
      valueText = 'after the last step: the checks';
      describeState(scan.steps[scan.steps.length - 1], record.total);
    } else {
      const step = scan.steps[k - 1];
      range = step.output;
      const cell = cells[step.position];
      mark(cell);
      cell?.setAttribute('aria-current', 'step');
      mark(tableCells[step.slot]);
      valueText = `step ${k} of ${scan.steps.length}: ${charName(step.byte)}, slot ${step.slot}`
        + (step.kind === 'digit' ? `, place value ${step.value}` : '');
      describeState(step, step.running_total);
    }
  } else {
    $('step-text').textContent = '';
    describeState(null);
  }
  const printed = [];
  const indexes = range ? linesIn(shownLines, range) : [];
  {
    for (const i of indexes) {
      mark(lines[i]);
      printed.push(el('code', '', lines[i].textContent.replace(/\n$/, '')), ' ');
    }
  }
  $('step-printed').hidden = printed.length === 0;
  $('step-printed').lastChild.replaceChildren(...printed);
  slider.setAttribute('aria-valuemax', String(last));
  slider.setAttribute('aria-valuenow', String(k));
  slider.setAttribute('aria-valuetext', valueText);
  $('step-count').textContent = scan ? `${k} / ${last}` : '';
  $('step-back').setAttribute('aria-disabled', String(k === 0));
  $('step-forward').setAttribute('aria-disabled', String(k === last));
  $('step-play').setAttribute('aria-disabled', String(!scan));
  const first = lines[indexes[0]];
  if (scroll && first) {
    const output = $('output');
    const top = first.offsetTop;
    if (top < output.scrollTop || top + first.offsetHeight * indexes.length > output.scrollTop + output.clientHeight) {
      output.scrollTop = top - output.clientHeight / 3;
    }
  }
}

function play(on) {
  clearInterval(playing);
  playing = 0;
  const last = shown?.record.scan ? shown.record.scan.steps.length + 1 : 0;
  if (on && last > 0) {
    if (shown.step >= last) setStep(0);
    playing = setInterval(() => {
      setStep(shown.step + 1);
      if (shown.step >= last) play(false);
    }, STEP_MS);
  }
  $('step-play').textContent = playing ? 'Pause' : 'Play';
}

function step(delta) {
  play(false);
  if (shown) setStep(shown.step + delta);
}

// A character and its slot point at each other.
function link(position, slot) {
  for (const e of document.querySelectorAll('.link')) e.classList.remove('link');
  if (position === undefined && slot === undefined) return;
  const steps = shown?.record.scan?.steps ?? [];
  const found = steps.find((s) => s.position === position || s.slot === slot);
  if (!found) return;
  shown.cells[found.position]?.classList.add('link');
  tableCells[found.slot]?.classList.add('link');
}

function show(record, bytes) {
  play(false);
  showResult(record);
  const lines = showOutput(record.stdout);
  shownLines = outputLines(record.stdout);
  const cells = showScan(record, bytes);
  showNotes(record, bytes);
  showTable(record);
  shown = { record, bytes, lines, cells, step: 0, marked: [] };
  showFixes(record, statement, (fixed) => {
    setStatement(fixed, { from: 'fix' });
    execute(record.program);
  });
  setStep(0, false);
}

async function execute(mode) {
  const bytes = statement.bytes;
  try {
    show(await run(bytes, mode), bytes);
  } catch (error) {
    const result = $('result');
    result.className = 'bad';
    result.replaceChildren(el('p', '', `The playground failed: ${error}`));
  }
}

function statementFromLocation() {
  const match = /^#s=([A-Za-z0-9_-]*)$/.exec(location.hash);
  return match ? fromBase64Url(match[1]) : null;
}

function storedStatement() {
  try {
    const stored = localStorage.getItem(STORAGE_KEY);
    return stored === null ? null : fromBase64Url(stored);
  } catch {
    return null;
  }
}

function examples() {
  return [
    ['The first example', editor.defaultValue],
    ['Operators do not count', 'printcal([10-4*2/1]);'],
    ['Two lines: only the last is scanned', 'printcal([1\n20-7]);'],
    ['Past 32 bits: the total wraps', 'printcal([2147483647+1]);'],
    ['Forty-digit numbers: place values wrap', `printcal([${'9'.repeat(40)}+${'7'.repeat(40)}-5]);`],
    ['A ; missing', 'printcal([12+3])'],
    ['A line feed after the ;', 'printcal([12+3]);\n'],
    ['The keyword missing', 'print([12+3]);'],
    [`${info.limit + 1} characters: one over the limit`, `printcal([${'1'.repeat(info.limit - 12)}]);`],
    ['Saved with a byte-order mark', '\ufeffprintcal([12+3]);'],
  ];
}

function buildPrograms() {
  $('programs').replaceChildren(...info.programs.map(({ name, summary }, i) => {
    const button = el('button', i === 0 ? 'primary' : '', LABELS[name] ?? name);
    button.type = 'button';
    button.id = name;
    button.setAttribute('aria-describedby', `${name}-about`);
    if (i === 0) button.title = 'Ctrl+Enter';
    button.addEventListener('click', () => execute(name));
    const summaryText = el('small', '', summary);
    summaryText.id = `${name}-about`;
    return el('div', 'program', button, summaryText);
  }));
}

function wire() {
  const list = examples();
  const select = $('examples');
  select.append(...list.map(([label], i) => {
    const option = el('option', '', label);
    option.value = String(i);
    return option;
  }));
  select.addEventListener('change', () => {
    const chosen = list[Number(select.value)];
    if (select.value === '' || !chosen) return;
    select.value = '';
    setStatement(encoder.encode(chosen[1]), { from: 'example' });
    execute(info.programs[0].name);
  });
  editor.addEventListener('input', () => setStatement(encoder.encode(editor.value)));
  editor.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      execute(info.programs[0].name);
    }
  });
  $('file').addEventListener('change', async (event) => {
    const [file] = event.target.files;
    if (!file) return;
    // Only the first bytes can matter; a huge file is never read whole.
    const head = new Uint8Array(await file.slice(0, info.read_at_most).arrayBuffer());
    event.target.value = '';
    setStatement(head, { size: file.size, from: 'file', name: file.name });
    execute(info.programs[0].name);
  });
  $('share').addEventListener('click', async () => {
    const note = $('share-note');
    try {
      await navigator.clipboard.writeText(location.href);
      note.textContent = 'Link copied: it opens this statement.';
    } catch {
      const anchor = el('a', '', location.href);
      anchor.href = location.href;
      note.replaceChildren('Copy this link: ', anchor);
    }
  });
  const keys = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1, Home: -Infinity, End: Infinity };
  $('scan').addEventListener('keydown', (event) => {
    if (event.key === ' ' || event.key === 'Enter') {
      event.preventDefault();
      play(!playing);
    } else if (event.key in keys) {
      event.preventDefault();
      step(keys[event.key]);
    }
  });
  $('step-back').addEventListener('click', () => step(-1));
  $('step-forward').addEventListener('click', () => step(1));
  $('step-play').addEventListener('click', () => play(!playing));
  const scan = $('scan');
  scan.addEventListener('mouseover', (event) => {
    const cell = event.target.closest('.ch');
    if (cell) link(Number(cell.dataset.position), undefined);
  });
  scan.addEventListener('mouseleave', () => link());
  const table = $('table');
  const fromCell = (event) => {
    const cell = event.target.closest('.cell');
    if (cell) link(undefined, Number(cell.dataset.slot));
  };
  table.addEventListener('mouseover', fromCell);
  table.addEventListener('focusin', fromCell);
  table.addEventListener('mouseleave', () => link());
  table.addEventListener('focusout', () => link());
  table.addEventListener('keydown', (event) => {
    const cell = event.target.closest('.cell');
    if (!cell) return;
    const columns = tableCells.filter((c) => c.offsetTop === tableCells[0].offsetTop).length;
    const moves = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: columns, ArrowUp: -columns };
    const slot = Number(cell.dataset.slot);
    let next = slot + (moves[event.key] ?? 0);
    if (event.key === 'Home') next = 0;
    if (event.key === 'End') next = tableCells.length - 1;
    if (next === slot || next < 0 || next >= tableCells.length) return;
    event.preventDefault();
    cell.tabIndex = -1;
    tableCells[next].tabIndex = 0;
    tableCells[next].focus();
  });
  window.addEventListener('hashchange', () => {
    const bytes = statementFromLocation();
    if (bytes) {
      setStatement(bytes, { from: 'link' });
      execute(info.programs[0].name);
    }
  });
}

async function start() {
  info = await about;
  buildPrograms();
  buildTable(info.slots);
  wire();
  wireTakeaway(() => statement.bytes, () => shown?.record);
  const linked = statementFromLocation();
  const stored = linked ? null : storedStatement();
  setStatement(linked ?? stored ?? encoder.encode(editor.value), { from: linked ? 'link' : 'start' });
  await execute(info.programs[0].name);
  return performance.now();
}

const firstRun = start();
firstRun.catch((error) => {
  $('result').replaceChildren(el('p', '', `The interpreter could not start: ${error}`));
});

window.kelvashPlayground = { run, firstRun, about };
