// What the web tests share: where the built page, the native program and the golden
// transcripts are; the page's two forms, the folder's server and a browser for a suite; a
// game's page opened and reloaded; the terminal's text read and waited for; keys typed.
//
// X7_WEB_BUILD names the web build (default build-web), X7_NATIVE the native program
// (default build/x7bomber), X7_ARTIFACTS where screenshots go (default
// build-web/test-artifacts).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launch } from './browsers.mjs';
import { serve } from './serve.mjs';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const build = process.env.X7_WEB_BUILD ?? path.join(repo, 'build-web');
export const site = path.join(build, 'site');
export const singleFile = pathToFileURL(path.join(build, 'x7bomber.html')).href;
export const native = process.env.X7_NATIVE ?? path.join(repo, 'build', 'x7bomber');
export const artifacts = process.env.X7_ARTIFACTS ?? path.join(build, 'test-artifacts');
export const transcripts = path.join(repo, 'tests', 'transcripts');

export const TITLE = '** X-7 BOMBER GAME **';

// The hundredths of a second in a day, the range of the clock that seeds a mission, as the
// game's own clock has it (console/device.hpp).
export const hundredthsPerDay = (() => {
  const header = fs.readFileSync(path.join(repo, 'console', 'device.hpp'), 'utf8');
  const found = /hundredths_per_day = ([\d']+);/.exec(header);
  assert.ok(found, 'console/device.hpp names hundredths_per_day');
  return Number(found[1].replaceAll("'", ''));
})();

// --- the golden transcripts -------------------------------------------------------------

// The names of the golden transcripts, each a .keys, .args and .out file.
export const goldenNames = () =>
  fs
    .readdirSync(transcripts)
    .filter((f) => f.endsWith('.keys'))
    .sort()
    .map((f) => f.slice(0, -'.keys'.length));

// A golden transcript: the keys a pipe gave the native program (one character a byte), its
// options as words, and what it wrote.
export function readGolden(name) {
  const base = path.join(transcripts, name);
  return {
    name,
    args: fs
      .readFileSync(`${base}.args`, 'utf8')
      .split(/\s+/)
      .filter((w) => w !== ''),
    keys: fs.readFileSync(`${base}.keys`, 'latin1'),
    out: fs.readFileSync(`${base}.out`, 'utf8'),
  };
}

// The seed of options that are one --seed and nothing else; otherwise null.
export function seedOf(args) {
  if (args.length === 1 && args[0].startsWith('--seed=')) return args[0].slice('--seed='.length);
  if (args.length === 2 && args[0] === '--seed') return args[1];
  return null;
}

// What a program wrote, as a terminal's rows read by shownText show it: the last line end
// closes the last line, and there is no line after it.
export const transcript = (text) => text.replace(/\n+$/, '');

// --- the page's forms, the server and the browsers --------------------------------------

// The single file opened from disk, and the folder from a server that sends no special
// header. The server runs for the test file that calls this, from its first test to its last.
export function pageForms() {
  let server;
  let folder;
  before(async () => {
    server = await serve(site, 0);
    folder = `http://127.0.0.1:${server.address().port}/`;
  });
  after(() => server?.close());
  return [
    { name: 'the single file from disk', url: () => singleFile },
    { name: 'the folder from a plain server', url: () => folder },
  ];
}

// A browser ('chromium' or 'firefox') for the suite that calls this, from its first test to
// its last; the returned function gives it.
export function suiteBrowser(kind) {
  let browser;
  before(async () => {
    browser = await launch(kind);
  });
  after(async () => {
    await browser?.close();
  });
  return () => browser;
}

// --- pages ------------------------------------------------------------------------------

const loaded = (page) => page.waitFor(() => window.x7web !== undefined);

// The page at `url` in its test mode, with `query` added; resolves once it has its test
// interface. `options` are the browser's page options (a device, say).
export async function openGame(browser, url, query = '', options = undefined) {
  const page = await browser.newPage(options);
  await page.goto(`${url}?test=1${query}`);
  await loaded(page);
  return page;
}

// The page opened, and its game showing the title.
export async function openAtTitle(browser, url, query = '') {
  const page = await openGame(browser, url, query);
  await waitForText(page, TITLE);
  return page;
}

// The page's controls and its how-to, which it draws only once the game's title is drawn,
// come into sight.
export const waitForPageDrawn = (page) =>
  page.waitFor(() =>
    ['#save-recording', '.how-to table'].every((s) => document.querySelector(s).checkVisibility()),
  );

export async function reload(page) {
  await page.raw.reload();
  await loaded(page);
}

// The page had no script error, console error or foreign request; it is closed.
export async function closeClean(page) {
  assert.deepEqual(page.problems, []);
  await page.close();
}

export const waitForIdle = (page) => page.waitFor(() => window.x7web.idle);
// The program has ended and the widget shows all it wrote: the widget parses the program's
// output later than its end is known.
export const waitForEnd = (page) => page.waitFor(() => window.x7web.ended && window.x7web.idle);
export const statusText = (page) =>
  page.evaluate(() => document.getElementById('status').textContent);
// The problem told beside the game, or null when none is shown.
export const problemText = (page) =>
  page.evaluate(() => {
    const problem = document.getElementById('problem');
    return problem.hidden ? null : problem.textContent;
  });
export const terminalHasFocus = (page) =>
  page.evaluate(() => document.activeElement?.classList.contains('xterm-helper-textarea') === true);

// --- the terminal's text ----------------------------------------------------------------

// Every row of the terminal, scrollback included, as the characters shown. A cell never
// written is no character; a blank that was written is one, so a row keeps its written
// trailing blanks. Rows after the last one with a character are left out. This is what the
// native program writes on a pipe.
export function shownText(page) {
  return page.evaluate(() => {
    const buffer = window.x7web.terminal.buffer.active;
    const rows = [];
    for (let y = 0; y < buffer.length; ++y) {
      const line = buffer.getLine(y);
      let row = '';
      let kept = 0;
      for (let x = 0; x < line.length; ++x) {
        const cell = line.getCell(x);
        if (cell.getWidth() === 0) continue;
        const chars = cell.getChars();
        row += chars === '' ? ' ' : chars;
        if (chars !== '') kept = row.length;
      }
      rows.push(row.slice(0, kept));
    }
    while (rows.length > 0 && rows[rows.length - 1] === '') rows.pop();
    return rows.join('\n');
  });
}

// Until some row of the terminal holds `text` (within the browser's patience).
export const waitForText = (page, text) =>
  page.waitFor((t) => {
    const buffer = window.x7web.terminal.buffer.active;
    for (let y = 0; y < buffer.length; ++y) {
      if (buffer.getLine(y).translateToString(true).includes(t)) return true;
    }
    return false;
  }, text);

// Until the cursor's row is `text`, to the letter, trailing blanks aside.
export const waitForCursorLine = (page, text) =>
  page.waitFor((t) => {
    const b = window.x7web.terminal.buffer.active;
    return b.getLine(b.baseY + b.cursorY).translateToString(true) === t;
  }, text);

// --- keys -------------------------------------------------------------------------------

// Each named key pressed in turn.
export async function pressKeys(page, keys) {
  for (const key of keys) await page.press(key);
}

// `text` typed, then Enter.
export async function typeLine(page, text) {
  await page.type(text);
  await page.press('Enter');
}

// QU at the command prompt, and the question answered yes; resolves once the game has ended.
export async function quitGame(page) {
  await typeLine(page, 'qu');
  await waitForText(page, '(y/n)');
  await page.press('y');
  await waitForEnd(page);
}

export async function shiftTab(page, times = 1) {
  for (let i = 0; i < times; ++i) {
    await page.raw.keyboard.down('Shift');
    await page.press('Tab');
    await page.raw.keyboard.up('Shift');
  }
}
