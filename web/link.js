// SPDX-License-Identifier: MIT
// The link to a run: #s=<statement>&p=<program>&k=<step>&v=<version>, the
// statement's bytes in base64url, the program's name, the step shown and
// the version of the interpreter that made the link. A link of the
// statement alone (#s=) stays valid.
import { toBase64Url, fromBase64Url } from './render.js';

export function formatLink({ bytes, program, step, version }) {
  let hash = `#s=${toBase64Url(bytes)}`;
  if (program) hash += `&p=${encodeURIComponent(program)}`;
  if (Number.isInteger(step) && step >= 0) hash += `&k=${step}`;
  if (version) hash += `&v=${encodeURIComponent(version)}`;
  return hash;
}

// The run a link names: {bytes, program, step, version}, each part null
// when the link has none (or a step that is not a number); {broken: true}
// for a statement that is not base64url; null when there is no #s= at all.
export function parseLink(hash) {
  if (!hash.startsWith('#s=')) return null;
  const parts = new Map();
  for (const part of hash.slice(1).split('&')) {
    const at = part.indexOf('=');
    if (at > 0 && !parts.has(part.slice(0, at))) parts.set(part.slice(0, at), part.slice(at + 1));
  }
  const bytes = fromBase64Url(parts.get('s'));
  if (!bytes) return { broken: true };
  const text = (name) => {
    try {
      return parts.has(name) ? decodeURIComponent(parts.get(name)) : null;
    } catch {
      return null;
    }
  };
  const step = /^\d{1,6}$/.test(parts.get('k') ?? '') ? Number(parts.get('k')) : null;
  return { bytes, program: text('p'), step, version: text('v') };
}
