// SPDX-License-Identifier: MIT
// The playground page: its parts wired together. The interpreter runs in
// bridge.js, the words are words.js's, the stepper's state is stepper.js's
// and the drawing view.js's; the statement's storage is statement.js's, and
// what a learner saves of a run takeaway.js's; the page's state, a lesson
// open included, is the store's (store.js), and lesson.js draws the lesson.
// Every run goes through kelvashPlayground.run.
import { run, about, openLesson, gradeAnswer, lessonModule } from './bridge.js';
import { outputLines, editorText } from './render.js';
import * as words from './words.js';
import { createPlayer, stepOfLine, stepOfPosition, stepOfSlot } from './stepper.js';
import * as view from './view.js';
import { linkedStatement, savedStatement, saveStatement, unheldBytes, asEdited } from './statement.js';
import { wireTakeaway } from './takeaway.js';
import { showFixes } from './fixes.js';
import { wireEmbed, embedded } from './embed.js';
import { showPredict, wirePredict, heardAfter } from './predict.js';
import { createStore, heldBy, address, undoOf } from './store.js';

const { $, el } = view;
// The page's names for the interpreter's programs; a new one shows its own.
const LABELS = { run: 'Run', tokens: 'Token dump', reset: 'Table dump' };

const editor = $('statement');
const encoder = new TextEncoder();

let info; // what kelvash_web_about tells
// What is drawn of the run on screen: the elements of its output, its
// characters and its table, not state: each comes from the store's run.
let drawn = null; // {lines, rows, cells}
let tableCells = [];
let back = null; // where the focus was when a question opened
let held = false; // an arrow key held down: the slider speaks where it settles
let lessonView = null; // lesson.js, once a lesson is opened

const store = createStore(render);
const player = createPlayer(store, { held: (k) => heldBy(store.get(), k) !== null, ask });

// Draws what a transition changed, and keeps the address: the one place
// that writes it.
function render(state, before, action) {
  if (state.statement !== before.statement) showStatement(state);
  $('predict').checked = state.predict.on;
  if (state.shown !== before.shown) show(state);
  const stepChanged = state.shown !== before.shown || state.step !== before.step || state.playing !== before.playing;
  if (drawn && stepChanged) showStep(state, before, action);
  if (state.statement !== before.statement || state.shown !== before.shown || state.history !== before.history
    || state.note !== before.note) {
    showFixes(state, {
      fix: (bytes, said, put) => fixed({ type: 'fix', bytes, said, put }),
      undo: () => fixed({ type: 'undo' }),
      undoing: (entry) => undoOf(entry, store.get().statement.bytes),
    });
  }
  if (lessonView && state.lesson !== before.lesson) lessonView.showLesson(state, before, { store, study, grade: gradeAnswer });
  if (state.shown) {
    const opened = showPredict(state, before, words.lastStep(state.shown.record));
    if (opened) {
      back = document.activeElement;
      view.showAsked(state.shown.record, state.predict.asking, drawn.cells);
      $('prediction').querySelector(state.predict.asking > words.stepCount(state.shown.record)
        ? '#predict-total' : '[name=digit]').focus();
    }
  }
  if (!state.playing && info) {
    const hash = address(state, info.version);
    if (location.hash !== hash) history.replaceState(null, '', hash);
  }
}

// A fix or an undo: the new bytes run again.
function fixed(action) {
  store.dispatch(action);
  execute(store.get().shown?.record.program ?? info.programs[0].name);
}

