// SPDX-License-Identifier: MIT
// axe-core's WCAG 2.1 A and AA rules over a page or a frame, its details
// open: the violations, each as its rule and where.
import path from 'node:path';

const npm = path.resolve(process.env.KELVASH_NPM ?? path.dirname(new URL(import.meta.url).pathname));
const axePath = path.join(npm, 'node_modules', 'axe-core', 'axe.min.js');

export async function violations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: axePath });
  return page.evaluate(async () => {
    const closed = [...document.querySelectorAll('details:not([open])')];
    for (const details of closed) details.open = true;
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    });
    for (const details of closed) details.open = false;
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}
