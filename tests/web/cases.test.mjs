// SPDX-License-Identifier: MIT
// Every end-to-end case that the playground can run (a plain tf.txt, one of
// the three programs, nothing from the environment, the output captured)
// must give the same bytes and status in the browser as the real program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, existsSync, lstatSync } from 'node:fs';
import path from 'node:path';
import { serve, launch, openPlayground, runInPage } from './harness.mjs';

const casesDir = path.resolve(process.env.KELVASH_CASES ?? 'tests/cases');

// The mode a case's command runs, or null when the playground has no such.
function modeOf(command) {
  const [program, ...args] = command.trim().split(/\s+/);
  if (program === 'kelvash') return 'run'; // arguments are ignored
  if (program === 'kelvash-debug' && args.length === 1 && (args[0] === 'tokens' || args[0] === 'reset')) {
    return args[0];
  }
  return null;
}

const cases = [];
for (const name of readdirSync(casesDir).sort()) {
  const dir = path.join(casesDir, name);
  const input = path.join(dir, 'tf.txt');
  if (!existsSync(input) || !lstatSync(input).isFile()) continue;
  if (['env', 'terminal', 'output-to'].some((f) => existsSync(path.join(dir, f)))) continue;
  const commandFile = path.join(dir, 'command');
  const mode = modeOf(existsSync(commandFile) ? readFileSync(commandFile, 'utf8') : 'kelvash');
  if (mode === null) continue;
  const statusFile = path.join(dir, 'status');
  cases.push({
    name,
    mode,
    input: readFileSync(input),
    stdout: readFileSync(path.join(dir, 'stdout')),
    status: existsSync(statusFile) ? Number(readFileSync(statusFile, 'utf8').trim()) : 0,
  });
}

let server;
let browser;
let playground;
before(async () => {
  server = await serve();
  browser = await launch();
  playground = await openPlayground(browser, server.url);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

test('there are cases to run', () => assert.ok(cases.length >= 30, `only ${cases.length} cases`));

for (const c of cases) {
  test(`case ${c.name} (${c.mode})`, async () => {
    const result = await runInPage(playground.page, c.input, c.mode);
    assert.equal(result.stdout.toString('latin1'), c.stdout.toString('latin1'));
    assert.equal(result.status, c.status);
    assert.deepEqual(playground.errors, []);
  });
}
