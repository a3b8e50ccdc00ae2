// SPDX-License-Identifier: MIT
// What the drivers run by orca_speech.sh share: the site served, a headful
// Chromium on its page, and waits on what Orca writes to its debug file
// (ORCA_DEBUG) as it goes. An action is marked in ORCA_MARKS before it is
// done; after it the driver waits until Orca has said what that action is to
// make it say, each wait ending at the event and bounded far above any
// machine's need, so that a slow machine is only slower.
//
// When a wait runs out, the actions left are skipped for the probe: a
// control of a known name is focused and Orca is to say that name. A probe
// heard proves that Orca listens and said all it was going to before it: what
// it said is judged (a word missing is the page's). A probe not heard means
// the screen reader stalled: the driver says so on its last line and exits 3,
// and the run can be made again from the start.
import { appendFileSync, closeSync, fstatSync, openSync, readSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { launch, serve } from './harness.mjs';

// How long one awaited event may take: Orca takes well under a second to
// speak on an idle machine and seconds under a heavy load.
const BOUND = 60000;
const POLL = 50;
const SAID = /^\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '(.*)'\{/;
// The control every driver's page has, and what Orca says as it gets the focus.
const PROBE = '#share';
const PROBE_SAID = 'Copy link push button';

class Unheard extends Error {}
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Orca's debug file as it grows: its whole lines, each with the byte offset
// at which it starts.
function debugLog(file) {
  const lines = [];
  let read = 0;
  let partial = Buffer.alloc(0);
  const poll = () => {
    const fd = openSync(file, 'r');
    try {
      const size = fstatSync(fd).size;
      if (size <= read) return;
      const chunk = Buffer.alloc(size - read);
      const got = readSync(fd, chunk, 0, chunk.length, read);
      const data = Buffer.concat([partial, chunk.subarray(0, got)]);
      const base = read - partial.length;
      let start = 0;
      for (let end = data.indexOf(10); end >= 0; end = data.indexOf(10, start)) {
        lines.push({ at: base + start, text: data.toString('utf8', start, end) });
        start = end + 1;
      }
      partial = data.subarray(start);
      read += got;
    } finally {
      closeSync(fd);
    }
  };
  return { lines, poll, read: () => read };
}

const spoken = (line) => SAID.exec(line.text)?.[1];

// Opens the page at `route` of the site and waits for its first run and for
// `ready` (the page); then runs `act` with the means to mark an action and to
// wait for what Orca says, and the probe. Exits 0 when the probe is heard,
// 3 when not.
export async function listen(route, ready, act) {
  const log = debugLog(process.env.ORCA_DEBUG);
  let since = 0;
  const marks = [];
  const mark = (name) => {
    log.poll();
    since = log.read();
    marks.push({ at: since, name });
    appendFileSync(process.env.ORCA_MARKS, `${since} ${name}\n`);
  };
  // The first line from offset `from` on that `test` holds for.
  const until = async (test, what, from = since) => {
    const end = Date.now() + BOUND;
    let next = log.lines.findLastIndex((l) => l.at < from) + 1;
    for (;;) {
      log.poll();
      for (; next < log.lines.length; next += 1) if (test(log.lines[next])) return log.lines[next];
      if (Date.now() > end) throw new Unheard(`${what} not heard in ${BOUND / 1000} s`);
      await pause(POLL);
    }
  };
  // Waits until `text` is in an utterance since the last mark (or `from`).
  const said = (text, from = since) => until((l) => spoken(l)?.includes(text), `'${text}'`, from);
  // Waits until each of `texts` is in an utterance since the last mark.
  const heard = async (...texts) => {
    for (const text of texts) await said(text);
  };
  // Before the first action: the probe focused proves that Orca listens and
  // has taken in all the page did as it loaded, as it takes events in order.
  // Then a key, as a listener's first (Control: stop speaking), drops the
  // messages of the page's live regions it has yet to say.
  const settle = async (page) => {
    const before = log.read();
    await page.focus(PROBE);
    await said(PROBE_SAID, before);
    const key = log.read();
    execFileSync('xdotool', ['key', 'ctrl']);
    await until((l) => l.text.includes("PROCESS ATSPI_KEY_RELEASED_EVENT: 'Control_L'"), 'the Control key', key);
  };

  // What Orca said last, and at which mark.
  const last = () => {
    const line = log.lines.findLast((l) => spoken(l) !== undefined);
    const at = line && marks.findLast((m) => m.at <= line.at);
    return line ? `'${spoken(line)}'${at ? ` at '${at.name}'` : ''}` : 'nothing';
  };

  const server = await serve();
  const browser = await launch({ heard: true });
  let stalled = '';
  try {
    const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
    // Every wait on the page too: loading it, a control to be ready, a state shown.
    page.setDefaultTimeout(BOUND);
    page.setDefaultNavigationTimeout(BOUND);
    await page.goto(server.url + route);
    await page.waitForFunction(() => window.kelvashPlayground !== undefined);
    await page.evaluate(() => window.kelvashPlayground.firstRun);
    await ready(page);
    try {
      await settle(page);
    } catch (error) {
      if (!(error instanceof Unheard)) throw error;
      stalled = `did not answer before the first action: ${error.message}; it said last ${last()}`;
    }
    if (!stalled) {
      try {
        await act({ page, mark, heard });
      } catch (error) {
        if (!(error instanceof Unheard)) throw error;
        console.error(`${error.message}: the rest skipped for the probe`);
      }
      mark('probe');
      await page.focus(PROBE);
      try {
        await said(PROBE_SAID);
      } catch (error) {
        if (!(error instanceof Unheard)) throw error;
        stalled = `stalled: the probe '${PROBE_SAID}' not heard in ${BOUND / 1000} s; it said last ${last()}`;
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
  if (stalled) {
    console.error(stalled);
    process.exit(3);
  }
}
