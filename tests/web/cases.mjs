// SPDX-License-Identifier: MIT
// The end-to-end cases of tests/cases as data, read the way
// tests/run_case.cmake reads them: every line of a case's `command` under
// every line of its `env` is one row, and all rows of a case expect the same
// stdout, stderr and status.
import { readdirSync, readFileSync, existsSync, lstatSync } from 'node:fs';
import path from 'node:path';

// The lines of a table file; a missing file is one empty line.
function lines(file) {
  if (!existsSync(file)) return [''];
  return readFileSync(file, 'utf8').replace(/\n$/, '').split('\n');
}

function optional(file) {
  return existsSync(file) ? readFileSync(file) : null;
}

// Every row of every case folder under `dir`, in name order.
export function readCases(dir) {
  const rows = [];
  for (const name of readdirSync(dir).sort()) {
    const caseDir = path.join(dir, name);
    if (!lstatSync(caseDir).isDirectory()) continue;
    const file = (f) => path.join(caseDir, f);
    const input = lstatSync(file('tf.txt'), { throwIfNoEntry: false }); // a link stays a link
    const plain = input?.isFile() ?? false;
    const status = optional(file('status'));
    const expected = {
      stdout: optional(file('stdout')) ?? Buffer.alloc(0),
      stderr: optional(file('stderr')) ?? Buffer.alloc(0),
      status: status === null ? 0 : Number(status.toString('utf8').trim()),
    };
    const commands = existsSync(file('command')) ? lines(file('command')) : ['kelvash'];
    for (const command of commands) {
      for (const env of lines(file('env'))) {
        rows.push({
          name,
          command: command.trim().split(/\s+/),
          env: env === '' ? [] : env.trim().split(/\s+/),
          // null: no tf.txt; its bytes only when it is a plain file
          input: input === undefined ? null : { plain, bytes: plain ? readFileSync(file('tf.txt')) : null },
          terminal: existsSync(file('terminal')),
          outputTo: existsSync(file('output-to')) ? readFileSync(file('output-to'), 'utf8').trim() : null,
          // a standard output that fails, or tf.txt a FIFO: none is the playground's
          special: existsSync(file('stream')) || existsSync(file('fifo')),
          ...expected,
        });
      }
    }
  }
  return rows;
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
export function playgroundRows(dir) {
  return readCases(dir)
    .filter((row) => row.input?.plain && row.env.length === 0 && !row.terminal && row.outputTo === null && !row.special)
    .map((row) => ({ ...row, mode: modeOf(row.command) }))
    .filter((row) => row.mode !== null);
}
