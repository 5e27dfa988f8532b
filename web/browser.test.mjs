// The web edition in headless Chromium: a person's game through real key presses, and every
// golden transcript replayed through the page, whose terminal must then show what the native
// program writes on a pipe for the same seed and keys.
//
// Needs the built page (make web) and a Chromium: the one named by CHROMIUM, or `chromium`
// on PATH. Screenshots go to X7_ARTIFACTS (default: build-web/test-artifacts).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { serve } from './serve.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = process.env.X7_SITE ?? path.join(repo, 'build-web', 'site');
const artifacts = process.env.X7_ARTIFACTS ?? path.join(repo, 'build-web', 'test-artifacts');
const transcripts = path.join(repo, 'tests', 'transcripts');
const patience = { timeout: 60_000 };  // against hangs only

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium found: install it or set CHROMIUM');
}

let server;
let browser;
let origin;

before(async () => {
  server = await serve(site, 0);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Chromium's own sandbox refuses to run as root; every other user keeps it.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function openGame(query) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 860 } });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('request', (request) => {
    if (!request.url().startsWith(origin)) problems.push(`fetched ${request.url()}`);
  });
  await page.goto(`${origin}/?test=1${query}`);
  await page.waitForFunction(() => window.x7web !== undefined, null, patience);
  return { page, problems };
}

// Every row of the terminal, scrollback included, as the characters shown. A cell never
// written is no character; a blank that was written is one, so a row keeps its written
// trailing blanks. Rows after the last one with a character are left out.
function shownText(page) {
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

async function waitForText(page, text) {
  await page.waitForFunction((t) => {
    const buffer = window.x7web.terminal.buffer.active;
    for (let y = 0; y < buffer.length; ++y) {
      if (buffer.getLine(y).translateToString(true).includes(t)) return true;
    }
    return false;
  }, text, patience);
}

async function waitForIdle(page) {
  await page.waitForFunction(() => window.x7web.idle, null, patience);
}

test('a game in the page: briefing, an edited command, status, quit', async () => {
  const { page, problems } = await openGame('');
  await waitForText(page, '** X-7 BOMBER GAME **');
  // The terminal has the focus from the start: these keys reach the game.
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains(
    'xterm-helper-textarea')), true);
  await page.keyboard.press('Enter');
  await waitForText(page, 'COMMAND?');
  const briefing = await shownText(page);
  assert.match(briefing, /YOUR PRIMARY TARGET IS [A-Z' ]+\./);
  assert.match(briefing, /YOUR FAIL SAFE CODE IS [A-Z]{5}\./);
  assert.match(briefing, /^←\)$/m, 'the escape character shows as its PC glyph');
  fs.mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: path.join(artifacts, 'briefing.png') });

  // Esc alone erases the entry, once nothing follows it for a moment.
  await page.keyboard.type('zz');
  await page.waitForFunction(() => {
    const b = window.x7web.terminal.buffer.active;
    return b.getLine(b.baseY + b.cursorY).translateToString(true) === 'COMMAND? zz';
  }, null, patience);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => {
    const b = window.x7web.terminal.buffer.active;
    return b.getLine(b.baseY + b.cursorY).translateToString(true) === 'COMMAND? ';
  }, null, patience);

  // "xsxt", Home, Del, End, Left, Backspace: both x go, and the entry is ST.
  await page.keyboard.type('xsxt');
  await page.keyboard.press('Home');
  await page.keyboard.press('Delete');
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Enter');
  await waitForText(page, 'PRIMARY TARGET:');
  await waitForIdle(page);
  const report = await shownText(page);
  assert.match(report, /\nCOMMAND\? st\n←\(\nCOURSE +\d+ +T +SPEED +\d+ +KPH\nALTITUDE /);

  await page.keyboard.type('qu');
  await page.keyboard.press('Enter');
  await waitForText(page, '(y/n)');
  await page.keyboard.press('y');
  await page.waitForFunction(() => window.x7web.ended, null, patience);
  const button = page.getByRole('button', { name: 'New game' });
  assert.equal(await button.isVisible(), true);

  // A new game starts from the title on a fresh terminal.
  await button.click();
  await waitForText(page, '** X-7 BOMBER GAME **');
  assert.equal(await button.isVisible(), false);
  assert.doesNotMatch(await shownText(page), /COMMAND\?/);
  assert.deepEqual(problems, []);
  await page.close();
});

// The keys of a pipe script as a terminal sends them: Enter is CR. Scripts with bytes that a
// terminal sends differently (DEL, which is Backspace there, or anything beyond ASCII) have no
// such counterpart and are left out.
function terminalKeys(script) {
  if (/[\x7f-\uffff]/.test(script)) return null;
  return script.replace(/\r\n|\n/g, '\r');
}

function seedOf(argsText) {
  const words = argsText.split(/\s+/).filter((w) => w !== '');
  if (words.length === 1 && words[0].startsWith('--seed=')) return words[0].slice(7);
  if (words.length === 2 && words[0] === '--seed') return words[1];
  return null;
}

const scripts = fs.readdirSync(transcripts).filter((f) => f.endsWith('.keys')).sort();

test('the golden transcripts exist', () => {
  assert.ok(scripts.length > 0);
});

for (const file of scripts) {
  const name = file.slice(0, -'.keys'.length);
  const base = path.join(transcripts, name);
  const keys = terminalKeys(fs.readFileSync(`${base}.keys`, 'latin1'));
  const seed = seedOf(fs.readFileSync(`${base}.args`, 'utf8'));
  const skip = keys === null ? 'keys a terminal sends differently'
    : seed === null ? 'options other than one --seed' : false;
  test(`the page shows the transcript ${name}`, { skip }, async () => {
    const expected = fs.readFileSync(`${base}.out`, 'utf8').replace(/\n+$/, '');
    const { page, problems } = await openGame(`&seed=${encodeURIComponent(seed)}`);
    await page.evaluate((k) => window.x7web.input(k), keys);
    await waitForIdle(page);
    assert.equal(await shownText(page), expected);
    assert.deepEqual(problems, []);
    await page.close();
  });
}
