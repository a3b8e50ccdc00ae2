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
  const input = bytes.subarray(0, info.read_at_most);
  module.HEAPU8.set(input, module._kelvash_web_input(input.length));
  const record = JSON.parse(module.UTF8ToString(module.ccall('kelvash_web_run', 'number', ['string'], [mode])));
  if (record.error) throw new Error(`run: ${record.error}`);
  const output = module._kelvash_web_output();
  record.stdout = module.HEAPU8.slice(output, output + module._kelvash_web_output_size());
  return record;
}
