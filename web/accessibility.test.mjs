// The page for players who use a screen reader, in headless Chromium: the terminal's own
// screen-reader support, reached from the keyboard and kept in the browser's storage, and
// axe's rules, which must find nothing wrong.
//
// Needs the built page (make web) and Chromium (see browsers.mjs).
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { AxeBuilder } from '@axe-core/playwright';

import { launch } from './browsers.mjs';
import { serve } from './serve.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.X7_WEB_BUILD ?? path.join(repo, 'build-web');
const site = path.join(build, 'site');
const singleFile = pathToFileURL(path.join(build, 'x7bomber.html')).href;

let server;
let folder;
before(async () => {
  server = await serve(site, 0);
  folder = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server?.close());

const TITLE = '** X-7 BOMBER GAME **';

async function openPage(browser, url, query = '') {
  const page = await browser.newPage();
  await page.goto(`${url}?test=1${query}`);
  await page.waitFor(() => window.x7web !== undefined);
  return page;
}

const idle = (page) => page.waitFor(() => window.x7web.idle);
const focused = (page) => page.evaluate(() => document.activeElement?.id ||
  document.activeElement?.className || document.activeElement?.tagName);

async function shiftTab(page, times = 1) {
  for (let i = 0; i < times; ++i) {
    await page.raw.keyboard.down('Shift');
    await page.press('Tab');
    await page.raw.keyboard.up('Shift');
  }
}

describe('chromium', () => {
  let browser;
  before(async () => {
    browser = await launch('chromium');
  });
  after(async () => {
    await browser?.close();
  });

  test('the terminal\'s screen-reader support, from the keyboard, kept for the next visit',
       async () => {
    const page = await openPage(browser, folder);
    await idle(page);
    const srMode = () => page.evaluate(() => [
      document.getElementById('screen-reader-mode').checked,
      window.x7web.terminal.options.screenReaderMode,
    ]);
    const treeHasTitle = () => page.waitFor((t) => document.querySelector(
      '#terminal .xterm-accessibility-tree')?.textContent.includes(t), TITLE);
    assert.deepEqual(await srMode(), [false, false]);
    // Shift-Tab leaves the terminal for the control before it.
    assert.equal(await focused(page), 'xterm-helper-textarea');
    await shiftTab(page);
    assert.equal(await focused(page), 'screen-reader-mode');
    await page.press('Space');
    await treeHasTitle();
    assert.deepEqual(await srMode(), [true, true]);

    await page.raw.reload();
    await page.waitFor(() => window.x7web !== undefined);
    await treeHasTitle();
    assert.deepEqual(await srMode(), [true, true]);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  const views = [
    { name: 'the terminal view', prepare: async () => {} },
    {
      name: 'the terminal view with its screen-reader support',
      prepare: (page) => page.raw.getByLabel('Screen reader support in the terminal').check(),
    },
  ];
  for (const view of views) {
    test(`axe finds nothing wrong in ${view.name}`, async () => {
      const page = await openPage(browser, singleFile);
      await idle(page);
      await view.prepare(page);
      await idle(page);
      const { violations } = await new AxeBuilder({ page: page.raw }).analyze();
      assert.deepEqual(violations.map((v) => `${v.id}: ${v.help} at ${
        v.nodes.map((n) => n.target.join(' ')).join(', ')}`), []);
      await page.close();
    });
  }
});
