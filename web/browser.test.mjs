// The web edition in headless Chromium and Firefox ESR, in both of its forms: the single
// file opened from disk, and the folder from a server that sends no special header. A
// person's game through real key presses; every golden transcript replayed through the page,
// whose terminal must then show what the native program writes on a pipe for the same seed
// and keys; the messages of a page that cannot start; and the page on a phone.
//
// Needs the built page (make web) and the browsers (see browsers.mjs). Screenshots go to
// X7_ARTIFACTS (default: build-web/test-artifacts).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { devices } from 'playwright-core';

import { launch } from './browsers.mjs';
import { serve } from './serve.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.X7_WEB_BUILD ?? path.join(repo, 'build-web');
const site = path.join(build, 'site');
const singleFile = pathToFileURL(path.join(build, 'x7bomber.html')).href;
const artifacts = process.env.X7_ARTIFACTS ?? path.join(build, 'test-artifacts');
const transcripts = path.join(repo, 'tests', 'transcripts');

let server;
let folder;
before(async () => {
  server = await serve(site, 0);
  folder = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server?.close());

const forms = [
  { name: 'the single file from disk', url: () => singleFile },
  { name: 'the folder from a plain server', url: () => folder },
];

async function openGame(browser, form, query = '', options = undefined) {
  const page = await browser.newPage(options);
  await page.goto(`${form.url()}?test=1${query}`);
  await page.waitFor(() => window.x7web !== undefined);
  return page;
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

const waitForText = (page, text) => page.waitFor((t) => {
  const buffer = window.x7web.terminal.buffer.active;
  for (let y = 0; y < buffer.length; ++y) {
    if (buffer.getLine(y).translateToString(true).includes(t)) return true;
  }
  return false;
}, text);

const waitForCursorLine = (page, text) => page.waitFor((t) => {
  const b = window.x7web.terminal.buffer.active;
  return b.getLine(b.baseY + b.cursorY).translateToString(true) === t;
}, text);

const waitForIdle = (page) => page.waitFor(() => window.x7web.idle);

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

for (const kind of ['chromium', 'firefox']) {
  describe(kind, () => {
    let browser;
    before(async () => {
      browser = await launch(kind);
    });
    after(async () => {
      await browser?.close();
    });

    for (const form of forms) {
      test(`${form.name}: briefing, an edited command, status, quit`, async () => {
        const page = await openGame(browser, form);
        await waitForText(page, '** X-7 BOMBER GAME **');
        assert.equal(await page.evaluate(() => crossOriginIsolated), false);
        // The terminal has the focus from the start: these keys reach the game.
        assert.equal(await page.evaluate(() => document.activeElement?.classList.contains(
          'xterm-helper-textarea')), true);
        await page.press('Enter');
        await waitForText(page, 'COMMAND?');
        const briefing = await shownText(page);
        assert.match(briefing, /YOUR PRIMARY TARGET IS [A-Z' ]+\./);
        assert.match(briefing, /YOUR FAIL SAFE CODE IS [A-Z]{5}\./);
        assert.match(briefing, /^←\)$/m, 'the escape character shows as its PC glyph');
        if (form === forms[0]) await page.screenshot(path.join(artifacts, `briefing-${kind}.png`));

        // Esc alone erases the entry, once nothing follows it for a moment.
        await page.type('zz');
        await waitForCursorLine(page, 'COMMAND? zz');
        await page.press('Escape');
        await waitForCursorLine(page, 'COMMAND? ');

        // "xsxt", Home, Del, End, Left, Backspace: both x go, and the entry is ST.
        await page.type('xsxt');
        for (const key of ['Home', 'Delete', 'End', 'ArrowLeft', 'Backspace', 'Enter']) {
          await page.press(key);
        }
        await waitForText(page, 'PRIMARY TARGET:');
        await waitForIdle(page);
        assert.match(await shownText(page),
                     /\nCOMMAND\? st\n←\(\nCOURSE +\d+ +T +SPEED +\d+ +KPH\nALTITUDE /);

        await page.type('qu');
        await page.press('Enter');
        await waitForText(page, '(y/n)');
        await page.press('y');
        await page.waitFor(() => window.x7web.ended);
        assert.equal(await page.evaluate(() => document.getElementById('status').textContent),
                     'The game has ended.');

        // A new game starts from the title on a fresh terminal.
        await page.evaluate(() => document.getElementById('new-game').click());
        await waitForText(page, '** X-7 BOMBER GAME **');
        assert.equal(await page.evaluate(() => document.getElementById('new-game').hidden), true);
        assert.doesNotMatch(await shownText(page), /COMMAND\?/);
        assert.deepEqual(page.problems, []);
        await page.close();
      });
    }

    // The transcripts in both forms in Chromium; in Firefox, the single file.
    for (const form of kind === 'chromium' ? forms : forms.slice(0, 1)) {
      for (const file of scripts) {
        const name = file.slice(0, -'.keys'.length);
        const base = path.join(transcripts, name);
        const keys = terminalKeys(fs.readFileSync(`${base}.keys`, 'latin1'));
        const seed = seedOf(fs.readFileSync(`${base}.args`, 'utf8'));
        const skip = keys === null ? 'keys a terminal sends differently'
          : seed === null ? 'options other than one --seed' : false;
        test(`${form.name} shows the transcript ${name}`, { skip }, async () => {
          const expected = fs.readFileSync(`${base}.out`, 'utf8').replace(/\n+$/, '');
          const page = await openGame(browser, form, `&seed=${encodeURIComponent(seed)}`);
          await page.evaluate((k) => window.x7web.input(k), keys);
          await waitForIdle(page);
          assert.equal(await shownText(page), expected);
          assert.deepEqual(page.problems, []);
          await page.close();
        });
      }
    }
  });
}

describe('chromium: a page that cannot start says why', () => {
  let browser;
  before(async () => {
    browser = await launch('chromium');
  });
  after(async () => {
    await browser?.close();
  });

  const cases = [
    {
      name: 'the folder without its module',
      url: () => folder,
      prepare: (raw) => raw.route('**/x7bomber.wasm', (route) => route.fulfill({ status: 404 })),
      status: /^The game could not start: x7bomber\.wasm could not be fetched \(404/,
      inTerminal: true,
    },
    {
      name: 'the folder opened from disk',
      url: () => pathToFileURL(path.join(site, 'index.html')).href,
      prepare: async () => {},
      status: /^The game's scripts could not be loaded\. Opened from disk\? Open x7bomber\.html/,
      inTerminal: false,
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const page = await browser.newPage();
      await c.prepare(page.raw);
      await page.goto(c.url());
      await page.waitFor(() => !['', 'Loading the game…'].includes(
        document.getElementById('status').textContent));
      const status = await page.evaluate(() => document.getElementById('status').textContent);
      assert.match(status, c.status);
      if (c.inTerminal) {
        const shown = await page.evaluate(
          () => document.querySelector('#terminal .xterm-rows')?.textContent ?? '');
        assert.match(shown, /The game could not start/);
      }
      await page.close();
    });
  }
});

describe('chromium on a phone', () => {
  let browser;
  before(async () => {
    browser = await launch('chromium');
  });
  after(async () => {
    await browser?.close();
  });

  const { defaultBrowserType: _, ...iPhone } = devices['iPhone 13'];
  test('the terminal fits the width, and the key row Esc erases an entry', async () => {
    const page = await openGame(browser, forms[0], '', iPhone);
    const raw = page.raw;
    await waitForText(page, '** X-7 BOMBER GAME **');
    const layout = await page.evaluate(() => {
      const screen = document.querySelector('#terminal .xterm-screen').getBoundingClientRect();
      return {
        viewport: document.documentElement.clientWidth,
        scrollWidth: document.documentElement.scrollWidth,
        left: screen.left,
        right: screen.right,
        touch: matchMedia('(pointer: coarse)').matches,
      };
    });
    assert.equal(layout.viewport, 390);
    assert.equal(layout.touch, true);
    assert.ok(layout.scrollWidth <= layout.viewport, `no horizontal scroll: ${layout.scrollWidth}`);
    assert.ok(layout.left >= 0 && layout.right <= layout.viewport,
              `the terminal within the screen: ${layout.left} to ${layout.right}`);
    // The 80 columns use most of the width, not a corner of it.
    assert.ok(layout.right - layout.left > 0.85 * layout.viewport);

    const names = ['Esc', 'Left', 'Right', 'Home', 'End', 'Ins', 'Del', 'Enter'];
    for (const name of names) {
      assert.equal(await raw.getByRole('button', { name, exact: true }).isVisible(), true, name);
    }
    // Tapping the terminal gives it the keyboard.
    await raw.locator('#terminal').tap();
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains(
      'xterm-helper-textarea')), true);
    await raw.getByRole('button', { name: 'Enter', exact: true }).tap();
    await waitForText(page, 'COMMAND?');
    await page.type('zz');
    await waitForCursorLine(page, 'COMMAND? zz');
    await raw.getByRole('button', { name: 'Esc', exact: true }).tap();
    await waitForCursorLine(page, 'COMMAND? ');
    // The keyboard stays with the terminal after a tap on the row.
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains(
      'xterm-helper-textarea')), true);
    await page.type('sx');
    await raw.getByRole('button', { name: 'Left', exact: true }).tap();
    await raw.getByRole('button', { name: 'Del', exact: true }).tap();
    await page.type('t');
    await raw.getByRole('button', { name: 'Enter', exact: true }).tap();
    await waitForText(page, 'PRIMARY TARGET:');
    await page.screenshot(path.join(artifacts, 'phone.png'));
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});
