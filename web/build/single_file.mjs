// SPDX-License-Identifier: MIT
// Builds the playground as one HTML file that runs opened from disk: a
// browser loads neither module scripts nor WebAssembly from file://, so the
// stylesheet and every module go inside the page, and the interpreter's
// script is the build that carries its WebAssembly inside it.
//
//   node single_file.mjs <page source>/index.html <interpreter script> <out.html>
//
// The modules are joined in the order of their imports, each in a scope of
// its own, so that their top-level names never meet. A module imported by
// import('./x.js') is put in the page as a function run the first time it is
// asked for, as the site loads it only then. The output depends on the
// inputs alone: no time stamp, no path of the build.
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { minify } from './minify.mjs';

const IMPORT = /^import\s+(?:([\s\S]*?)\s+from\s+)?(['"])(\.\/[^'"]+)\2;?[ \t]*$/gm;
const EXPORT_DECLARATION = /^export\s+((?:async\s+)?function\*?|const|let|var|class)\s+([A-Za-z_$][\w$]*)/gm;
const EXPORT_LIST = /^export\s*\{([^}]*)\};?[ \t]*$/gm;
const EXPORT_DEFAULT = /^export\s+default\s+/m;
const DYNAMIC_IMPORT = /\bimport\((['"])(\.\/[^'"]+)\1\)/g;

// What an import statement binds, as a destructuring of the module's
// exports: `x`, `{ a, b as c }`, `x, { a }` or `* as ns`.
function bindings(clause, from) {
  const parts = [];
  let rest = clause.trim();
  const namespace = /^\*\s+as\s+([\w$]+)$/.exec(rest);
  if (namespace) return `const ${namespace[1]} = ${from};`;
  const named = /\{([^}]*)\}/.exec(rest);
  if (named) {
    const list = named[1].split(',').map((s) => s.trim()).filter(Boolean)
      .map((s) => s.replace(/^([\w$]+)\s+as\s+([\w$]+)$/, '$1: $2'));
    parts.push(...list);
    rest = rest.replace(named[0], '').replace(/,\s*$/, '').trim();
  }
  if (rest) parts.unshift(`default: ${rest.replace(/,$/, '').trim()}`);
  return `const { ${parts.join(', ')} } = ${from};`;
}

// One module's source as the body of a function that returns its exports;
// `name` gives the scope name of each module it imports, `lazy` the name of
// the function that loads a module it imports by import().
function moduleBody(source, name, lazy) {
  const exported = [];
  let body = source.replace(IMPORT, (_, clause, _quote, specifier) => (clause ? bindings(clause, name(specifier)) : ''));
  body = body.replace(DYNAMIC_IMPORT, (_, _quote, specifier) => `${lazy(specifier)}()`);
  body = body.replace(EXPORT_DECLARATION, (_, kind, id) => {
    exported.push(`${id}: ${id}`);
    return `${kind} ${id}`;
  });
  body = body.replace(EXPORT_LIST, (_, list) => {
    for (const item of list.split(',').map((s) => s.trim()).filter(Boolean)) {
      const [local, as = local] = item.split(/\s+as\s+/);
      exported.push(`${as}: ${local}`);
    }
    return '';
  });
  if (EXPORT_DEFAULT.test(body)) {
    body = body.replace(EXPORT_DEFAULT, 'const __default = ');
    exported.push('default: __default');
  }
  if (/^\s*export\s/m.test(body)) throw new Error('an export of a form this build does not know');
  return `${body}\nreturn { ${exported.join(', ')} };`;
}

// The modules reachable from `entry`, each after the ones it imports; then
// each module it imports by import(), with those of its imports that the
// page has not, in a function of its own. `resolve` maps a specifier seen in
// a file to the file it names.
export function bundle(entry, read, resolve) {
  const state = new Map(); // file -> 'open' while its imports are followed, then 'done'
  const closure = (start) => {
    const order = [];
    const visit = (file) => {
      if (state.get(file) === 'done') return;
      if (state.get(file) === 'open') throw new Error(`modules import each other in a cycle through ${file}`);
      state.set(file, 'open');
      for (const match of read(file).matchAll(IMPORT)) visit(resolve(file, match[3]));
      state.set(file, 'done');
      order.push(file);
    };
    visit(start);
    return order;
  };
  const order = closure(entry);
  const lazyOrders = new Map(); // file imported by import() -> the files it brings
  for (const file of order) {
    for (const match of read(file).matchAll(DYNAMIC_IMPORT)) {
      const target = resolve(file, match[2]);
      if (!lazyOrders.has(target)) lazyOrders.set(target, closure(target));
    }
  }
  const all = [...order, ...[...lazyOrders.values()].flat()];
  const lazies = [...lazyOrders.keys()];
  const scope = (file) => `__module${all.indexOf(file)}`;
  const lazyName = (file) => `__lazy${lazies.indexOf(file)}`;
  const scoped = (file) => {
    const body = moduleBody(read(file), (specifier) => scope(resolve(file, specifier)), (specifier) => {
      const target = resolve(file, specifier);
      if (!lazyOrders.has(target)) throw new Error(`import() of ${target} from a module loaded by import()`);
      return lazyName(target);
    });
    return `const ${scope(file)} = await (async () => {\n${body}\n})();`;
  };
  const lazy = lazies.map((file) => `const ${lazyName(file)} = (() => {\nlet loaded = null;\n`
    + `return () => (loaded ??= (async () => {\n${lazyOrders.get(file).map(scoped).join('\n')}\nreturn ${scope(file)};\n})());\n})();`);
  return [...lazy, ...order.map(scoped)].join('\n');
}

// Text that may stand inside a script element: nothing that would end it or
// open a comment there.
function scriptSafe(text) {
  return text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');
}

// `interpreters` maps the name of an interpreter's script in the site
// (kelvash.js) to its build that carries its WebAssembly inside it.
export function singleFile(page, interpreters) {
  const dir = path.dirname(page);
  const read = (file) => readFileSync(file, 'utf8');
  const resolve = (from, specifier) => {
    const file = path.resolve(path.dirname(from), specifier);
    return path.dirname(file) === dir && interpreters[path.basename(file)] ? interpreters[path.basename(file)] : file;
  };
  let html = read(page);
  html = html.replace(/<html\b/, '<html data-offline');
  html = html.replace(/[ \t]*<link rel="modulepreload"[^>]*>\n?/g, '');
  html = html.replace(/<link rel="stylesheet" href="([^"]+)">/g,
    (_, href) => `<style>\n${read(path.join(dir, href)).replace(/<\/(style)/gi, '<\\/$1')}</style>`);
  html = html.replace(/<script type="module" src="([^"]+)"><\/script>/g,
    (_, src) => `<script type="module">\n${scriptSafe(minify(bundle(path.join(dir, src), read, resolve)))}</script>`);
  if (/<(?:script|link)\b[^>]*\b(?:src|href)="(?!data:)/.test(html)) {
    throw new Error('the page still loads a file of its own');
  }
  return html;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  // The offline interpreter carries the lessons' exports too: one module
  // for both names.
  const [page, interpreter, out] = process.argv.slice(2);
  const offline = path.resolve(interpreter);
  writeFileSync(out, singleFile(path.resolve(page), { 'kelvash.js': offline, 'kelvash-lesson.js': offline }));
}
