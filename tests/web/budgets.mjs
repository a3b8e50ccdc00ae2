// SPDX-License-Identifier: MIT
// The playground's size budgets: which files of the built site count for
// each figure, how each is measured, and the budget it is held to.
// bench/web.mjs reports these figures beside its times, and budgets.test.mjs
// fails the suite when one is over. A size is what a browser fetches: the
// bytes on disk, and gzipped by zlib at level 9 file by file (a server
// compresses each file on its own), so it depends on the build alone.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';

// The offline copy, one file beside the site, counted apart from it.
export const OFFLINE = 'kelvash-playground.html';
// The lesson module, fetched only once a lesson is opened, counted apart.
export const LESSON = ['kelvash-lesson.js', 'kelvash-lesson.wasm', 'lesson.js'];

// The figures of the site in `site` (a folder): `first` is every file of
// the site but the lesson module and the offline copy, all of which the
// page's first load fetches (the shipped lessons are in a folder of their
// own, and not counted).
export function sizes(site) {
  const bytes = (file) => statSync(path.join(site, file)).size;
  const gzipped = (file) => gzipSync(readFileSync(path.join(site, file)), { level: 9 }).length;
  const sum = (files, measure) => files.reduce((total, file) => total + measure(file), 0);
  const first = readdirSync(site).sort()
    .filter((f) => f !== OFFLINE && !LESSON.includes(f) && statSync(path.join(site, f)).isFile());
  return {
    first: { files: first, bytes: sum(first, bytes), gzipped: sum(first, gzipped) },
    lesson: { files: LESSON, bytes: sum(LESSON, bytes), gzipped: sum(LESSON, gzipped) },
    offline: { files: [OFFLINE], bytes: bytes(OFFLINE) },
  };
}

// The budgets, in bytes (a KB is 1,000 bytes).
export const BUDGETS = { first: 150_000, firstGzipped: 50_000, lessonGzipped: 45_000, offline: 200_000 };

// Each figure of `measured` (from sizes()) beside its budget.
export const figures = ({ first, lesson, offline }) => [
  { name: 'the first load, uncompressed', bytes: first.bytes, budget: BUDGETS.first },
  { name: 'the first load, gzipped', bytes: first.gzipped, budget: BUDGETS.firstGzipped },
  { name: 'the lesson module, gzipped', bytes: lesson.gzipped, budget: BUDGETS.lessonGzipped },
  { name: `the offline copy ${OFFLINE}`, bytes: offline.bytes, budget: BUDGETS.offline },
];
