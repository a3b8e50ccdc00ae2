// SPDX-License-Identifier: MIT
// The embed view, for a course page: the page at ?embed is compact and
// read-only (the statement, the result, the stepper) with a link that opens
// the same statement in the playground; and the snippet that embeds it.

export const embedded = () => new URLSearchParams(location.search).has('embed');

// The page's address without its query and fragment.
const page = (href) => href.split(/[?#]/)[0];
const hash = (href) => new URL(href).hash;

export const playgroundUrl = (href) => page(href) + hash(href);
export const embedUrl = (href) => `${page(href)}?embed${hash(href)}`;

const attribute = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;');

export function embedCode(href) {
  return `<iframe src="${attribute(embedUrl(href))}" title="kelvash playground" width="100%" height="560"`
    + ' style="border: 1px solid #888" loading="lazy"></iframe>';
}

export function wireEmbed() {
  const $ = (id) => document.getElementById(id);
  if (embedded()) {
    document.documentElement.classList.add('embed');
    // The page keeps the editor read-only here (its holdBytes).
    const editor = $('statement');
    editor.readOnly = true;
    editor.setAttribute('aria-readonly', 'true');
    editor.addEventListener('beforeinput', (event) => event.preventDefault());
    const open = $('open-playground');
    open.hidden = false;
    const point = () => {
      open.href = playgroundUrl(location.href);
    };
    point();
    open.addEventListener('click', point);
    open.addEventListener('focus', point);
    open.addEventListener('mouseover', point);
    return;
  }
  if (location.protocol === 'file:') {
    // A page of another site cannot load a file of this computer in a frame.
    $('copy-embed').disabled = true;
    $('embed-note').hidden = false;
    return;
  }
  $('copy-embed').addEventListener('click', async () => {
    const code = embedCode(location.href);
    const note = $('share-note');
    try {
      await navigator.clipboard.writeText(code);
      note.textContent = 'Embed code copied: an iframe that shows this statement, read-only.';
    } catch {
      const text = document.createElement('code');
      text.textContent = code;
      note.replaceChildren('Copy this embed code: ', text);
    }
  });
}
