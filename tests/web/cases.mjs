// SPDX-License-Identifier: MIT
// The end-to-end cases as data: the rows that cmake/case_rows.cmake wrote to
// cases.json when the build was configured, the same rows the CTest cases
// are made from (every line of a case's `command` under every line of its
// `env`), each with its input and expected output read from the case.
import { readFileSync } from 'node:fs';
import path from 'node:path';

const words = (line) => (line.trim() === '' ? [] : line.trim().split(/\s+/));

// Every row of the file, in name order.
export function readCases(file) {
  return JSON.parse(readFileSync(file, 'utf8')).map((row) => ({
    name: row.case,
    command: words(row.command),
    env: words(row.env),
    // null: no tf.txt; its bytes only when it is a plain file
    input: row.input === null ? null
      : { plain: row.input === 'file', bytes: row.input === 'file' ? readFileSync(path.join(row.dir, 'tf.txt')) : null },
    terminal: row.terminal,
    outputTo: row.output_to,
    // a standard output that fails, or tf.txt a FIFO: none is the playground's
    special: row.stream !== null || row.fifo !== null,
    stdout: row.stdout === null ? Buffer.alloc(0) : readFileSync(row.stdout),
    stderr: row.stderr === null ? Buffer.alloc(0) : readFileSync(row.stderr),
    status: row.status,
  }));
}

// The playground's mode for a command, or null when it has none: kelvash
// (its arguments are ignored) or kelvash-debug with one mode.
export function modeOf(command) {
  const [program, ...args] = command;
  if (program === 'kelvash') return 'run';
  if (program === 'kelvash-debug' && args.length === 1 && (args[0] === 'tokens' || args[0] === 'reset')) {
    return args[0];
  }
  return null;
}

// The rows the playground can run: a plain tf.txt, one of its modes, nothing
// set in the environment, no terminal, the output captured. Each with its mode.
export function playgroundRows(file) {
  return readCases(file)
    .filter((row) => row.input?.plain && row.env.length === 0 && !row.terminal && row.outputTo === null && !row.special)
    .map((row) => ({ ...row, mode: modeOf(row.command) }))
    .filter((row) => row.mode !== null);
}
