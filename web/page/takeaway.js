// SPDX-License-Identifier: MIT
// What a learner takes away from a run: the statement's exact bytes as
// tf.txt, the record of the run as JSON, and the steps of the scan as a
// Markdown table for a worksheet. All of it comes from the record.
import { byteName, visible } from './render.js';

// The record as the interpreter wrote it; the output's bytes are not JSON.
export function recordJson(record) {
  const { stdout, ...rest } = record;
  return `${JSON.stringify(rest, null, 2)}\n`;
}

// A character in a table cell: visible as itself in code, anything else by
// its name; a | would end the cell and a ` the code span.
export function markdownChar(byte) {
  if (byte === 0x7c) return '`\\|`';
  if (byte === 0x60) return '`` ` ``';
  return visible(byte) ? `\`${byteName(byte)}\`` : byteName(byte);
}

export function stepsMarkdown(record) {
  const rows = (record.scan?.steps ?? []).map((s, i) => [i + 1, s.position, markdownChar(s.byte),
    s.kind === 'digit' ? s.value : '', s.slot, s.running_total]);
  return [['Step', 'Position', 'Character', 'Place value', 'Slot', 'Total'], ['---:', '---:', '---', '---:', '---:', '---:'], ...rows]
    .map((cells) => `| ${cells.join(' | ')} |\n`).join('');
}

// Offers bytes or text as a file to save.
export function save(name, type, data) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([data], { type }));
  a.download = name;
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

// `bytes()` gives the statement's bytes, `record()` the record on screen.
export function wireTakeaway(bytes, record) {
  const on = (id, fn) => document.getElementById(id).addEventListener('click', fn);
  on('save-tf', () => save('tf.txt', 'application/octet-stream', bytes()));
  on('save-record', () => record() && save('kelvash-record.json', 'application/json', recordJson(record())));
  on('save-steps', () => record() && save('kelvash-steps.md', 'text/markdown', stepsMarkdown(record())));
}