// Shows the statement's size and notes, with no run of it.
function showStatement(state) {
  const { bytes, size, from, name } = state.statement;
  if (from !== 'editor') {
    editor.value = editorText(bytes);
    holdBytes(bytes);
  }
  const count = $('count');
  count.textContent = `${size} / ${info.limit} bytes`;
  count.classList.toggle('over', size > info.limit);
  const lineFeed = size === bytes.length && bytes[bytes.length - 1] === 0x0a;
  $('line-feed-note').hidden = !lineFeed;
  editor.setAttribute('aria-describedby', lineFeed ? 'count line-feed-note' : 'count');
  const fileName = $('file-name');
  fileName.hidden = from !== 'file';
  fileName.textContent = size > bytes.length
    ? `Opened ${name}: the interpreter reads only its first ${bytes.length} bytes, shown here; Save tf.txt saves all ${size}.`
    : `Opened ${name}.`;
  if (from !== 'start' && from !== 'link') $('link-note').hidden = true;
  // A shared link is the sender's statement: it is kept only once edited.
  if (from !== 'link' && from !== 'start') saveStatement(bytes);
  if (from === 'editor' && state.shown) {
    $('stale').hidden = false;
    $('step-stale').hidden = false;
    $('output').parentElement.classList.add('stale');
    $('stepper').classList.add('stale');
  }
}

// A file's or a link's bytes that the editor cannot hold stay as they are:
// the editor is read-only until the visitor chooses to edit them as text
// (and always in the embed view).
function holdBytes(bytes) {
  const unheld = unheldBytes(bytes);
  editor.readOnly = embedded() || unheld.length > 0;
  $('held-note').hidden = unheld.length === 0;
  if (unheld.length === 0) return;
  const edited = asEdited(bytes);
  const changed = edited.length !== bytes.length ? `${words.plural(bytes.length, 'byte')} become ${edited.length}`
    : `${words.plural(edited.filter((b, i) => b !== bytes[i]).length, 'byte')} of ${bytes.length} change`;
  $('held-note').firstChild.textContent = `The editor cannot hold these bytes as they are (${unheld.join(', ')}):`
    + ` the runs use them exactly, as the picture shows them. Editing them as text changes them: ${changed}.`;
}

function setStatement(bytes, options = {}) {
  store.dispatch({ type: 'statement', bytes, ...options });
}

function show({ shown: { record, bytes } }) {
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
  view.tell('step-status', '');
  drawn = { lines, rows, cells };
}

// Step k drawn. What is heard: where a step settles, once, and during Play
// nothing per step; the slider tells it when it has the focus, the quiet
// status otherwise.
function showStep(state, before, action) {
  const { record } = state.shown;
  const k = state.step;
  const indexes = view.showStep({ record, ...drawn, tableCells }, k);
  $('step-play').textContent = state.playing ? 'Pause' : 'Play';
  if (state.shown !== before.shown) {
    view.showSliderValue(record, k);
    return;
  }
  view.keepInView(drawn.rows, indexes);
  if (state.playing || held || state.predict.asking !== null) return;
  const said = action.verdict ? heardAfter(action.verdict, words.stepValueText(record, k)) : words.stepValueText(record, k);
  // After an answer the focus goes back, maybe to the strip: there the
  // slider's value tells the verdict first, then the step.
  const onSlider = (action.back ?? document.activeElement) === $('scan');
  view.showSliderValue(record, k, action.verdict && onSlider ? said : null);
  if (onSlider) view.tell('step-status', '');
  else view.tell(action.verdict ? 'prediction-status' : 'step-status', said);
}

async function execute(mode) {
  const { bytes } = store.get().statement;
  try {
    const record = await run(bytes, mode);
    player.pause();
    store.dispatch({ type: 'run', record, bytes });
  } catch (error) {
    const result = $('result');
    result.className = 'bad';
    result.replaceChildren(el('p', '', `The playground failed: ${error}`));
  }
}

// Goes to step k, or nowhere when k is null; Play stops for it. In predict
// mode a step not shown yet asks first.
function goTo(k, how = {}) {
  if (!store.get().shown || k === null) {
    player.pause();
    return;
  }
  player.pause(false);
  const asking = heldBy(store.get(), k);
  if (asking !== null) ask(asking);
  else store.dispatch({ type: 'step', k, ...how });
}

