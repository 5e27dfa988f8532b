// The map of a mission on the page, in headless Chromium and Firefox ESR: it opens when the
// mission ends and not before, beside the terminal on a laptop's screen and below the game
// on a phone, with no sideways scroll of the page, labels of 12 px or more (with the zoom
// on a phone) and lines of at least a pixel; the history of missions opens it again; a
// recording replayed at its pace shows its map growing; it is saved as an SVG file; and
// axe's rules find nothing wrong with it shown.
//
// Needs the built page (make web), the native program (make build) and the browsers (see
// browsers.mjs). Screenshots go to X7_ARTIFACTS (default: build-web/test-artifacts).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import { AxeBuilder } from '@axe-core/playwright';
import { devices } from 'playwright-core';

import {
  artifacts,
  closeClean,
  native,
  openGame,
  pageForms,
  readGolden,
  seedOf,
  suiteBrowser,
  waitForEnd,
  waitForIdle,
} from './test_support.mjs';

const forms = pageForms();
const golden = readGolden('strike_and_return'); // one mission, every fate, a drop, a landing
const seed = seedOf(golden.args);
const keys = golden.keys.replace(/\n/g, '\r');

const laptop = { viewport: { width: 1366, height: 657 } };
const phone = (kind) => {
  const { defaultBrowserType, ...options } = devices['iPhone 13'];
  return kind === 'chromium' ? options : { viewport: options.viewport };
};

// The map zoomed in until its labels are 12 px or more; false when its largest zoom is
// smaller. The page itself must never scroll sideways meanwhile.
async function zoomToReadable(page) {
  let seen = await mapSeen(page);
  while (seen.label < 12) {
    if (await page.evaluate(() => document.getElementById('map-zoom-in').disabled)) return false;
    await page.raw.click('#map-zoom-in');
    seen = await mapSeen(page);
    assert.equal(seen.wide, 0, 'the map scrolls inside its region, not the page');
  }
  return true;
}

// What the page shows of the map: whether it is shown, its heading, where it stands beside
// the game, the smallest label and the thinnest line as drawn, in CSS pixels, and the page's
// sideways scroll.
const mapSeen = (page) =>
  page.evaluate(() => {
    const panel = document.getElementById('mission-map');
    const svg = document.querySelector('#map-view svg');
    const game = document.getElementById('game').getBoundingClientRect();
    const seen = {
      shown: !panel.hidden && svg !== null,
      heading: document.getElementById('map-heading').textContent,
      wide: document.documentElement.scrollWidth - document.documentElement.clientWidth,
    };
    if (!seen.shown) return seen;
    const box = panel.getBoundingClientRect();
    seen.beside = box.left >= game.right - 1;
    seen.below = box.top >= game.bottom - 1;
    seen.title = svg.querySelector('title').textContent;
    seen.label = Math.min(
      ...[...svg.querySelectorAll('text')].map(
        (t) => parseFloat(t.getAttribute('font-size')) * t.getScreenCTM().a,
      ),
    );
    seen.line = Math.min(
      ...[...svg.querySelectorAll('line, circle, polygon')].map((e) =>
        parseFloat(getComputedStyle(e).strokeWidth || '0'),
      ),
    );
    seen.routes = svg.querySelectorAll('.route').length;
    seen.words = document.querySelectorAll('#map-words li').length;
    return seen;
  });

// The golden game typed, all but its last `held` keys.
async function playGolden(browser, options, held = 0) {
  const page = await openGame(browser, forms[0].url(), `&seed=${seed}`, options);
  await waitForIdle(page);
  await page.evaluate((k) => window.x7web.input(k), keys.slice(0, keys.length - held));
  await waitForIdle(page);
  return page;
}

