// Makes the page's two forms from the built folder: the folder's own index.html, and the
// single-file edition, one HTML file with the style sheets, the page's modules (the terminal
// widget's among them) and the game's module (base64) inside it, so that it plays from
// disk, offline, and from any static host. The module is not compressed: the browser can
// only unpack it asynchronously, and the page compiles it within its first task instead, so
// that the title is written before the first frame.
//   node bundle.mjs INDEX_HTML SITE_DIR XTERM_DIR OUT_FILE
// INDEX_HTML is the page as written; SITE_DIR/index.html is made from it. SITE_DIR holds the
// page's files and the widget's (xterm/xterm.mjs, the module the folder's page imports too).
// XTERM_DIR is the widget's package, whose LICENSE goes along.
//
// Each form carries its content security policy in a <meta http-equiv>, computed here from
// what that form holds: its inline scripts by their hashes (and in the folder the page's own
// files), WebAssembly compiled from bytes ('wasm-unsafe-eval', which allows no eval of
// JavaScript), inline styles (the widget writes <style> elements of its own as it draws),
// images from data: URLs (the icon), and nothing else: nothing from another origin, no
// plugin, no base URL, no form target.
//
// The page's modules are plain ES modules; each becomes a function whose result is its
// exports, and its imports read those results. Only the import and export forms the page
// uses are understood; anything else stops the build rather than slipping through.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

import { widgetModule } from './widget_module.mjs';

const [index, site, xterm, out] = process.argv.slice(2);
if (!index || !site || !xterm || !out) {
  console.error('usage: node bundle.mjs INDEX_HTML SITE_DIR XTERM_DIR OUT_FILE');
  process.exit(2);
}
const read = (name) => fs.readFileSync(path.join(site, name), 'utf8');

function fatal(message) {
  console.error(`bundle.mjs: ${message}`);
  process.exit(1);
}

// Text that goes inside <script> or <style> must not end it early.
function inline(text, what) {
  if (/<\/(script|style)/i.test(text) || text.includes('<!--')) {
    fatal(`${what} holds text that would end its element early`);
  }
  return text;
}

