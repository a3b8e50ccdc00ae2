// SPDX-License-Identifier: MIT
// Every row of the end-to-end cases that the playground can run (a plain
// tf.txt, one of the three programs, nothing from the environment, the output
// captured) must give the same bytes and status in the browser as the real
// program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { serve, launch, openPlayground, runInPage } from './harness.mjs';
import { playgroundRows } from './cases.mjs';

const rows = playgroundRows(path.resolve(process.env.KELVASH_CASES ?? 'tests/cases'));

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

test('there are cases to run', () => assert.ok(rows.length > 0, 'no case the playground can run'));

for (const row of rows) {
  test(`case ${row.name}: ${row.command.join(' ')}`, async () => {
    const result = await runInPage(playground.page, row.input.bytes, row.mode);
    assert.equal(result.stdout.toString('latin1'), row.stdout.toString('latin1'));
    assert.equal(result.status, row.status);
    assert.deepEqual(playground.errors, []);
  });
}
