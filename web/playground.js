// SPDX-License-Identifier: MIT
// The playground page: its parts wired together. The interpreter runs in
// bridge.js, the words are words.js's, the stepper's state is stepper.js's
// and the drawing view.js's; the statement's storage is statement.js's, and
// what a learner saves of a run takeaway.js's.
// Every run goes through kelvashPlayground.run.
import { run, about } from './bridge.js';
import { outputLines, editorText } from './render.js';
import * as words from './words.js';
import { createStepper, stepOfLine, stepOfPosition, stepOfSlot } from './stepper.js';
import * as view from './view.js';
import { linkedStatement, savedStatement, keepStatement, unheldBytes, asEdited } from './statement.js';
import { wireTakeaway } from './takeaway.js';
import { showFixes } from './fixes.js';
import { wireEmbed } from './embed.js';
import { formatLink } from './link.js';
import { wirePredict } from './predict.js';

const { $, el } = view;
// The page's names for the interpreter's programs; a new one shows its own.
const LABELS = { run: 'Run', tokens: 'Token dump', reset: 'Table dump' };

const editor = $('statement');
const encoder = new TextEncoder();

let info; // what kelvash_web_about tells
let statement; // {bytes, size}: typed text as UTF-8, or a file's first bytes exactly
let shown = null; // the run on screen: {record, bytes, lines, rows, cells, tableCells, marked}
let tableCells = [];

const stepper = createStepper((k, how) => {
  if (!shown) return;
  const indexes = view.showStep(shown, k);
  $('step-play').textContent = how.playing ? 'Pause' : 'Play';
  if (!how.playing) keepLink(k);
  if (how.loaded) return;
  view.keepInView(shown, indexes);
  // Heard once a step is settled on, not at every step that Play makes.
  if (!how.playing) $('step-status').textContent = words.stepValueText(shown.record, k);
});

// The address names the run on screen and its step, with the version that
// ran it, while the statement is the one that ran; an edit leaves the
// statement alone there (setStatement).
function keepLink(k) {
  if (shown?.bytes !== statement.bytes) return;
  history.replaceState(null, '', formatLink({ bytes: statement.bytes, program: shown.record.program, step: k, version: info.version }));
}

// Shows the statement's size and notes, with no run of it.
function showStatement({ bytes, size }, from, name) {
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
  if (from !== 'start') $('link-note').hidden = true;
}

// A file's or a link's bytes that the editor cannot hold stay as they are:
// the editor is read-only until the visitor chooses to edit them as text.
function holdBytes(bytes) {
  const unheld = unheldBytes(bytes);
  editor.readOnly = unheld.length > 0;
  $('held-note').hidden = unheld.length === 0;
  if (unheld.length === 0) return;
  const edited = asEdited(bytes);
  const changed = edited.length !== bytes.length ? `${words.plural(bytes.length, 'byte')} become ${edited.length}`
    : `${words.plural(edited.filter((b, i) => b !== bytes[i]).length, 'byte')} of ${bytes.length} change`;
  $('held-note').firstChild.textContent = `The editor cannot hold these bytes as they are (${unheld.join(', ')}):`
    + ` the runs use them exactly, as the picture shows them. Editing them as text changes them: ${changed}.`;
}

function setStatement(bytes, { size = bytes.length, from = 'editor', name = '' } = {}) {
  statement = { bytes, size };
  if (from !== 'editor') {
    editor.value = editorText(bytes);
    holdBytes(bytes);
  }
  showStatement(statement, from, name);
  // A shared link is the sender's statement: it is kept only once edited.
  keepStatement(bytes, from !== 'link' && from !== 'start');
  if (from === 'editor' && shown) {
    $('stale').hidden = false;
    $('step-stale').hidden = false;
    $('output').parentElement.classList.add('stale');
    $('stepper').classList.add('stale');
  }
}

function show(record, bytes) {
  view.showResult(words.verdict(record, info), record.status);
  const lines = outputLines(record.stdout);
  const rows = view.showOutput(lines);
  $('output').parentElement.classList.remove('stale');
  $('stepper').classList.remove('stale');
  $('stale').hidden = true;
  $('step-stale').hidden = true;
  const cells = view.showScan(record, bytes);
  $('scan-note').textContent = words.scanNote(record);
  view.showNotes(words.notes(record), words.faults(record));
  view.sizeTable([...record.table, ...(record.scan?.steps ?? []).map((s) => s.value)]);
  $('slots-text').textContent = words.heldText(record.table);
  $('total').textContent = String(record.total);
  $('step-status').textContent = '';
  shown = { record, bytes, lines, rows, cells, tableCells, marked: [] };
  showFixes(record, statement, (fixed) => {
    setStatement(fixed, { from: 'fix' });
    execute(record.program);
  });
  stepper.load(record);
}