// The page is kept to ASCII. A browser keeps a document's text one byte a character while
// every character fits, and two bytes for all of it once one does not, which slows the
// parse of the whole megabyte. So outside scripts a character beyond ASCII becomes a
// character reference, and inside them a \u escape, which means the same in a string, a
// comment, a regular expression, a name and any template but a raw one, which none is.
function asciiOnly(html) {
  const beyond = /[\u0080-\uffff]/g; // each UTF-16 unit: a pair is escaped as two
  const inScript = (text) => {
    if (/\\[\u0080-\uffff]/.test(text)) fatal('a script escapes a character beyond ASCII');
    return text.replace(beyond, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
  };
  const outside = (text) =>
    text.replace(/[\u{80}-\u{10ffff}]/gu, (c) => `&#x${c.codePointAt(0).toString(16)};`);
  let out = '';
  let at = 0;
  for (const m of html.matchAll(/(<(script|style)\b[^>]*>)([\s\S]*?)(<\/\2>)/g)) {
    if (m[2] === 'style' && m[3].search(beyond) >= 0)
      fatal('a style sheet holds a character beyond ASCII');
    out +=
      outside(html.slice(at, m.index)) + m[1] + (m[2] === 'script' ? inScript(m[3]) : m[3]) + m[4];
    at = m.index + m[0].length;
  }
  return out + outside(html.slice(at));
}

// --- the content security policy ---------------------------------------------------------

const hash = (text) =>
  `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// The text of every inline script that runs: a <script> without src, of no type, a
// JavaScript type or a module (the others, like the game's module, are data).
function inlineScripts(html) {
  const texts = [];
  for (const [, attributes, text] of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g)) {
    if (/\ssrc=/.test(attributes)) continue;
    const type = /\stype="([^"]*)"/.exec(attributes)?.[1].trim().toLowerCase() ?? '';
    if (['', 'module', 'text/javascript', 'application/javascript'].includes(type)) {
      texts.push(text);
    }
  }
  return texts;
}

// The code of every event handler attribute (onerror="..."), as the browser reads it.
function handlers(html) {
  const entities = { '&quot;': '"', '&#39;': "'", '&lt;': '<', '&gt;': '>', '&amp;': '&' };
  const codes = [];
  for (const [whole, quoted] of html.matchAll(/\son[a-z]+=("[^"]*"|\S+)/gi)) {
    if (!quoted.startsWith('"')) fatal(`index.html: a handler not in double quotes: ${whole}`);
    const code = quoted.slice(1, -1);
    if (/&(?!quot;|#39;|lt;|gt;|amp;)/.test(code)) fatal(`index.html: an entity in ${whole}`);
    codes.push(code.replace(/&(quot|#39|lt|gt|amp);/g, (e) => entities[e]));
  }
  return codes;
}

// The policy of `html`; `folder` for the folder's form, whose files come from its origin.
function policy(html, folder) {
  const self = folder ? ["'self'"] : [];
  const handlerHashes = handlers(html).map(hash);
  const scripts = [
    ...self,
    "'wasm-unsafe-eval'",
    ...inlineScripts(html).map(hash),
    ...(handlerHashes.length > 0 ? ["'unsafe-hashes'", ...handlerHashes] : []),
  ];
  return [
    "default-src 'none'",
    `script-src ${scripts.join(' ')}`,
    `style-src ${[...self, "'unsafe-inline'"].join(' ')}`,
    ...(folder ? ["connect-src 'self'"] : []),
    'img-src data:',
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
}

// `html` with its policy first in its head, before anything the policy governs.
function withPolicy(html, folder) {
  if (/http-equiv="Content-Security-Policy"/i.test(html)) {
    fatal('index.html has a content security policy of its own');
  }
  const charset = /<meta charset="utf-8"\s*\/?>\n/i;
  if (!charset.test(html)) fatal('index.html: no <meta charset="utf-8"> to put the policy after');
  const meta = `<meta http-equiv="Content-Security-Policy" content="${policy(html, folder)}" />`;
  return html.replace(charset, (line) => `${line}    ${meta}\n`);
}

// --- the single file ----------------------------------------------------------------------

// The modules reachable from page.js, each before the modules that import it.
const WIDGET = 'xterm/xterm.mjs';
const order = [];
const sources = new Map();
function visit(name) {
  if (sources.has(name)) return;
  const source = read(name);
  sources.set(name, source);
  for (const match of source.matchAll(/^import \{[^}]*\} from '\.\/([^']+)';$/gm)) {
    visit(match[1]);
  }
  order.push(name);
}
visit('page.js');

function wrapModule(name) {
  if (name === WIDGET) {
    const license = fs.readFileSync(path.join(xterm, 'LICENSE'), 'utf8').replaceAll('*/', '* /');
    let widget;
    try {
      widget = widgetModule(sources.get(name));
    } catch (error) {
      fatal(error.message);
    }
    return (
      `/* The terminal widget, xterm.js; its licence:\n\n${license}*/\n` +
      `modules[${JSON.stringify(name)}] = ${widget};\n`
    );
  }
  let exported = [];
  let body = sources
    .get(name)
    .replace(/^import \{([^}]*)\} from '(\.\/[^']+)';$/gm, (_, names, from) => {
      return `const {${names}} = modules[${JSON.stringify(from.slice(2))}];`;
    })
    .replace(
      /^export ((?:async )?function|class|const|let) ([A-Za-z_$][\w$]*)/gm,
      (_, kind, id) => {
        exported.push(id);
        return `${kind} ${id}`;
      },
    );
  if (/^\s*(import|export)\b/m.test(body) || body.includes('import.meta')) {
    fatal(`${name}: an import or export form this bundler does not know`);
  }
  return `modules[${JSON.stringify(name)}] = (() => {\n${body}\nreturn { ${exported.join(', ')} };\n})();\n`;
}

// As in a module, `this` is undefined at the top of each (a strict function called bare).
const script = `(function () {\n'use strict';\nconst modules = {};\n${order.map(wrapModule).join('')}})();\n`;
const wasm = fs.readFileSync(path.join(site, 'x7bomber.wasm')).toString('base64');

const source = fs.readFileSync(index, 'utf8');
fs.writeFileSync(path.join(site, 'index.html'), withPolicy(asciiOnly(source), true));

let html = source;
const replaceOnce = (pattern, replacement) => {
  const matches = html.match(new RegExp(pattern.source, 'g')) ?? [];
  if (matches.length !== 1) fatal(`index.html: expected one ${pattern}, found ${matches.length}`);
  html = html.replace(pattern, () => replacement);
};
replaceOnce(
  /<link\s+rel="stylesheet"\s+href="xterm\/xterm\.css"\s*\/?>/,
  `<style>\n${inline(read('xterm/xterm.css'), 'xterm.css')}</style>`,
);
replaceOnce(
  /<link\s+rel="stylesheet"\s+href="page\.css"\s*\/?>/,
  `<style>\n${inline(read('page.css'), 'page.css')}</style>`,
);
replaceOnce(
  /<script\s+type="module"\s+src="page\.js"[^>]*>\s*<\/script>/,
  `<script type="application/octet-stream" id="x7-wasm">${wasm}</script>\n` +
    `  <script>\n${inline(script, "the page's modules")}</script>`,
);
html = html.replace(/\s*<script nomodule>[\s\S]*?<\/script>/, '');
if (/\b(src|href)="(?!data:)/.test(html.replace(/<script>[\s\S]*?<\/script>/g, ''))) {
  fatal('index.html refers to a file that was not inlined');
}
fs.writeFileSync(out, withPolicy(asciiOnly(html), false));
console.log(`${out}: ${fs.statSync(out).size} bytes`);
