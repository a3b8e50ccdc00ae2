// SPDX-License-Identifier: MIT
// The playground page: the statement editor, the three programs, and what a
// run printed and did. Every run goes through kelvashPlayground.run.
import createKelvash from './kelvash.js';
import { parseOutput, textOf, glyph, scanOf, totalOf, toBase64Url, fromBase64Url } from './render.js';

const MODES = { run: 0, tokens: 1, reset: 2 };
const LIMIT = 99; // characters of text the interpreter accepts
const STORAGE_KEY = 'kelvash.statement';
// The interpreter reads at most one byte past its limit, so more never matters.
const READ_AT_MOST = LIMIT + 1;

const interpreter = createKelvash();

// Runs one program over the bytes as tf.txt, from the initial state.
async function run(bytes, mode = 'run') {
  if (!(bytes instanceof Uint8Array)) throw new TypeError('run: bytes must be a Uint8Array');
  if (!Object.hasOwn(MODES, mode)) throw new RangeError(`run: unknown mode ${mode}`);
  const module = await interpreter;
  module.FS.writeFile('tf.txt', bytes.subarray(0, READ_AT_MOST));
  const status = module._kelvash_web_run(MODES[mode]);
  const stdout = module.FS.readFile('/kelvash-output');
  const table = Array.from({ length: 100 }, (_, slot) => module._kelvash_web_slot(slot));
  return { stdout, status, table, scanned: module._kelvash_web_scanned() };
}

const $ = (id) => document.getElementById(id);
const editor = $('statement');
const encoder = new TextEncoder();

// The statement's bytes: typed text as UTF-8, or a file's bytes exactly.
// Set by setStatement, first with the editor's sample text.
let statement;

function setStatement(bytes, size = bytes.length, fromEditor = false) {
  statement = { bytes, size };
  if (!fromEditor) editor.value = new TextDecoder().decode(bytes) + (size > bytes.length ? '\u2026' : '');
  const count = $('count');
  count.textContent = `${size} / ${LIMIT} bytes`;
  count.classList.toggle('over', size > LIMIT);
  $('line-feed-note').hidden = !(size === bytes.length && bytes[bytes.length - 1] === 0x0a);
  const encoded = toBase64Url(bytes);
  history.replaceState(null, '', `#s=${encoded}`);
  try {
    localStorage.setItem(STORAGE_KEY, encoded);
  } catch {
    // Storage may be off (a private window); the link still holds the statement.
  }
}

function showOutput(stdout) {
  const output = $('output');
  output.replaceChildren(...parseOutput(stdout).map(({ text, classes }) => {
    if (classes.length === 0) return document.createTextNode(text);
    const span = document.createElement('span');
    span.className = classes.join(' ');
    span.textContent = text;
    return span;
  }));
}

function showScan(bytes, result, mode) {
  const text = textOf(bytes.subarray(0, READ_AT_MOST));
  const tooLong = text.length > LIMIT;
  const scan = tooLong ? null : scanOf(text, result.scanned);
  const shown = text.subarray(0, LIMIT);
  $('scan').replaceChildren(...Array.from(shown, (byte, position) => {
    const cell = document.createElement('span');
    cell.className = 'ch';
    const slot = scan ? scan.slotOf(position) : -1;
    let label = '';
    if (slot >= 0) {
      cell.classList.add('scanned');
      if (position === scan.to) cell.classList.add('stop');
      if (byte >= 0x30 && byte <= 0x39) {
        cell.classList.add('digit');
        label = String(result.table[slot]);
      }
    }
    cell.title = `position ${position}` + (slot >= 0 ? `, slot ${slot}` : '') + (label ? `, place value ${label}` : '');
    const char = document.createElement('span');
    char.textContent = glyph(byte);
    const small = document.createElement('small');
    small.textContent = label;
    cell.append(char, small);
    return cell;
  }));
  let note;
  if (scan) {
    note = `Scanned ${result.scanned} characters right to left, from position ${scan.from} to position ${scan.to}, `
      + (scan.reason === 'line feed' ? 'where it stopped at the last line feed.' : 'where it stopped at position 0, the first character.');
  } else if (mode === 'tokens') {
    note = 'The token dump walks the text left to right and does not scan: run the statement to see the scan.';
  } else if (tooLong) {
    note = 'Nothing was scanned: tf.txt holds more than 99 characters.';
  } else {
    note = 'Nothing was scanned: the text does not begin with printcal.';
  }
  $('scan-note').textContent = note;
}

const cells = [];
function buildTable() {
  const table = $('table');
  for (let slot = 0; slot < 100; slot += 1) {
    const cell = document.createElement('div');
    cell.className = 'cell';
    cell.setAttribute('role', 'listitem');
    cell.dataset.slot = String(slot);
    cells.push(cell);
  }
  table.replaceChildren(...cells);
}

function showTable(values) {
  values.forEach((value, slot) => {
    const cell = cells[slot];
    cell.dataset.value = String(value);
    cell.textContent = String(value);
    cell.title = `slot ${slot}: ${value}`;
    cell.setAttribute('aria-label', `slot ${slot}: ${value}`);
    cell.classList.toggle('nonzero', value !== 0);
  });
  $('total').textContent = String(totalOf(values));
}

async function execute(mode) {
  const bytes = statement.bytes;
  try {
    const result = await run(bytes, mode);
    showOutput(result.stdout);
    $('status').textContent = String(result.status);
    showScan(bytes, result, mode);
    showTable(result.table);
  } catch (error) {
    $('output').textContent = `The playground failed: ${error}`;
    $('status').textContent = '\u2013';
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

async function openFile(file) {
  // Only the first bytes can matter; a huge file is never read whole.
  const head = new Uint8Array(await file.slice(0, READ_AT_MOST).arrayBuffer());
  setStatement(head, file.size);
}

buildTable();
showTable(new Array(100).fill(0));
editor.addEventListener('input', () => setStatement(encoder.encode(editor.value), undefined, true));
editor.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    execute('run');
  }
});
for (const mode of Object.keys(MODES)) $(mode).addEventListener('click', () => execute(mode));
$('file').addEventListener('change', async (event) => {
  const [file] = event.target.files;
  if (file) {
    await openFile(file);
    event.target.value = '';
    execute('run');
  }
});
window.addEventListener('hashchange', () => {
  const bytes = statementFromLocation();
  if (bytes) {
    setStatement(bytes);
    execute('run');
  }
});

const initial = statementFromLocation() ?? storedStatement();
setStatement(initial ?? encoder.encode(editor.value));
const firstRun = execute('run').then(() => performance.now());

window.kelvashPlayground = { run, firstRun };
