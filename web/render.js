// SPDX-License-Identifier: MIT
// How the page turns bytes into what it shows: the output as a console shows
// it (coloured runs, line by line), the statement's bytes as characters, and
// the statement in a link. Nothing here knows the interpreter's rules.

const ESC = 0x1b;
const decoder = new TextDecoder('utf-8'); // not fatal: a bad byte becomes U+FFFD

// The SGR codes the programs write, each with the class that renders it.
const FOREGROUND = new Map([[31, 'sgr-31'], [35, 'sgr-35'], [36, 'sgr-36']]);
const BACKGROUND = new Map([[42, 'sgr-42']]);

// Splits output bytes into [{text, classes}] as a terminal would show them:
// colour sequences set the colours of what follows and are never text, and a
// clear of the screen drops everything before it. Any other control sequence
// is left out, as is one cut short at the end; a lone ESC shows as the
// symbol for escape.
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
    if (j >= bytes.length) {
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

// The output as the rows of a console: [{runs, end}], where runs are the
// line's coloured runs and end is its line feed ('' for a last line that
// has none). Lines count from the top of what parseOutput keeps.
export function outputLines(bytes) {
  const lines = [{ runs: [], end: '' }];
  for (const { text, classes } of parseOutput(bytes)) {
    text.split('\n').forEach((part, i) => {
      if (i > 0) {
        lines[lines.length - 1].end = '\n';
        lines.push({ runs: [], end: '' });
      }
      if (part) lines[lines.length - 1].runs.push({ text: part, classes });
    });
  }
  const last = lines[lines.length - 1];
  if (last.runs.length === 0) lines.pop();
  return lines;
}

// A statement's bytes as an editor holds them: UTF-8, a byte-order mark kept.
export function editorText(bytes) {
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);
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

// How a file's first bytes say it was saved, when it was saved with a
// byte-order mark: null, or [bytes shown in hex, what they mean].
export function byteOrderMark(bytes) {
  const [a, b, c] = bytes;
  if (a === 0xef && b === 0xbb && c === 0xbf) return ['EF BB BF', 'UTF-8 with a byte-order mark'];
  if (a === 0xff && b === 0xfe) return ['FF FE', 'UTF-16'];
  if (a === 0xfe && b === 0xff) return ['FE FF', 'UTF-16'];
  return null;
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
