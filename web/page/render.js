// SPDX-License-Identifier: MIT
// How the page turns bytes into what it shows: the output as a console shows
// it (coloured runs, line by line), the statement's bytes as characters, and
// the statement in a link. Nothing here knows the interpreter's rules.

const ESC = 0x1b;
const decoder = new TextDecoder('utf-8'); // not fatal: a bad byte becomes U+FFFD

// The SGR codes the programs write, each with the class that renders it.
const FOREGROUND = new Map([[31, 'sgr-31'], [35, 'sgr-35'], [36, 'sgr-36']]);
const BACKGROUND = new Map([[42, 'sgr-42']]);

// The length of the escape sequence at bytes[i] (an ESC): a control sequence
// is ESC [, parameter bytes, then one final byte; anything else is ESC alone.
// The second result says whether the sequence is whole.
function sequenceAt(bytes, i) {
  if (bytes[i + 1] !== 0x5b /* [ */) return [1, false];
  let j = i + 2;
  while (j < bytes.length && bytes[j] >= 0x20 && bytes[j] <= 0x3f) j += 1;
  const whole = bytes[j] >= 0x40 && bytes[j] <= 0x7e;
  return [(whole ? j + 1 : j) - i, whole];
}

// The output as the rows of a console, the page's one reading of the bytes
// a run printed: [{start, end, runs, feed}], where [start, end) is the bytes
// of the line (its line feed included), runs its coloured runs [{text,
// classes}] and feed whether a line feed ends it. Colour sequences set the
// colours of what follows and are never text. Any other escape (a clear, a
// lone ESC, a sequence cut short) can only come from the statement's own
// bytes, echoed: it is shown as it is, ESC as the symbol for escape, and
// obeyed in nothing, so that every line feed printed is a line here.
export function outputLines(bytes) {
  const lines = [];
  let line = null;
  let foreground = null;
  let background = null;
  const open = (at) => {
    if (!line) {
      line = { start: at, end: at, runs: [], feed: false };
      lines.push(line);
    }
    return line;
  };
  const text = (from, to, extra) => {
    if (to <= from) return;
    const classes = [foreground, background, extra].filter(Boolean);
    const shown = extra ? `\u241b${decoder.decode(bytes.subarray(from + 1, to))}` : decoder.decode(bytes.subarray(from, to));
    open(from).runs.push({ text: shown, classes });
  };
  let start = 0;
  let i = 0;
  while (i < bytes.length) {
    const byte = bytes[i];
    if (byte !== 0x0a && byte !== ESC) {
      i += 1;
      continue;
    }
    text(start, i);
    if (byte === 0x0a) {
      open(i).feed = true;
      line.end = i + 1;
      line = null;
      i += 1;
    } else {
      const [length, whole] = sequenceAt(bytes, i);
      if (whole && bytes[i + length - 1] === 0x6d /* m */) {
        open(i);
        setColours(decoder.decode(bytes.subarray(i + 2, i + length - 1)));
      } else {
        text(i, i + length, 'ctl');
      }
      i += length;
      line.end = i;
    }
    start = i;
  }
  text(start, bytes.length);
  if (line) line.end = bytes.length;
  // A colour sequence after the last line feed opens no line of its own.
  if (line && line.runs.length === 0 && !line.feed) lines.pop();
  return lines;

  function setColours(params) {
    for (const code of params.split(';').map((p) => (p === '' ? 0 : Number(p)))) {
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
  }
}

// The indexes of the lines that hold any of the bytes [from, to).
export function linesIn(lines, [from, to]) {
  const found = [];
  lines.forEach((line, i) => {
    if (from < to && line.start < to && line.end > from) found.push(i);
  });
  return found;
}

// A statement's bytes as an editor holds them: UTF-8, a byte-order mark kept.
export function editorText(bytes) {
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);
}

// One byte of the statement, as the page draws it and names it: the one
// table of the picture, the words, the fixes and the worksheet. A byte that
// shows as itself is named by itself; the others by a name or as hex.
const NAMED = new Map([[0x00, 'NUL byte'], [0x09, 'tab'], [0x0a, 'line feed'], [0x0d, 'carriage return'], [0x20, 'space']]);
const DRAWN = new Map([[0x09, '\u21e5'], [0x0a, '\u21b5'], [0x20, '\u00b7'], [0x7f, '\u2421']]);

export const hexByte = (byte) => byte.toString(16).toUpperCase().padStart(2, '0');

// Whether the byte is a character that shows as itself.
export const visible = (byte) => byte > 0x20 && byte < 0x7f;

// The byte's name in words, without an article: 'line feed', 'byte EF', or
// the character itself.
export function byteName(byte) {
  if (visible(byte)) return String.fromCharCode(byte);
  return NAMED.get(byte) ?? `byte ${hexByte(byte)}`;
}

// The byte drawn in the picture of the statement.
export function glyph(byte) {
  if (visible(byte)) return String.fromCharCode(byte);
  if (DRAWN.has(byte)) return DRAWN.get(byte);
  return byte < 0x20 ? String.fromCharCode(0x2400 + byte) : hexByte(byte);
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
