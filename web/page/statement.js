// SPDX-License-Identifier: MIT
// The statement's bytes and where they are kept: the link (#s= and the
// bytes in base64url) and the browser's storage; and whether the editor can
// hold them as they are.
import { toBase64Url, fromBase64Url, editorText } from './render.js';
import { parseLink } from './link.js';

const STORAGE_KEY = 'kelvash.statement';

// The statement in the address, with the run the link names (link.js):
// {bytes, program, step, version, mode}, {broken: true} for a #s= that is
// not one, {damaged: true} for a link cut short or changed, or null when the address holds none.
export function linkedStatement(hash = location.hash) {
  return parseLink(hash);
}

export function savedStatement() {
  try {
    const stored = localStorage.getItem(STORAGE_KEY);
    return stored === null ? null : fromBase64Url(stored);
  } catch {
    return null;
  }
}

// Keeps the statement in the browser's storage, for the next visit.
export function saveStatement(bytes) {
  try {
    localStorage.setItem(STORAGE_KEY, toBase64Url(bytes));
  } catch {
    // Storage may be off (a private window); the link still holds the statement.
  }
}

// What in the bytes a text box cannot hold as they are, in words: a text
// box turns a carriage return into a line feed, and the page's encoding
// writes back a byte that is not UTF-8 as three others. A NUL it holds as
// it is. [] when it holds them all.
export function unheldBytes(bytes) {
  const found = [];
  if (bytes.includes(0x0d)) found.push('carriage returns');
  try {
    new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    found.push('bytes that are not UTF-8');
  }
  return found;
}

// The bytes that editing the text would give instead: what the editor
// holds, as UTF-8, with its line ends as a text box keeps them.
export function asEdited(bytes) {
  return new TextEncoder().encode(editorText(bytes).replace(/\r\n?/g, '\n'));
}
