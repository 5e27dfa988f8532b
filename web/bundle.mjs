// Makes the single-file edition from the built folder: one HTML file with the style sheets,
// the terminal widget, the page's modules and the game's module (gzip, base64) inside it, so
// that it plays from disk, offline, and from any static host.
//   node bundle.mjs SITE_DIR XTERM_DIR OUT_FILE
// XTERM_DIR is the widget's package (its lib/xterm.js, the script that needs no module
// loader, and its LICENSE, which goes along).
//
// The page's modules are plain ES modules; each becomes a function whose result is its
// exports, and its imports read those results. Only the import and export forms the page
// uses are understood; anything else stops the build rather than slipping through.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [site, xterm, out] = process.argv.slice(2);
if (!site || !xterm || !out) {
  console.error('usage: node bundle.mjs SITE_DIR XTERM_DIR OUT_FILE');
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

// The modules reachable from page.js, each before the modules that import it.
const globals = { './xterm/xterm.mjs': 'globalThis' }; // the widget's own script sets these
const order = [];
const sources = new Map();
function visit(name) {
  if (sources.has(name)) return;
  const source = read(name);
  sources.set(name, source);
  for (const match of source.matchAll(/^import \{[^}]*\} from '\.\/([^']+)';$/gm)) {
    if (!globals[`./${match[1]}`]) visit(match[1]);
  }
  order.push(name);
}
visit('page.js');

function wrapModule(name) {
  let exported = [];
  let body = sources
    .get(name)
    .replace(/^import \{([^}]*)\} from '(\.\/[^']+)';$/gm, (_, names, from) => {
      const target = globals[from] ?? `modules[${JSON.stringify(from.slice(2))}]`;
      return `const {${names}} = ${target};`;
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

const script = `(() => {\n'use strict';\nconst modules = {};\n${order.map(wrapModule).join('')}})();\n`;
const license = fs.readFileSync(path.join(xterm, 'LICENSE'), 'utf8').replaceAll('*/', '* /');
const widget =
  `/* The terminal widget, xterm.js; its licence:\n\n${license}*/\n` +
  fs
    .readFileSync(path.join(xterm, 'lib', 'xterm.js'), 'utf8')
    .replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n');
const wasm = zlib
  .gzipSync(fs.readFileSync(path.join(site, 'x7bomber.wasm')), { level: 9 })
  .toString('base64');

let html = read('index.html');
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
  `<script>\n${inline(widget, 'xterm.js')}</script>\n` +
    `  <script type="application/octet-stream" id="x7-wasm">${wasm}</script>\n` +
    `  <script>\n${inline(script, "the page's modules")}</script>`,
);
html = html.replace(/\s*<script nomodule>[\s\S]*?<\/script>/, '');
if (/\b(src|href)="(?!data:)/.test(html.replace(/<script>[\s\S]*?<\/script>/g, ''))) {
  fatal('index.html refers to a file that was not inlined');
}
fs.writeFileSync(out, html);
console.log(`${out}: ${fs.statSync(out).size} bytes`);
