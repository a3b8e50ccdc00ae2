// SPDX-License-Identifier: MIT
// Quick fixes: the fixes of the interpreter's diagnosis, each a button that
// makes its byte edits, says exactly what bytes it removed or put in and
// where, and runs again; Undo puts the bytes back. The page decides none of
// them: what is offered is what the record of the run holds; the history of
// what was fixed is the page's store's.
import { byteName, hexByte, visible } from './render.js';
import { faults } from './words.js';

const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

// The bytes after a fix's edits, each replacing bytes [start, end) of the
// file as loaded by the bytes it inserts. They are made from the last one
// back, so that each finds its bytes where the file had them.
export function applyEdits(bytes, edits) {
  let out = bytes;
  for (const { start, end, insert_base64: insert } of [...edits].sort((a, b) => b.start - a.start)) {
    out = Uint8Array.from([...out.subarray(0, start), ...fromBase64(insert), ...out.subarray(end)]);
  }
  return out;
}

// A few bytes listed in hex, with their names when each has one; many
// only counted.
function listed(bytes) {
  if (bytes.length > 8) return `${bytes.length} bytes`;
  const hex = `${bytes.length === 1 ? 'byte' : `${bytes.length} bytes`} ${Array.from(bytes, hexByte).join(' ')}`;
  const names = Array.from(bytes, (b) => (visible(b) ? `'${byteName(b)}'` : byteName(b)));
  return names.some((n) => n.startsWith('byte ')) ? hex : `${hex} (${names.join(', ')})`;
}

const span = (from, to) => (to - from === 1 ? `position ${from}` : `positions ${from} to ${to - 1}`);

// What one edit does to the bytes, in words, uncapitalised.
function editText(bytes, { start, end, insert_base64: insert }) {
  const removed = bytes.subarray(start, end);
  const inserted = fromBase64(insert);
  if (inserted.length === 0) return `removed ${listed(removed)} at ${span(start, end)}`;
  if (removed.length === 0) return `inserted ${listed(inserted)} at position ${start}`;
  return `replaced ${listed(removed)} at ${span(start, end)} by ${listed(inserted)}`;
}

// The fixes a run's record holds, over the statement's bytes, those of a
// cause given twice once: each {fault, title, apply}, apply giving [the
// bytes after, what it did, and for a fix that only cuts bytes out, where
// and which (the store's `put`)]. None for a file held only in part: its
// edits are of bytes the page lacks.
export function fixesFor(record, bytes, whole = true) {
  if (!whole) return [];
  return faults(record).flatMap(({ fault, fixes = [] }) => fixes.map(({ title, edits }) => ({
    fault,
    title,
    apply: () => {
      const said = [...edits].sort((a, b) => a.start - b.start).map((e) => editText(bytes, e)).join('; ');
      const [only] = edits;
      const put = edits.length === 1 && only.insert_base64 === ''
        ? { at: only.start, removed: bytes.slice(only.start, only.end) } : null;
      return [applyEdits(bytes, edits), `${said[0].toUpperCase()}${said.slice(1)}.`, put];
    },
  })));
}

// Shows in #fixes the fixes for the run on screen and Undo for the last
// fix of the store's history (`state`); `fix(bytes, said, put)` and `undo()`
// change the statement through the store. An undo that cannot keep the
// edit made since the fix says so on its button, before it is pressed.
export function showFixes(state, { fix, undo, undoing }) {
  const box = document.getElementById('fixes');
  document.getElementById('fix-note').textContent = state.note;
  const { statement, shown } = state;
  const button = (text, attribute, value, click) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.setAttribute(attribute, value);
    b.textContent = text;
    b.addEventListener('click', click);
    return b;
  };
  const current = shown && shown.bytes === statement.bytes ? shown.record : null;
  const buttons = (current ? fixesFor(current, statement.bytes, statement.size === statement.bytes.length) : [])
    .map(({ fault, title, apply }) => button(title, 'data-fix', fault, () => fix(...apply())));
  const last = state.history.at(-1);
  if (last) {
    buttons.push(button(undoing(last).keeps ? 'Undo the fix' : 'Undo the fix, discarding your edit since', 'id', 'undo-fix', undo));
  }
  box.replaceChildren(...buttons);
  box.hidden = buttons.length === 0;
}
