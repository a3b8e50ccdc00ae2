// SPDX-License-Identifier: MIT
// Every row of the end-to-end cases that the playground can run (a plain
// tf.txt, one of the three programs, nothing from the environment, the output
// captured) must give the same bytes and status in the browser as the real
// program.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { runInPage, playgroundSuite } from './harness.mjs';
import { playgroundRows } from './cases.mjs';

const rows = playgroundRows(path.resolve(process.env.KELVASH_CASE_ROWS ?? 'build-web/tests/web/cases.json'));

const suite = playgroundSuite({ shared: true });

test('there are cases to run', () => assert.ok(rows.length > 0, 'no case the playground can run'));

for (const row of rows) {
  test(`case ${row.name}: ${row.command.join(' ')}`, async () => {
    const result = await runInPage(suite.playground.page, row.input.bytes, row.mode);
    assert.equal(result.stdout.toString('latin1'), row.stdout.toString('latin1'));
    assert.equal(result.status, row.status);
    assert.deepEqual(suite.playground.errors, []);
  });
}