for (const kind of ['chromium', 'firefox']) {
  describe(kind, () => {
    const browser = suiteBrowser(kind);

    test('the map opens at the mission’s end and not before, beside the game', async () => {
      // The keys up to the landing's last command: the mission is still being flown.
      const page = await playGolden(browser(), laptop, 'au\r,,1\rn\r'.length);
      assert.equal((await mapSeen(page)).shown, false, 'no map during the mission');
      await page.evaluate((k) => window.x7web.input(k), 'au\r,,1\rn\r');
      await waitForEnd(page);
      const seen = await mapSeen(page);
      await page.screenshot(path.join(artifacts, `map-${kind}-1366x657.png`));
      assert.equal(seen.shown, true);
      assert.match(seen.title, /^Mission 1: landed at Thule AFB after \d+:\d\d:\d\d; /);
      assert.equal(seen.beside, true, 'beside the game');
      assert.equal(seen.wide, 0, 'no sideways scroll of the page');
      assert.ok(seen.line >= 1, `lines of ${seen.line} px`);
      assert.ok(await zoomToReadable(page), 'labels of 12 px at some zoom');
      assert.ok((await mapSeen(page)).line >= 1, 'lines of a pixel at any zoom');
      assert.ok(seen.words > 10, 'the mission in words');

      // Saved as the SVG the program drew.
      if (kind === 'chromium') {
        const [download] = await Promise.all([
          page.raw.waitForEvent('download'),
          page.raw.click('#map-save'),
        ]);
        assert.equal(download.suggestedFilename(), 'x7bomber-mission-1.svg');
        const file = path.join(os.tmpdir(), `x7map-${process.pid}.svg`);
        await download.saveAs(file);
        const saved = fs.readFileSync(file, 'utf8');
        fs.rmSync(file);
        assert.match(saved, /^<svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);
        assert.ok(saved.includes(`<title id="x7map1-title">${seen.title}</title>`));
      }

      // The history of missions opens it again.
      await page.raw.click('#map-close');
      assert.equal((await mapSeen(page)).shown, false);
      await page.raw.click('#history-missions button');
      assert.equal((await mapSeen(page)).title, seen.title);
      await closeClean(page);
    });

    test('on a phone the map stands below the game, and its zoom reaches 12 px', async () => {
      const page = await playGolden(browser(), phone(kind));
      await waitForEnd(page);
      const seen = await mapSeen(page);
      assert.equal(seen.shown, true);
      assert.equal(seen.below, true, 'below the game');
      assert.equal(seen.wide, 0, 'no sideways scroll of the page');
      assert.ok(await zoomToReadable(page), 'labels of 12 px at some zoom');
      await page.raw.evaluate(() => document.getElementById('mission-map').scrollIntoView());
      await page.screenshot(path.join(artifacts, `map-${kind}-phone.png`));
      await closeClean(page);
    });
  });
}

describe('chromium: a game stopped in its mission', () => {
  const browser = suiteBrowser('chromium');

  // The golden game's first turns (its first key, NA LE, CO 140.9), then `stop`.
  const stopped = async (stop) => {
    const page = await openGame(browser(), forms[0].url(), `&seed=${seed}`, laptop);
    await waitForIdle(page);
    await page.evaluate((k) => window.x7web.input(k), '\rna\rle\rco\r140.9\r');
    await waitForIdle(page);
    await page.evaluate((k) => window.x7web.input(k), stop);
    await waitForEnd(page);
    return page;
  };

  test('by Ctrl+C, which it may go on from, shows no map; by a quit, its map', async () => {
    const broken = await stopped('\x03');
    assert.equal((await mapSeen(broken)).shown, false, 'no map of a game that may go on');
    assert.equal(
      await broken.evaluate(() => document.querySelectorAll('#history-missions button').length),
      0,
      'nor in the history',
    );
    await closeClean(broken);

    const quit = await stopped('qu\ry');
    const seen = await mapSeen(quit);
    assert.equal(seen.shown, true);
    assert.match(seen.title, /^Mission 1: stopped at /);
    await closeClean(quit);
  });
});

// A recording whose events come a tenth of a second apart: its replay at its pace takes
// long enough to be seen.
function spacedRecording() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'x7map-'));
  const file = path.join(dir, 'game.x7rec');
  const played = spawnSync(native, ['--seed', seed, '--record', file], {
    input: Buffer.from(golden.keys, 'latin1'),
  });
  assert.equal(played.status, 0, String(played.stderr));
  let i = 0;
  const lines = fs
    .readFileSync(file, 'utf8')
    .split('\n')
    .filter((line) => line !== '')
    .map((line) =>
      line.startsWith('x7bomber ') ? line : `${100 * i++}${line.slice(line.indexOf(' '))}`,
    );
  fs.writeFileSync(file, `${lines.join('\n')}\n`);
  return file;
}

describe('chromium: a replayed mission', () => {
  const browser = suiteBrowser('chromium');

  test('its map grows as the replay plays, and axe finds nothing wrong', async () => {
    const file = spacedRecording();
    const page = await openGame(browser(), forms[0].url(), '', laptop);
    await waitForIdle(page);
    const [chooser] = await Promise.all([
      page.raw.waitForEvent('filechooser'),
      page.raw.click('#open-recording'),
    ]);
    await chooser.setFiles(file);
    await page.waitFor(() => window.x7web.replaying);
    await page.waitFor(() => !document.getElementById('mission-map').hidden);
    const early = await mapSeen(page);
    assert.equal(early.heading, 'Map of the mission so far');
    assert.equal(await page.evaluate(() => window.x7web.replaying), true);
    await page.waitFor(
      (n) => document.querySelectorAll('#map-view svg .route').length > n,
      early.routes,
    );
    await page.screenshot(path.join(artifacts, 'map-replay-growing.png'));
    await page.waitFor(
      () => document.getElementById('map-heading').textContent === 'Map of the mission',
    );
    const ended = await mapSeen(page);
    assert.ok(ended.routes > early.routes, 'the route grew');
    assert.match(ended.title, /^Mission 1: landed at Thule AFB/);

    const found = await new AxeBuilder({ page: page.raw }).include('#mission-map').analyze();
    assert.deepEqual(
      found.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`),
      [],
    );
    // A replay's missions were flown when it was recorded: none goes into the history.
    assert.equal(
      await page.evaluate(() => document.querySelectorAll('#history-missions tr').length),
      0,
    );
    await closeClean(page);
    fs.rmSync(path.dirname(file), { recursive: true });
  });
});
