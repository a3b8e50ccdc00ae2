// SPDX-License-Identifier: MIT
// The bridge to the interpreter compiled to WebAssembly: what it offers, and
// one run of one of its programs over some bytes as its input file.
import createKelvash from './kelvash.js';

const interpreter = createKelvash();

// The interpreter's programs, files and limits.
export const about = interpreter.then((m) => JSON.parse(m.UTF8ToString(m._kelvash_web_about())));

// Runs one program over the bytes as the input file, from the initial state.
// The result is the record of the run, with the bytes it printed as stdout.
export async function run(bytes, mode = 'run') {
  if (!(bytes instanceof Uint8Array)) throw new TypeError('run: bytes must be a Uint8Array');
  const [module, info] = await Promise.all([interpreter, about]);
  if (!info.programs.some((p) => p.name === mode)) throw new RangeError(`run: unknown mode ${mode}`);
  module.FS.writeFile(info.input, bytes.subarray(0, info.read_at_most));
  const record = JSON.parse(module.UTF8ToString(module.ccall('kelvash_web_run', 'number', ['string'], [mode])));
  if (record.error) throw new Error(`run: ${record.error}`);
  record.stdout = module.FS.readFile(info.output);
  return record;
}
