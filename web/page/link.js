// SPDX-License-Identifier: MIT
// The link to a run: #s=<statement>&p=<program>&k=<step>&v=<version>
// &m=predict&c=<check>, the statement's bytes in base64url, the program's
// name, the step shown, the version of the interpreter that made the link,
// predict mode, and a check of all that comes before it, so that a link cut
// short or changed on its way is told from the link it was. A link without
// the check (#s= alone, or one made before it) stays valid.
import { toBase64Url, fromBase64Url } from './render.js';

// FNV-1a over the link's text, as 8 hex digits: a cut or a changed
// character changes it.
export function check(text) {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i += 1) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h.toString(16).padStart(8, '0');
}

export function formatLink({ bytes, program, step, version, mode }) {
  let hash = `#s=${toBase64Url(bytes)}`;
  if (program) hash += `&p=${encodeURIComponent(program)}`;
  if (Number.isInteger(step) && step >= 0) hash += `&k=${step}`;
  if (version) hash += `&v=${encodeURIComponent(version)}`;
  if (mode) hash += `&m=${encodeURIComponent(mode)}`;
  return `${hash}&c=${check(hash)}`;
}

// The run a link names: {bytes, program, step, version, mode}, each part
// null when the link has none (or a step that is not a number);
// {broken: true} for a statement that is not base64url, {damaged: true}
// for a link whose check does not match what comes before it; null when
// there is no #s= at all.
export function parseLink(hash) {
  if (!hash.startsWith('#s=')) return null;
  // The check, or what is left of it when the link was cut in it.
  const checked = hash.search(/&(c(=[^&]*)?)?$/);
  if (checked >= 0 && hash.slice(checked) !== `&c=${check(hash.slice(0, checked))}`) return { damaged: true };
  const parts = new Map();
  for (const part of hash.slice(1, checked >= 0 ? checked : undefined).split('&')) {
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
  return { bytes, program: text('p'), step, version: text('v'), mode: text('m') };
}
