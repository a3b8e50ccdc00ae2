// SPDX-License-Identifier: MIT
// Quick fixes for the rejections a Windows editor or shell causes: a line
// end after the statement's last character, a UTF-8 byte-order mark, a file
// saved as UTF-16. Each rewrites the bytes and says exactly what it removed;
// Undo puts the bytes back. What is offered follows the record of the run;
// the history of what was fixed is the page's store's.

const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).toUpperCase().padStart(2, '0')).join(' ');
const LINE_END = { 0x0a: 'line feed', 0x0d: 'carriage return' };
const span = (from, to) => (to - from === 1 ? `position ${from}` : `positions ${from} to ${to - 1}`);
const cut = (bytes, from, to) => Uint8Array.from([...bytes.subarray(0, from), ...bytes.subarray(to)]);

// The line feeds and carriage returns that end the text (before a NUL that
// ends it early), where the terminator check wants the ;.
function lineEnd(record, bytes) {
  const last = record.last_characters.at(-1);
  if (!record.rejected.includes('terminator missing') || !last || !LINE_END[last.byte]) return null;
  let from = record.length;
  while (from > 0 && LINE_END[bytes[from - 1]]) from -= 1;
  const to = record.length;
  const removed = bytes.subarray(from, to);
  const named = removed.length === 2 && removed[0] === 0x0d && removed[1] === 0x0a ? 'CR LF'
    : removed.length === 1 ? LINE_END[removed[0]] : `${removed.length} line-end bytes`;
  return {
    fix: 'line-end',
    label: `Remove the ${named} at the end`,
    apply: () => [cut(bytes, from, to), `Removed ${removed.length === 1 ? 'byte' : `${removed.length} bytes`} ${hex(removed)}`
      + ` (${Array.from(removed, (b) => LINE_END[b]).join(', ')}) at ${span(from, to)}: the text now ends`
      + ` with byte ${hex(bytes.subarray(from - 1, from)) || 'none'}.`, { at: from, removed }],
  };
}

function byteOrderMark(record, bytes) {
  if (!record.rejected.includes('keyword missing') || hex(bytes.subarray(0, 3)) !== 'EF BB BF') return null;
  return {
    fix: 'bom',
    label: 'Remove the byte-order mark',
    apply: () => [bytes.slice(3), 'Removed the 3 bytes EF BB BF (the UTF-8 byte-order mark) at positions 0 to 2.',
      { at: 0, removed: bytes.slice(0, 3) }],
  };
}

function utf16(record, bytes) {
  const mark = hex(bytes.subarray(0, 2));
  if (!record.rejected.includes('keyword missing') || (mark !== 'FF FE' && mark !== 'FE FF')) return null;
  const text = new TextDecoder(mark === 'FF FE' ? 'utf-16le' : 'utf-16be').decode(bytes);
  const out = new TextEncoder().encode(text);
  const ascii = out.length * 2 + 2 === bytes.length && out.every((b) => b < 0x80);
  return {
    fix: 'utf-16',
    label: 'Save as UTF-8 instead of UTF-16',
    apply: () => [out, ascii
      ? `Removed the byte-order mark ${mark} at positions 0 and 1 and the 00 byte of each of the ${out.length}`
        + ` characters (${mark === 'FF FE' ? 'the second' : 'the first'} of each pair): ${out.length} bytes of UTF-8 are left.`
      : `Removed the byte-order mark ${mark} and wrote the ${text.length} UTF-16 characters as ${out.length} bytes of UTF-8.`],
  };
}

// The fixes a run's record points at, over the statement's bytes. None for
// a file held only in part: a rewrite of its first bytes would lose the rest.
export function fixesFor(record, bytes, whole = true) {
  if (!whole) return [];
  return [utf16(record, bytes) ?? byteOrderMark(record, bytes), lineEnd(record, bytes)].filter(Boolean);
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
    .map(({ fix: name, label, apply }) => button(label, 'data-fix', name, () => fix(...apply())));
  const last = state.history.at(-1);
  if (last) {
    buttons.push(button(undoing(last).keeps ? 'Undo the fix' : 'Undo the fix, discarding your edit since', 'id', 'undo-fix', undo));
  }
  box.replaceChildren(...buttons);
  box.hidden = buttons.length === 0;
}
