// SPDX-License-Identifier: MIT
// The page's rules where they live, in node alone: what each link gives and
// that a link written reads back, predict mode's questions and verdicts over
// a record, what a text box cannot hold of a statement, and a cell of the
// steps' table.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatLink, parseLink, check } from '../../web/page/link.js';
import { question, judge, scoreText, answerNumber, startsFrom, showPredict, wirePredict } from '../../web/page/predict.js';
import { unheldBytes, asEdited, savedStatement } from '../../web/page/statement.js';
import { markdownChar, stepsMarkdown, wireTakeaway } from '../../web/page/takeaway.js';

const b64 = (text) => Buffer.from(text, 'latin1').toString('base64url');
const bytes = (text) => new Uint8Array(Buffer.from(text, 'latin1'));
const none = { program: null, step: null, version: null, mode: null };

test('what each link gives', () => {
  const cases = [
    ['', null],
    ['#x=1', null],
    [`#s=${b64('printcal([1]);')}`, { bytes: bytes('printcal([1]);'), ...none }],
    ['#s=', { bytes: bytes(''), ...none }],
    [`#s=${b64('a')}&p=tokens&k=7&v=0.1.0`, { bytes: bytes('a'), ...none, program: 'tokens', step: 7, version: '0.1.0' }],
    [`#s=${b64('a')}&m=predict`, { bytes: bytes('a'), ...none, mode: 'predict' }],
    // The check of what comes before it: right, then the link cut short or changed.
    [`#s=${b64('a')}&k=1&c=${check(`#s=${b64('a')}&k=1`)}`, { bytes: bytes('a'), ...none, step: 1 }],
    [`#s=${b64('a')}&k=1&c=${check(`#s=${b64('a')}&k=1`).slice(0, 5)}`, { damaged: true }],
    [`#s=${b64('ab')}&k=1&c=${check(`#s=${b64('a')}&k=1`)}`, { damaged: true }],
    [`#s=${b64('a')}&v=1.0.0%2Bdev&k=0`, { bytes: bytes('a'), ...none, step: 0, version: '1.0.0+dev' }],
    [`#s=${b64('a')}&k=-1&p=%E0`, { bytes: bytes('a'), ...none }],
    [`#s=${b64('a')}&k=2.5&k=3`, { bytes: bytes('a'), ...none }],
    [`#s=${b64('a')}&zz=1&k=12`, { bytes: bytes('a'), ...none, step: 12 }],
    ['#s=not base64!', { broken: true }],
    ['#s=a+b', { broken: true }],
  ];
  for (const [hash, want] of cases) assert.deepEqual(parseLink(hash), want, hash);
});

test('a link written reads back as the run it names', () => {
  // The check is FNV-1a: links made before and after a change of the page agree.
  assert.deepEqual(['', '#s=YQ', '#s=YQ&k=1'].map(check), ['811c9dc5', 'f9a600e8', '9152a4a1']);
  const runs = [
    { bytes: bytes('\xef\xbb\xbfprintcal([1&2=3]);\r\n\0\xff'), program: 'reset', step: 4, version: '0.1.0', mode: 'predict' },
    { bytes: bytes(''), program: 'run', step: 0, version: 'a b&c=d#e', mode: null },
    { bytes: bytes('printcal([12+3]);'), program: null, step: null, version: null, mode: null },
  ];
  for (const run of runs) assert.deepEqual(parseLink(formatLink(run)), run);
  const alone = `#s=${b64('printcal([12+3]);')}`;
  assert.equal(formatLink({ bytes: bytes('printcal([12+3]);') }), `${alone}&c=${check(alone)}`);
  // A link cut short by fewer characters than its check holds is told.
  const link = formatLink(runs[0]);
  for (let cut = 1; cut <= 10; cut += 1) assert.deepEqual(parseLink(link.slice(0, -cut)), { damaged: true }, `${cut} cut`);
});

// Three steps over "x1;", right to left: ';' (slot 0), '1' (slot 1, place
// value 1), 'x' (slot 2); the state each step leaves.
const step = (position, byte, kind, slot, value, exponent, next) => ({
  position, byte, kind, slot, value, exponent, put_numresults: next,
});
const record = {
  accepted: true, total: 1,
  scan: { steps: [step(2, 0x3b, 'terminator', 0, 0, 1, 1), step(1, 0x31, 'digit', 1, 1, 10, 2), step(0, 0x78, 'other', 2, 0, 10, 3)] },
};

test('predict mode: the questions, the verdicts and what they cite, from the record', () => {
  assert.deepEqual([0, 1, 2, 3, 4, 5].map((k) => question(record, k)?.text ?? null), [null,
    "Step 1 of 3: what does ';' at position 2 do?", "Step 2 of 3: what does '1' at position 1 do?",
    "Step 3 of 3: what does 'x' at position 0 do?", 'After the last step: what total does the table hold?', null]);
  assert.equal(question({ scan: null }, 1), null);
  const cases = [
    [1, { digit: false }, "Right: ';' is not a digit, so it adds nothing; it writes 0 into slot 0."],
    [1, { digit: true, value: 0, slot: 0 }, "Wrong: ';' is not a digit, so it adds nothing; it writes 0 into slot 0."],
    [2, { digit: true, value: 1, slot: 1 }, "Right: '1' is a digit: place value 1 into slot 1."],
    [2, { digit: null }, "Wrong: '1' is a digit: its place value 1 goes into slot 1."],
    [2, { digit: true, value: 10, slot: 1 }, "Wrong: '1' is a digit, but its place value is 1, not 10: the digit times the exponent 1 left by step 1."],
    [2, { digit: true, value: 1, slot: null }, "Wrong: '1' is a digit, but it writes slot 1, not blank: step 1 left put_numresults at 1."],
    [2, { digit: true, value: 'one', slot: 2 }, "Wrong: '1' is a digit, but its place value is 1, not \"one\", which is not a number:"
      + ' the digit times the exponent 1 left by step 1; and it writes slot 1, not 2: step 1 left put_numresults at 1.'],
    [4, { total: 1 }, 'Right: the total is 1, and the run prints results: 1.'],
    [4, { total: 2 }, 'Wrong: the total is 1, and the run prints results: 1.'],
  ];
  for (const [k, given, text] of cases) assert.deepEqual(judge(record, k, given), { right: text.startsWith('Right'), text }, `step ${k}`);
  assert.equal(judge({ ...record, accepted: false }, 4, { total: 1 }).text,
    'Right: the total is 1: the statement is rejected, so no results line is printed.');
  const wrapped = { ...record, scan: { steps: [record.scan.steps[0], { ...record.scan.steps[1], wrapped: true }] } };
  assert.match(judge(wrapped, 2, { digit: true, value: 5, slot: 1 }).text, /, wrapped at 32 bits\.$/);
  assert.deepEqual([1, 2, 3, 4].map((k) => startsFrom(record, k)), ['',
    'Step 1 left exponent 1 (the place value of the next digit) and put_numresults 1 (the next slot).',
    'Step 2 left exponent 10 (the place value of the next digit) and put_numresults 2 (the next slot).', '']);
  assert.deepEqual(['+10', ' -3 ', '', '  ', 'ten', '1e1', '0x10', '7'].map(answerNumber), [10, -3, null, null, 'ten', '1e1', '0x10', 7]);
  assert.deepEqual([scoreText({ right: 0, asked: 0 }), scoreText({ right: 1, asked: 1 }), scoreText({ right: 3, asked: 4 })],
    ['No answers yet.', 'Score: 1 of 1 answer right.', 'Score: 3 of 4 answers right.']);
});

test('what a text box cannot hold of a statement, and what editing it as text gives', () => {
  const cases = [
    ['printcal([1]);', [], 'printcal([1]);'],
    ['printcal([1]);\0junk', [], 'printcal([1]);\0junk'],
    ['printcal([1]);\r\n', ['carriage returns'], 'printcal([1]);\n'],
    ['a\rb', ['carriage returns'], 'a\nb'],
    ['printcal([\xe9]);', ['bytes that are not UTF-8'], 'printcal([\ufffd]);'],
    ['\r\xff', ['carriage returns', 'bytes that are not UTF-8'], '\n\ufffd'],
  ];
  for (const [text, unheld, edited] of cases) {
    assert.deepEqual(unheldBytes(bytes(text)), unheld, JSON.stringify(text));
    assert.equal(Buffer.from(asEdited(bytes(text))).toString('utf8'), edited, JSON.stringify(text));
  }
});

test('a character in a cell of the steps\' table never breaks the table', () => {
  const cases = [[0x7c, '`\\|`'], [0x60, '`` ` ``'], [0x35, '`5`'], [0x0a, 'line feed'], [0x09, 'tab'], [0x20, 'space'],
    [0x0d, 'carriage return'], [0xef, 'byte EF'], [0x7f, 'byte 7F'], [0x00, 'NUL byte'], [0x21, '`!`'], [0x7e, '`~`']];
  for (const [byte, want] of cases) assert.equal(markdownChar(byte), want, `byte ${byte}`);
  const totals = { scan: { steps: record.scan.steps.map((s, i) => ({ ...s, running_total: i === 0 ? 0 : 1 })) } };
  assert.equal(stepsMarkdown(totals), '| Step | Position | Character | Place value | Slot | Total |\n'
    + '| ---: | ---: | --- | ---: | ---: | ---: |\n| 1 | 2 | `;` |  | 0 | 0 |\n| 2 | 1 | `1` | 1 | 1 | 1 |\n'
    + '| 3 | 0 | `x` |  | 2 | 1 |\n');
});

test('the exact link of a run: no step part without a step, a check that begins with 0 kept at 8 digits', () => {
  // Links already shared keep reading back only while the check is written the same way.
  const p = new Uint8Array([0x70]);
  assert.deepEqual([formatLink({ bytes: p, step: null }), formatLink({ bytes: p, step: 574 })],
    ['#s=cA&c=addba33e', '#s=cA&k=574&c=0eba3890']);
});

test('the statement saved in the browser comes back on the next visit, and none is none', () => {
  const stored = new Map([['kelvash.statement', 'cA']]);
  globalThis.localStorage = { getItem: (key) => stored.get(key) ?? null };
  try {
    assert.deepEqual(savedStatement(), new Uint8Array([0x70]));
    stored.clear();
    assert.equal(savedStatement(), null);
  } finally {
    delete globalThis.localStorage;
  }
});

// The few elements of predict mode, as plain objects: what the page shows
// of them and the listeners it sets on them.
function predictPage() {
  const heard = {};
  const make = (id) => ({
    id, textContent: '', className: '', hidden: true, disabled: false, value: '', dataset: {},
    reset() {}, addEventListener: (type, fn) => { heard[`${id} ${type}`] = fn; },
  });
  const ids = ['prediction', 'prediction-question', 'prediction-from', 'prediction-verdict', 'prediction-score',
    'predict-value', 'predict-slot', 'predict-total', 'predict'];
  const page = Object.fromEntries(ids.map((id) => [id, make(id)]));
  page.prediction.elements = { digit: { value: '' } };
  const classes = new Set();
  globalThis.document = {
    getElementById: (id) => page[id],
    body: { classList: { toggle: (name, on) => (on ? classes.add(name) : classes.delete(name)) } },
  };
  return { page, classes, fire: (id, type, event = {}) => heard[`${id} ${type}`]({ preventDefault() {}, ...event }) };
}

test('predict mode on the page: the question opened and closed, the verdict, the mode shown while steps are unseen', () => {
  const { page, classes } = predictPage();
  try {
    const at = (predict, shown = { record }) => ({ shown, predict: { on: true, seen: 0, asking: null, verdict: null, score: { right: 0, asked: 0 }, ...predict } });
    const closed = at({});
    page['predict-value'].disabled = false;
    assert.equal(showPredict(at({ asking: 2 }), closed, 4), true);
    assert.deepEqual([page.prediction.hidden, page.prediction.dataset.kind, page['prediction-question'].textContent,
      page['prediction-from'].textContent, page['predict-value'].disabled, page['predict-slot'].disabled],
    [false, 'step', "Step 2 of 3: what does '1' at position 1 do?", startsFrom(record, 2), true, true]);
    assert.equal(showPredict(at({ asking: 2 }), at({ asking: 2 }), 4), false, 'a question open stays as it is');
    assert.deepEqual([showPredict(closed, at({ asking: 2 }), 4), page.prediction.hidden], [false, true]);

    const verdict = { right: false, text: 'Wrong: no.' };
    showPredict(at({ verdict }), closed, 4);
    assert.deepEqual([page['prediction-verdict'].textContent, page['prediction-verdict'].className], ['Wrong: no.', 'wrong']);
    showPredict({ ...at({}), predict: { ...at({}).predict, on: false } }, at({ verdict: null }), 4);
    assert.deepEqual([page['prediction-verdict'].textContent, page['prediction-score'].textContent], ['', ''], 'the mode switched off');

    const marked = [
      ['steps not seen yet', at({ seen: 1 }), true],
      ['every step seen', at({ seen: 4 }), false],
      ['no run', at({}, null), false],
      ['predict mode off', { ...at({}), predict: { ...at({}).predict, on: false } }, false],
    ];
    for (const [name, state, on] of marked) {
      showPredict(state, state, 4);
      assert.equal(classes.has('predicting'), on, name);
    }
  } finally {
    delete globalThis.document;
  }
});

test('predict mode\'s form: each kind of answer judged, nothing without a question, Escape puts it off', () => {
  const { page, fire } = predictPage();
  try {
    let state = null;
    const done = [];
    const store = { get: () => state, dispatch: (action) => done.push(action) };
    let focused = 0;
    wirePredict(store, { resume: (k, v) => done.push(['resume', k, v.right]), focusBack: () => { focused += 1; } });
    const ask = (k) => ({ shown: { record }, predict: { on: true, seen: 0, asking: k } });
    const answers = [
      ['not a digit', 1, { digit: 'no' }, true],
      ['a digit where none is', 1, { digit: 'yes', value: '0', slot: '0' }, false],
      ['no choice made', 1, { digit: '' }, false],
      ['a digit', 2, { digit: 'yes', value: '1', slot: '1' }, true],
      ['the total', 4, { total: '1' }, true],
    ];
    for (const [name, k, { digit = '', value = '', slot = '', total = '' }, right] of answers) {
      state = ask(k);
      page.prediction.elements.digit.value = digit;
      Object.assign(page['predict-value'], { value }); page['predict-slot'].value = slot; page['predict-total'].value = total;
      done.length = 0;
      fire('prediction', 'submit');
      assert.deepEqual(done.map((a) => (Array.isArray(a) ? a : [a.type, a.k, a.verdict.right])), [['answer', k, right], ['resume', k, right]], name);
    }
    state = ask(null);
    done.length = 0;
    fire('prediction', 'submit');
    assert.deepEqual(done, [], 'no question open');
    for (const [digit, disabled] of [['yes', false], ['no', true]]) {
      page.prediction.elements.digit.value = digit;
      fire('prediction', 'change');
      assert.deepEqual([page['predict-value'].disabled, page['predict-slot'].disabled], [disabled, disabled], digit);
    }
    fire('prediction', 'keydown', { key: 'Enter' });
    assert.deepEqual([done, focused], [[], 0], 'another key');
    fire('prediction', 'keydown', { key: 'Escape' });
    assert.deepEqual([done, focused], [[{ type: 'put-off' }], 1]);
  } finally {
    delete globalThis.document;
  }
});

test('the save buttons: each file saved under its name, and no record or steps saved before a run', () => {
  const clicks = {};
  const saved = [];
  globalThis.document = {
    getElementById: (id) => ({ addEventListener: (type, fn) => { clicks[id] = fn; } }),
    createElement: () => ({ click() { saved.push(this.download); }, remove() {} }),
    body: { append() {} },
  };
  const { createObjectURL } = URL;
  const later = globalThis.setTimeout;
  URL.createObjectURL = () => 'blob:x';
  globalThis.setTimeout = () => 0;
  try {
    let shown = null;
    wireTakeaway(() => new Uint8Array([0x70]), () => shown);
    for (const id of ['save-tf', 'save-record', 'save-steps']) clicks[id]();
    assert.deepEqual(saved, ['tf.txt'], 'before a run');
    shown = record;
    saved.length = 0;
    for (const id of ['save-tf', 'save-record', 'save-steps']) clicks[id]();
    assert.deepEqual(saved, ['tf.txt', 'kelvash-record.json', 'kelvash-steps.md']);
  } finally {
    delete globalThis.document;
    URL.createObjectURL = createObjectURL;
    globalThis.setTimeout = later;
  }
});
