// SPDX-License-Identifier: MIT
// The rules of a lesson in the page that are the page's own, pure functions:
// how an answer's bytes are written in its box, where a learner's progress
// is kept, and what the export holds. Reading the lesson and grading an
// answer are the lesson module's (kelvash-lesson.wasm), never these.

const ESCAPES = new Map([[0x0a, '\\n'], [0x0d, '\\r'], [0x09, '\\t'], [0x00, '\\0'], [0x5c, '\\\\']]);
const ESCAPED = new Map([['n', 0x0a], ['r', 0x0d], ['t', 0x09], ['0', 0x00], ['\\', 0x5c]]);

// Bytes written as a lesson writes a file's bytes: printable ASCII as
// itself, \n \r \t \0 \\ and \xHH for the rest, so that every byte (a final
// line feed, a byte-order mark) can be seen and heard in an answer's box.
export function escapeBytes(bytes) {
  let text = '';
  for (const byte of bytes) {
    if (ESCAPES.has(byte)) text += ESCAPES.get(byte);
    else if (byte >= 0x20 && byte < 0x7f) text += String.fromCharCode(byte);
    else text += `\\x${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return text;
}

// An answer's box read back into bytes: UTF-8, a real line break a line
// feed, and the escapes above. {bytes} or {error, at} for a backslash that
// starts none of them.
export function unescapeText(text) {
  const utf8 = new TextEncoder().encode(text);
  const bytes = [];
  for (let i = 0; i < utf8.length; i += 1) {
    if (utf8[i] !== 0x5c) {
      bytes.push(utf8[i]);
      continue;
    }
    const next = String.fromCharCode(utf8[i + 1] ?? 0x20);
    const hex = String.fromCharCode(utf8[i + 2] ?? 0x20, utf8[i + 3] ?? 0x20);
    if (ESCAPED.has(next)) {
      bytes.push(ESCAPED.get(next));
      i += 1;
    } else if (next === 'x' && /^[0-9A-Fa-f]{2}$/.test(hex)) {
      bytes.push(parseInt(hex, 16));
      i += 3;
    } else {
      return { error: 'a backslash starts \\n, \\r, \\t, \\0, \\xHH or \\\\ (a backslash itself)', at: i };
    }
  }
  return { bytes: Uint8Array.from(bytes) };
}

export function toBase64(bytes) {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

export const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

// Progress is kept per lesson and version: a new version starts afresh.
export const progressKey = (lesson) => `kelvash-lesson:${lesson.id || lesson.title}:${lesson.version}`;

export const fresh = () => ({ tries: 0, failed: 0, hints_open: 0, solved: false, answer: '' });

// The most a count may be: the grader adds one to it in a 32-bit int.
const MOST = 2 ** 31 - 2;
const whole = (value, most) => Number.isInteger(value) && value >= 0 && value <= most;
const plain = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);

function decodes(value) {
  if (typeof value !== 'string') return false;
  try {
    atob(value);
    return true;
  } catch {
    return false;
  }
}

// Each stored field, the words that name it, and what it has to be.
const FIELDS = {
  tries: ['tries', (value) => whole(value, MOST)],
  failed: ['failed tries', (value) => whole(value, MOST)],
  hints_open: ['hints open', (value, exercise) => whole(value, exercise.hints.length)],
  solved: ['solved', (value) => typeof value === 'boolean'],
  answer: ['answer', decodes],
};

// The learner's way through every exercise, from what was stored (text or
// null), checked field by field: {progress, note}. What is not there, or
// not of this lesson, starts afresh; a field that is not what the page
// stores is left out, and `note` says which ('' when none was).
export function readProgress(lesson, stored) {
  let saved;
  try {
    saved = JSON.parse(stored ?? '{}');
  } catch {
    saved = null;
  }
  const progress = {};
  const left = [];
  lesson.exercises.forEach((exercise, i) => {
    const one = plain(saved) && Object.hasOwn(saved, exercise.id) ? saved[exercise.id] : {};
    const kept = fresh();
    progress[exercise.id] = kept;
    if (!plain(one)) {
      left.push(`exercise ${i + 1} (all of it)`);
      return;
    }
    const bad = [];
    for (const [field, [words, fits]] of Object.entries(FIELDS)) {
      if (one[field] === undefined) continue;
      if (fits(one[field], exercise)) kept[field] = one[field];
      else bad.push(words);
    }
    if (bad.length > 0) left.push(`exercise ${i + 1} (${bad.join(', ')})`);
  });
  if (!plain(saved)) return { progress, note: 'The saved progress could not be read: every exercise starts afresh.' };
  return { progress, note: left.length > 0 ? `Part of the saved progress could not be read and is left out: ${left.join(', ')}.` : '' };
}

// new: never tried; tried: tried and not solved; done: solved.
export function exerciseState(one) {
  if (one.solved) return 'done';
  return one.tries > 0 ? 'tried' : 'new';
}

// One field of a CSV row as the checker writes it: never a formula (a
// spreadsheet runs a cell that starts with = + - @, a tab or a CR, so such a
// cell starts with ' instead), quoted when it holds a comma, a quote or a
// line end.
export function csvField(text) {
  const field = /^[=+\-@\t\r]/.test(text) ? `'${text}` : text;
  return /[,"\r\n]/.test(field) ? `"${field.replace(/"/g, '""')}"` : field;
}

// The export's rows: one per exercise, in the lesson's order.
export function exportRows(lesson, progress) {
  return lesson.exercises.map(({ id, kind }) => {
    const one = progress[id];
    return { exercise: id, kind, tries: one.tries, hints_used: one.hints_open, solved: one.solved, answer_base64: one.answer };
  });
}

export const CSV_COLUMNS = ['exercise', 'kind', 'tries', 'hints_used', 'solved', 'answer_base64'];

export function exportCsv(lesson, progress) {
  const rows = exportRows(lesson, progress).map((row) => CSV_COLUMNS
    .map((column) => (column === 'solved' ? (row.solved ? 'yes' : 'no') : String(row[column]))));
  return [CSV_COLUMNS, ...rows].map((cells) => `${cells.map(csvField).join(',')}\n`).join('');
}

export function exportJson(lesson, progress) {
  return `${JSON.stringify({ lesson: lesson.id, version: lesson.version, title: lesson.title,
    exercises: exportRows(lesson, progress) }, null, 2)}\n`;
}
