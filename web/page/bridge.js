// SPDX-License-Identifier: MIT
// The bridge to the WebAssembly: the interpreter, what it offers and one run
// of one of its programs over some bytes as its input file; and the lesson
// module, loaded only once a lesson is opened, which reads a lesson and
// grades an answer.
import createKelvash from './kelvash.js';

const interpreter = createKelvash();

// Copies the bytes into the module's memory, where `at(length)` says.
const put = (module, bytes, at) => module.HEAPU8.set(bytes, at(bytes.length));

// The interpreter's programs, files and limits.
export const about = interpreter.then((m) => JSON.parse(m.UTF8ToString(m._kelvash_web_about())));

// Runs one program over the bytes as the input file, from the initial state.
// The result is the record of the run, with the bytes it printed as stdout.
export async function run(bytes, mode = 'run') {
  if (!(bytes instanceof Uint8Array)) throw new TypeError('run: bytes must be a Uint8Array');
  const [module, info] = await Promise.all([interpreter, about]);
  if (!info.programs.some((p) => p.name === mode)) throw new RangeError(`run: unknown mode ${mode}`);
  put(module, bytes.subarray(0, info.read_at_most), module._kelvash_web_input);
  const record = JSON.parse(module.UTF8ToString(module.ccall('kelvash_web_run', 'number', ['string'], [mode])));
  if (record.error) throw new Error(`run: ${record.error}`);
  const output = module._kelvash_web_output();
  record.stdout = module.HEAPU8.slice(output, output + module._kelvash_web_output_size());
  return record;
}

let lessons = null;

// The lesson module, loaded the first time it is asked for: the page asks
// as it loads the lessons' script, so that the two come in together.
export const lessonModule = () => (lessons ??= import('./kelvash-lesson.js').then(({ default: create }) => create()));

// Writes the bytes as the lesson module's input and calls `fn` on it; its
// answer is JSON.
async function lessonCall(bytes, fn) {
  const module = await lessonModule();
  put(module, bytes, module._kelvash_lesson_input);
  return JSON.parse(module.UTF8ToString(fn(module)));
}

// The lesson in `bytes`, read from the file `name`: its exercises, or its
// errors as kelvash-check --lesson tells them.
export const openLesson = (bytes, name) => lessonCall(bytes, (m) => m.ccall('kelvash_lesson_open', 'number', ['string'], [name]));

// The answer's bytes graded against exercise `index` of the lesson open,
// after the tries, failed tries and hints open so far.
export const gradeAnswer = (index, bytes, { tries, failed, solved, hints_open: open }) => lessonCall(bytes,
  (m) => m._kelvash_lesson_grade(index, tries, failed, solved ? 1 : 0, open));