function ask(k) {
  store.dispatch({ type: 'ask', k });
}

function focusBack() {
  (back?.isConnected ? back : $('step-forward')).focus();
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

// An exercise's statement or answer in the editor and the stepper, in
// predict mode or not, the focus on the strip.
async function study(bytes, predict) {
  setStatement(bytes, { from: 'lesson' });
  if (predict !== store.get().predict.on) store.dispatch({ type: 'predict', on: predict });
  await execute(info.programs[0].name);
  $('scan').focus();
}

// The lessons are a module of their own (with their WebAssembly), loaded
// only once a lesson is opened; once loaded, it draws the store's lesson.
const lessons = async () => {
  lessonModule();
  lessonView ??= await import('./lesson.js');
  return lessonView;
};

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

// A character and its slot point at each other.
function link(position, slot) {
  for (const e of document.querySelectorAll('.link')) e.classList.remove('link');
  const steps = store.get().shown?.record.scan?.steps ?? [];
  const found = steps.find((s) => s.position === position || s.slot === slot);
  if (!found) return;
  drawn.cells[found.position]?.classList.add('link');
  tableCells[found.slot]?.classList.add('link');
}

function wireStepper() {
  const shown = () => store.get().shown;
  const last = () => (shown() ? words.lastStep(shown().record) : 0);
  const step = () => store.get().step;
  const playOrPause = () => {
    if (!player.pause()) player.play();
  };
  // The slider's keys: up and right the next step, down and left the previous.
  const moves = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1, PageUp: 10, PageDown: -10 };
  const scan = $('scan');
  scan.addEventListener('keydown', (event) => {
    if (!shown()) return;
    let k = null;
    if (event.key in moves) k = step() + moves[event.key];
    if (event.key === 'Home') k = 0;
    if (event.key === 'End') k = last();
    if (event.key === ' ' || event.key === 'Enter') {
      event.preventDefault();
      playOrPause();
    } else if (k !== null) {
      event.preventDefault();
      // A key held down repeats: the step it settles on is told at its release.
      held = event.repeat;
      goTo(k);
    }
  });
  scan.addEventListener('keyup', () => {
    if (!held) return;
    held = false;
    goTo(step());
  });
  for (const [id, to] of [['step-first', () => 0], ['step-back', () => step() - 1],
    ['step-forward', () => step() + 1], ['step-last', last]]) {
    $(id).addEventListener('click', () => goTo(to()));
  }
  $('step-play').addEventListener('click', playOrPause);
  $('step-speed').addEventListener('change', (event) => {
    player.delay = Number(event.target.value);
    if (player.playing()) {
      player.pause();
      player.play();
    }
  });
  scan.addEventListener('click', (event) => {
    const cell = event.target.closest('.ch');
    if (!cell || !shown()) return;
    const { record } = shown();
    const position = Number(cell.dataset.position);
    goTo(position < record.keyword_matched && stepOfPosition(record, position) === null
      ? 0 : stepOfPosition(record, position));
  });
  scan.addEventListener('mouseover', (event) => {
    const cell = event.target.closest('.ch');
    if (cell) link(Number(cell.dataset.position), undefined);
  });
  scan.addEventListener('mouseleave', () => link());
  $('output').addEventListener('click', (event) => {
    const row = event.target.closest('.ln');
    if (row && shown()) goTo(stepOfLine(shown().record, drawn.lines, Number(row.dataset.line)));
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
    if (cell && store.get().shown) goTo(stepOfSlot(store.get().shown.record, Number(cell.dataset.slot)));
  });
  table.addEventListener('keydown', (event) => {
    const cell = event.target.closest('.cell');
    if (!cell) return;
    const slot = Number(cell.dataset.slot);
    if (event.key === 'Enter') {
      event.preventDefault();
      if (store.get().shown) goTo(stepOfSlot(store.get().shown.record, slot));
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
    setStatement(asEdited(store.get().statement.bytes), { from: 'edit as text' });
    editor.focus();
  });
  $('file').addEventListener('change', async (event) => {
    const [file] = event.target.files;
    if (!file) return;
    // Only the first bytes can matter; a huge file is never read whole.
    const head = new Uint8Array(await file.slice(0, info.read_at_most).arrayBuffer());
    event.target.value = '';
    // The page holds the whole file, to save it whole.
    setStatement(head, { size: file.size, whole: file.size > head.length ? file : head, from: 'file', name: file.name });
    execute(info.programs[0].name);
  });
  $('lesson-file').addEventListener('change', async (event) => {
    const [file] = event.target.files;
    if (!file) return;
    const { lessonOpened, LONGEST } = await lessons();
    // One byte more than a lesson may have tells one too long.
    const bytes = new Uint8Array(await file.slice(0, LONGEST + 1).arrayBuffer());
    event.target.value = '';
    store.dispatch(await lessonOpened(bytes, file.name, openLesson));
    $('lesson').focus();
  });
  $('share').addEventListener('click', async () => {
    const note = $('share-note');
    try {
      await navigator.clipboard.writeText(location.href);
      note.textContent = location.protocol === 'file:'
        ? 'Link copied: it opens this statement in this copy of the playground, on this computer.'
        : 'Link copied: it opens this statement.';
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
    if (linked?.bytes) openLink(linked);
    else if (linked) tellBrokenLink(linked);
  });
}

// A link that does not hold a statement (not base64url, or cut short or
// changed on its way) is named as such; the statement there was stays, and
// the address goes back to it.
function tellBrokenLink(linked) {
  const note = $('link-note');
  note.hidden = false;
  note.textContent = linked.damaged
    ? 'This link is damaged: it was cut short or changed on its way, so it is not opened. This is the'
      + ' statement you had instead, and the address now holds it.'
    : 'The link\u2019s statement could not be read (its #s= part is not base64url): this is'
      + ' the statement you had instead, and the address now holds it.';
  history.replaceState(null, '', address(store.get(), info.version));
}

// Opens the run a link names: its statement, its program, its step and
// predict mode, telling what of it this page cannot show as it was.
async function openLink({ bytes, program, step, version, mode }) {
  setStatement(bytes, { from: 'link' });
  const known = info.programs.find((p) => p.name === program);
  if ((mode === 'predict') !== store.get().predict.on) store.dispatch({ type: 'predict', on: mode === 'predict' });
  await execute(known ? program : info.programs[0].name);
  // In predict mode, a link's step is where the questions start.
  if (step !== null) store.dispatch({ type: 'step', k: step });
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
  wireTakeaway(() => store.get().statement.whole, () => store.get().shown?.record);
  wireEmbed();
  wirePredict(store, {
    resume: (k, verdict) => {
      store.dispatch({ type: 'step', k, verdict, back: back?.isConnected ? back : $('step-forward') });
      // The focus goes back once the slider's new value is taken in: a
      // value changed under the focus is heard again.
      // Not once another question has opened meanwhile.
      setTimeout(() => store.get().predict.asking === null && focusBack(), 150);
    },
    focusBack,
  });
  $('version').textContent = info.version;
  const lesson = new URLSearchParams(location.search).get('lesson');
  if (lesson !== null && !embedded()) {
    lessons().then(async ({ lessonFetched }) => store.dispatch(await lessonFetched(lesson, openLesson)));
  }
  const linked = linkedStatement();
  if (linked?.bytes) {
    await openLink(linked);
    return performance.now();
  }
  setStatement(savedStatement() ?? encoder.encode(editor.value), { from: 'start' });
  if (linked) tellBrokenLink(linked);
  await execute(info.programs[0].name);
  return performance.now();
}

const firstRun = start();
firstRun.catch((error) => {
  $('result').replaceChildren(el('p', '', `The interpreter could not start: ${error}`));
});

window.kelvashPlayground = { run, firstRun, about };
