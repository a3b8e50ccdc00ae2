// SPDX-License-Identifier: MIT
// What the page shows of a run, worked out from bytes alone: the output split
// into coloured runs of text, the statement's bytes as labelled characters,
// and the statement in a link.

const ESC = 0x1b;
const decoder = new TextDecoder('utf-8'); // not fatal: a bad byte becomes U+FFFD

// The SGR codes the programs write, each with the class that renders it.
const FOREGROUND = new Map([[31, 'sgr-31'], [35, 'sgr-35'], [36, 'sgr-36']]);
const BACKGROUND = new Map([[42, 'sgr-42']]);

// Splits output bytes into [{text, classes}] as a terminal would show them:
// colour sequences set the colours of what follows and are never text, and a
// clear of the screen drops everything before it. Any other control sequence
// is left out; a lone ESC shows as the symbol for escape.
export function parseOutput(bytes) {
  let runs = [];
  let foreground = null;
  let background = null;
  let start = 0;
  const flush = (end) => {
    if (end > start) {
      const classes = [foreground, background].filter(Boolean);
      runs.push({ text: decoder.decode(bytes.subarray(start, end)), classes });
    }
  };
  let i = 0;
  while (i < bytes.length) {
    if (bytes[i] !== ESC) {
      i += 1;
      continue;
    }
    flush(i);
    if (bytes[i + 1] !== 0x5b /* [ */) {
      runs.push({ text: '\u241b', classes: [] });
      i += 1;
      start = i;
      continue;
    }
    // A control sequence: parameter bytes, then one final byte.
    let j = i + 2;
    while (j < bytes.length && bytes[j] >= 0x20 && bytes[j] <= 0x3f) j += 1;
    if (j >= bytes.length) { // cut short: nothing to show
      start = i = bytes.length;
      break;
    }
    const params = decoder.decode(bytes.subarray(i + 2, j)).split(';').map((p) => (p === '' ? 0 : Number(p)));
    const final = bytes[j];
    if (final === 0x6d /* m */) {
      for (const code of params) {
        if (code === 0) {
          foreground = background = null;
        } else if (FOREGROUND.has(code)) {
          foreground = FOREGROUND.get(code);
        } else if (BACKGROUND.has(code)) {
          background = BACKGROUND.get(code);
        } else if (code === 39) {
          foreground = null;
        } else if (code === 49) {
          background = null;
        }
      }
    } else if (final === 0x4a /* J */ && params.includes(2)) {
      runs = [];
    }
    i = j + 1;
    start = i;
  }
  flush(bytes.length);
  return runs;
}

// The text as the interpreter sees it: the bytes before the first NUL.
export function textOf(bytes) {
  const nul = bytes.indexOf(0);
  return nul < 0 ? bytes : bytes.subarray(0, nul);
}

// How one byte of the statement is drawn.
export function glyph(byte) {
  if (byte === 0x0a) return '\u21b5';
  if (byte === 0x09) return '\u21e5';
  if (byte === 0x20) return '\u00b7';
  if (byte < 0x20) return String.fromCharCode(0x2400 + byte);
  if (byte === 0x7f) return '\u2421';
  if (byte > 0x7f) return byte.toString(16).toUpperCase();
  return String.fromCharCode(byte);
}

// What the scan did, from the text and how many characters it stepped over:
// the positions it read (right to left) and where and why it stopped.
export function scanOf(text, scanned) {
  if (scanned <= 0 || scanned > text.length) return null;
  const first = text.length - scanned; // the character that ended the stretch
  return {
    from: text.length - 1,
    to: first,
    reason: text[first] === 0x0a ? 'line feed' : 'position 0',
    slotOf: (position) => (position >= first ? text.length - 1 - position : -1),
  };
}

// The 32-bit total of the table, wrapping as the interpreter does.
export function totalOf(table) {
  return table.reduce((sum, value) => (sum + value) | 0, 0);
}

export function toBase64Url(bytes) {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// Null when the text is not base64url.
export function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) return null;
  try {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}
