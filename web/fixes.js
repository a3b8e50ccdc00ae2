// SPDX-License-Identifier: MIT
// Quick fixes for the rejections a Windows editor or shell causes: a line
// end after the statement's last character, a UTF-8 byte-order mark, a file
// saved as UTF-16. Each rewrites the bytes and says exactly what it removed;
// Undo puts the bytes back. What is offered follows the record of the run.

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
      + ` with byte ${hex(bytes.subarray(from - 1, from)) || 'none'}.`],
  };
}

function byteOrderMark(record, bytes) {
  if (!record.rejected.includes('keyword missing') || hex(bytes.subarray(0, 3)) !== 'EF BB BF') return null;
  return {
    fix: 'bom',
    label: 'Remove the byte-order mark',
    apply: () => [bytes.slice(3), 'Removed the 3 bytes EF BB BF (the UTF-8 byte-order mark) at positions 0 to 2.'],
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

const undos = []; // the bytes each fix replaced, the last one last
let written = null; // the bytes the last fix or undo wrote

// Shows the fixes for the run on screen in #fixes. `rewrite(bytes)` puts new
// bytes in the editor and runs them again. What a fix said stays until the
// statement is changed by other means.
export function showFixes(record, statement, rewrite) {
  const box = document.getElementById('fixes');
  const note = document.getElementById('fix-note');
  const { bytes } = statement;
  if (!written || written.length !== bytes.length || written.some((b, i) => b !== bytes[i])) {
    undos.length = 0;
    written = null;
    note.textContent = '';
  }
  const button = (text, attribute, value, click) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.setAttribute(attribute, value);
    b.textContent = text;
    b.addEventListener('click', click);
    return b;
  };
  const buttons = fixesFor(record, bytes, statement.size === bytes.length).map(({ fix, label, apply }) =>
    button(label, 'data-fix', fix, () => {
      const [fixed, said] = apply();
      undos.push(bytes);
      written = fixed;
      note.textContent = said;
      rewrite(fixed);
    }));
  if (undos.length > 0) {
    buttons.push(button('Undo the fix', 'id', 'undo-fix', () => {
      const before = undos.pop();
      written = before;
      note.textContent = `Put back the ${before.length} bytes as they were.`;
      rewrite(before);
    }));
  }
  box.replaceChildren(...buttons);
  box.hidden = buttons.length === 0;
}
