// SPDX-License-Identifier: MIT
// Mutation testing of the page's rules: one-token mutants of the page's modules
// (relational and logical operators, small numbers, characters, true and
// false: the changes the native suite's mutants make), each judged by the
// node-only tests in a copy of web/ and tests/web/ of its own: killed (a test
// failed) or survived. Prints the figures per module and each survivor as
// module:line and the change, with why it was judged harmless when the list
// of those judged says (KNOWN: "module:change<TAB>line, stripped<TAB>why").
// With --strict it exits 1 while a survivor is not judged.
//
//   node tests/web/mutate.mjs [--strict] [WORKERS]
import { readFileSync, writeFileSync, mkdtempSync, cpSync, rmSync, existsSync } from 'node:fs';
import { execFile } from 'node:child_process';
import { tmpdir, availableParallelism } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const MODULES = ['render.js', 'stepper.js', 'words.js', 'fixes.js', 'link.js', 'predict.js', 'statement.js', 'store.js', 'takeaway.js', 'lesson-rules.js'];
const TESTS = ['render.test.mjs', 'words.test.mjs', 'store.test.mjs', 'rules.test.mjs', 'lesson-rules.test.mjs'];
const KNOWN = path.join(here, 'mutants-judged.tsv');
const SWAPS = [
  [/(?<![=!<>])===(?!=)/g, '!=='], [/!==/g, '==='],
  [/(?<![<>=])<=(?!=)/g, '<'], [/(?<![<>=])<(?![<=])/g, '<='],
  [/(?<![<>=])>=/g, '>'], [/(?<![<>=-])>(?![>=])/g, '>='],
  [/&&/g, '||'], [/\|\|/g, '&&'],
  [/\+= 1\b/g, '+= 2'], [/-= 1\b/g, '-= 2'], [/\+\+/g, '--'],
  [/(?<![\w.])1(?![\w.])/g, '0'], [/(?<![\w.])0(?![\w.x])/g, '1'],
  [/(?<![\w.])10(?![\w.])/g, '9'], [/(?<![\w.])99(?![\w.])/g, '98'], [/(?<![\w.])100(?![\w.])/g, '99'],
  [/(?<![\w.])8(?![\w.])/g, '7'], [/(?<![\w.])9(?![\w.])/g, '8'],
  [/0x0a\b/g, '0x09'], [/0x3b\b/g, '0x3a'], [/0x0d\b/g, '0x0c'], [/0x00\b/g, '0x01'],
  [/\btrue\b/g, 'false'], [/\bfalse\b/g, 'true'],
];

// Every one-token change of a module's code lines (not its comments).
function mutants(module) {
  const lines = readFileSync(path.join(root, 'web/page', module), 'utf8').split('\n');
  const found = [];
  lines.forEach((line, i) => {
    const code = line.trimStart();
    if (code.startsWith('//') || code.startsWith('*') || code.startsWith('import ')) return;
    const end = line.indexOf(' // ');
    const scope = end >= 0 ? line.slice(0, end) : line;
    for (const [pattern, to] of SWAPS) {
      for (const match of scope.matchAll(pattern)) {
        const changed = line.slice(0, match.index) + to + line.slice(match.index + match[0].length);
        found.push({ module, line: i + 1, change: `${match[0]} -> ${to}`, text: line.trim(), source: [...lines.slice(0, i), changed, ...lines.slice(i + 1)].join('\n') });
      }
    }
  });
  return found;
}

// True when the tests pass in the copy; a run longer than `timeout` ms (0:
// none) is ended, and counts as failed: a mutant that loops for ever is
// killed, as a learner would see the page hang.
const run = (cwd, timeout = 0) => new Promise((resolve) => {
  execFile(process.execPath, ['--test', ...TESTS.map((t) => path.join(cwd, 'tests/web', t))],
    { cwd, timeout, maxBuffer: 1 << 26 }, (error) => resolve(error === null));
});

const all = MODULES.flatMap(mutants);
const strict = process.argv.includes('--strict');
const [count] = process.argv.slice(2).filter((a) => a !== '--strict');
const workers = Number(count ?? Math.max(1, Math.min(4, availableParallelism())));
const copies = Array.from({ length: workers }, () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'kelvash-mutants-'));
  cpSync(path.join(root, 'web'), path.join(dir, 'web'), { recursive: true });
  cpSync(here, path.join(dir, 'tests/web'), { recursive: true, filter: (f) => !f.includes(`${path.sep}vendor`) && !f.includes('node_modules') });
  // The exports the lesson rules' tests hold against the checker's fixtures.
  cpSync(path.join(root, 'tests/unit/progress'), path.join(dir, 'tests/unit/progress'), { recursive: true });
  return dir;
});
try {
  // A mutant's run may take ten times the unmutated one's, on this machine
  // under its load now, and a minute at least, before it counts as a hang.
  const started = performance.now();
  if (!(await run(copies[0]))) throw new Error('the node tests fail without a mutant');
  const hang = Math.max(60_000, 10 * (performance.now() - started));
  let next = 0;
  const survivors = [];
  await Promise.all(copies.map(async (dir) => {
    while (next < all.length) {
      const m = all[next];
      next += 1;
      const file = path.join(dir, 'web/page', m.module);
      const original = readFileSync(file, 'utf8');
      writeFileSync(file, m.source);
      m.killed = !(await run(dir, hang));
      writeFileSync(file, original);
      if (!m.killed) survivors.push(m);
    }
  }));
  const judged = new Map();
  if (existsSync(KNOWN)) {
    for (const row of readFileSync(KNOWN, 'utf8').split('\n')) {
      const [key, text, why] = row.split('\t');
      if (why && !row.startsWith('#')) judged.set(`${key}\t${text}`, why);
    }
  }
  for (const module of MODULES) {
    const of = all.filter((m) => m.module === module);
    const killed = of.filter((m) => m.killed).length;
    console.log(`${module}: ${killed}/${of.length} killed (${of.length ? Math.round((100 * killed) / of.length) : 100}%)`);
  }
  const unjudged = [];
  for (const m of survivors.sort((a, b) => a.module.localeCompare(b.module) || a.line - b.line)) {
    const why = judged.get(`${m.module}:${m.change}\t${m.text}`);
    console.log(`survived ${m.module}:${m.line}: ${m.change}: ${m.text}${why ? `\n  judged: ${why}` : ''}`);
    if (!why) unjudged.push(m);
  }
  const killed = all.filter((m) => m.killed).length;
  console.log(`mutation score: ${killed}/${all.length} killed; ${unjudged.length} survivors not judged`);
  process.exitCode = strict && unjudged.length > 0 ? 1 : 0;
} finally {
  for (const dir of copies) rmSync(dir, { recursive: true, force: true });
}