async function execute(mode) {
  const { bytes } = statement;
  try {
    show(await run(bytes, mode), bytes);
  } catch (error) {
    const result = $('result');
    result.className = 'bad';
    result.replaceChildren(el('p', '', `The playground failed: ${error}`));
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

// Goes to step k, or nowhere when k is null; Play stops for it.
function goTo(k) {
  stepper.pause();
  if (shown && k !== null) stepper.go(k);
}

// A character and its slot point at each other.
function link(position, slot) {
  for (const e of document.querySelectorAll('.link')) e.classList.remove('link');
  const steps = shown?.record.scan?.steps ?? [];
  const found = steps.find((s) => s.position === position || s.slot === slot);
  if (!found) return;
  shown.cells[found.position]?.classList.add('link');
  tableCells[found.slot]?.classList.add('link');
}

function wireStepper() {
  // The slider's keys: up and right the next step, down and left the previous.
  const moves = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1, PageUp: 10, PageDown: -10 };
  $('scan').addEventListener('keydown', (event) => {
    if (!shown) return;
    let k = null;
    if (event.key in moves) k = stepper.k + moves[event.key];
    if (event.key === 'Home') k = 0;
    if (event.key === 'End') k = stepper.last();
    if (event.key === ' ' || event.key === 'Enter') {
      event.preventDefault();
      if (!stepper.pause()) stepper.play();
      else stepper.go(stepper.k);
    } else if (k !== null) {
      event.preventDefault();
      goTo(k);
    }
  });
  for (const [id, to] of [['step-first', () => 0], ['step-back', () => stepper.k - 1],
    ['step-forward', () => stepper.k + 1], ['step-last', () => stepper.last()]]) {
    $(id).addEventListener('click', () => goTo(to()));
  }
  $('step-play').addEventListener('click', () => {
    if (!stepper.pause()) stepper.play();
    else stepper.go(stepper.k);
  });
  $('step-speed').addEventListener('change', (event) => {
    stepper.delay = Number(event.target.value);
    if (stepper.pause()) stepper.play();
  });
  const scan = $('scan');
  scan.addEventListener('click', (event) => {
    const cell = event.target.closest('.ch');
    if (!cell || !shown) return;
    const position = Number(cell.dataset.position);
    goTo(position < shown.record.keyword_matched && stepOfPosition(shown.record, position) === null
      ? 0 : stepOfPosition(shown.record, position));
  });
  scan.addEventListener('mouseover', (event) => {
    const cell = event.target.closest('.ch');
    if (cell) link(Number(cell.dataset.position), undefined);
  });
  scan.addEventListener('mouseleave', () => link());
  $('output').addEventListener('click', (event) => {
    const row = event.target.closest('.ln');
    if (row && shown) goTo(stepOfLine(shown.record, shown.lines, Number(row.dataset.line)));
  });
  $('step-list').addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button) goTo(Number(button.dataset.step));
  });
}

function wireTable() {
  const table = $('table');
  const fromCell = (event) => {
    const cell = event.target.closest('.cell');
    if (cell) link(undefined, Number(cell.dataset.slot));
  };
  table.addEventListener('mouseover', fromCell);
  table.addEventListener('focusin', fromCell);
  table.addEventListener('mouseleave', () => link());
  table.addEventListener('focusout', () => link());
  table.addEventListener('click', (event) => {
    const cell = event.target.closest('.cell');
    if (cell && shown) goTo(stepOfSlot(shown.record, Number(cell.dataset.slot)));
  });
  table.addEventListener('keydown', (event) => {
    const cell = event.target.closest('.cell');
    if (!cell) return;
    const slot = Number(cell.dataset.slot);
    if (event.key === 'Enter') {
      event.preventDefault();
      if (shown) goTo(stepOfSlot(shown.record, slot));
      return;
    }
    const columns = tableCells.filter((c) => c.offsetTop === tableCells[0].offsetTop).length;
    const moves = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: columns, ArrowUp: -columns };
    let next = slot + (moves[event.key] ?? 0);
    if (event.key === 'Home') next = 0;
    if (event.key === 'End') next = tableCells.length - 1;
    if (next === slot || next < 0 || next >= tableCells.length) return;
    event.preventDefault();
    cell.tabIndex = -1;
    tableCells[next].tabIndex = 0;
    tableCells[next].focus();
  });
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
  $('edit-text').addEventListener('click', () => {
    editor.readOnly = false;
    $('held-note').hidden = true;
    setStatement(asEdited(statement.bytes));
    editor.focus();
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
  wireStepper();
  wireTable();
  window.addEventListener('hashchange', () => {
    const linked = linkedStatement();
    if (linked?.bytes) {
      openLink(linked);
    } else if (linked?.broken) {
      keepStatement(statement.bytes, false);
      tellBrokenLink();
    }
  });
}

function tellBrokenLink() {
  const note = $('link-note');
  note.hidden = false;
  note.textContent = 'The link\u2019s statement could not be read (its #s= part is not base64url): this is'
    + ' the statement you had instead, and the address now holds it.';
}

// Opens the run a link names: its statement, its program and its step,
// telling what of it this page cannot show as it was.
async function openLink({ bytes, program, step, version }) {
  setStatement(bytes, { from: 'link' });
  const known = info.programs.find((p) => p.name === program);
  await execute(known ? program : info.programs[0].name);
  if (step !== null) stepper.go(step);
  const told = [];
  if (program !== null && !known) {
    told.push(`The link names a program this page does not have (${program}): it shows ${LABELS[info.programs[0].name]} instead.`);
  }
  if (version !== null && version !== info.version) {
    told.push(`This link was made by kelvash ${version}; this page runs kelvash ${info.version}, so its run may differ.`);
  }
  $('link-note').hidden = told.length === 0;
  $('link-note').textContent = told.join(' ');
}

async function start() {
  info = await about;
  buildPrograms();
  tableCells = view.buildTable(info.slots);
  wire();
  wireTakeaway(() => statement.bytes, () => shown?.record);
  wireEmbed();
  wirePredict(stepper, () => shown?.record);
  $('version').textContent = info.version;
  const linked = linkedStatement();
  if (linked?.bytes) {
    await openLink(linked);
    return performance.now();
  }
  setStatement(savedStatement() ?? encoder.encode(editor.value), { from: 'start' });
  if (linked?.broken) tellBrokenLink();
  await execute(info.programs[0].name);
  return performance.now();
}

const firstRun = start();
firstRun.catch((error) => {
  $('result').replaceChildren(el('p', '', `The interpreter could not start: ${error}`));
});

window.kelvashPlayground = { run, firstRun, about };
