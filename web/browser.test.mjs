// The web edition in headless Chromium and Firefox ESR, in both of its forms: the single
// file opened from disk, and the folder from a server that sends no special header. A
// person's game through real key presses; every golden transcript replayed through the page,
// whose terminal must then show what the native program writes on a pipe for the same seed
// and keys; the messages of a page that cannot start and of a seed refused; and the page on
// laptops and phones, upright and on their side: the view it starts in, its text size, the
// prompt in sight (also with a phone's keyboard up), the key row and a drag on the terminal.
//
// Needs the built page (make web) and the browsers (see browsers.mjs). Screenshots go to
// X7_ARTIFACTS (default: build-web/test-artifacts).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { devices } from 'playwright-core';

import {
  TITLE,
  artifacts,
  build,
  closeClean,
  goldenNames,
  openAtTitle,
  openGame,
  pageForms,
  pressKeys,
  problemText,
  quitGame,
  readGolden,
  reload,
  repo,
  seedOf,
  shownText,
  site,
  statusText,
  suiteBrowser,
  terminalHasFocus,
  transcript,
  typeLine,
  waitForCursorLine,
  waitForPageDrawn,
  waitForIdle,
  waitForText,
} from './test_support.mjs';

const forms = pageForms();

// The keys of a pipe script as a terminal sends them: Enter is CR. Scripts with bytes that a
// terminal sends differently (DEL, which is Backspace there, or anything beyond ASCII) have no
// such counterpart and are left out.
function terminalKeys(script) {
  if (/[\x7f-\uffff]/.test(script)) return null;
  return script.replace(/\r\n|\n/g, '\r');
}

const scripts = goldenNames();

test('the golden transcripts exist', () => {
  assert.ok(scripts.length > 0);
});

for (const kind of ['chromium', 'firefox']) {
  describe(kind, () => {
    const browser = suiteBrowser(kind);

    for (const form of forms) {
      test(`${form.name}: briefing, an edited command, status, quit`, async () => {
        const page = await openAtTitle(browser(), form.url());
        assert.equal(await page.evaluate(() => crossOriginIsolated), false);
        // The title was in the terminal as soon as the game had started: the first frame
        // after it draws the title, not an empty terminal.
        assert.ok((await page.evaluate(() => window.x7web.atStart)).includes(TITLE));
        // The terminal has the focus from the start: these keys reach the game.
        assert.equal(await terminalHasFocus(page), true);
        await waitForPageDrawn(page);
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
        await pressKeys(page, ['Home', 'Delete', 'End', 'ArrowLeft', 'Backspace', 'Enter']);
        await waitForText(page, 'PRIMARY TARGET:');
        await waitForIdle(page);
        assert.match(
          await shownText(page),
          /\nCOMMAND\? st\n←\(\nCOURSE +\d+ +T +SPEED +\d+ +KPH\nALTITUDE /,
        );

        await quitGame(page);
        assert.equal(await statusText(page), 'The game has ended.');

        // A new game starts from the title on a fresh terminal.
        await page.evaluate(() => document.getElementById('new-game').click());
        await waitForText(page, TITLE);
        assert.equal(await page.evaluate(() => document.getElementById('new-game').hidden), true);
        assert.doesNotMatch(await shownText(page), /COMMAND\?/);
        await closeClean(page);
      });
    }

    // The rules a player lost missions to, in the how-to, with the game's own numbers.
    test('the how-to gives the rules of a threat, the fail-safe code and the landing', async () => {
      const rules = fs.readFileSync(path.join(repo, 'game', 'rules.hpp'), 'utf8');
      const landing = /landing_after = (\d+);/.exec(rules)?.[1];
      assert.ok(landing, 'game/rules.hpp names landing_after');
      const page = await openAtTitle(browser(), forms[0].url());
      const howTo = await page.evaluate(() =>
        document.querySelector('.how-to').textContent.replace(/\s+/g, ' '),
      );
      for (const rule of [
        'a threat due within it bursts before the prompt comes back',
        'The fail-safe code is given once, in the briefing, and scrolls away; ST does not show it',
        'The game never shows the mission time',
        `a turn home before ${landing} s does not land`,
        `after ${landing} s of mission time`,
      ]) {
        assert.ok(howTo.includes(rule), rule);
      }
      await closeClean(page);
    });

    // The page's HTML is built all ASCII, its other characters written as references and
    // escapes: parsed, each form must read as index.html is written.
    test('the text beyond ASCII reads as written, in both forms', async () => {
      const built = [path.join(build, 'x7bomber.html'), path.join(site, 'index.html')];
      const htmls = built.map((file) => fs.readFileSync(file, 'latin1'));
      for (const html of htmls) assert.doesNotMatch(html, /[\u0080-\uffff]/);
      const source = fs.readFileSync(path.join(repo, 'web', 'index.html'), 'utf8');
      assert.match(source, /[\u0080-\uffff]/, 'index.html has text beyond ASCII to check');
      const page = await openAtTitle(browser(), forms[0].url());
      // The page's scripts, escaped too, write the key row's arrows.
      const keys = await page.evaluate(() =>
        [...document.querySelectorAll('#key-row button')].map((key) => key.textContent),
      );
      for (const arrow of ['\u2190', '\u2192']) assert.ok(keys.includes(arrow), arrow);
      const texts = await page.evaluate(
        (htmls) =>
          htmls.map((html) => {
            const parsed = new DOMParser().parseFromString(html, 'text/html');
            for (const style of parsed.querySelectorAll('style')) style.remove();
            const description = parsed.querySelector('meta[name="description"]').content;
            return [parsed.title, description, parsed.body.textContent.replace(/\s+/g, ' ')];
          }),
        // Without their scripts, which the parse would not run but the page's policy would
        // still report.
        [source, ...htmls].map((html) => html.replace(/<script\b[\s\S]*?<\/script>/g, '')),
      );
      for (const text of texts.slice(1)) assert.deepEqual(text, texts[0]);
      await closeClean(page);
    });

    // The transcripts in both forms in Chromium; in Firefox, the single file.
    for (const form of kind === 'chromium' ? forms : forms.slice(0, 1)) {
      for (const name of scripts) {
        const golden = readGolden(name);
        const keys = terminalKeys(golden.keys);
        const seed = seedOf(golden.args);
        const skip =
          keys === null
            ? 'keys a terminal sends differently'
            : seed === null
              ? 'options other than one --seed'
              : false;
        test(`${form.name} shows the transcript ${name}`, { skip }, async () => {
          const page = await openGame(browser(), form.url(), `&seed=${encodeURIComponent(seed)}`);
          await page.evaluate((k) => window.x7web.input(k), keys);
          await waitForIdle(page);
          assert.equal(await shownText(page), transcript(golden.out));
          await closeClean(page);
        });
      }
    }
  });
}

describe('chromium: a page that cannot start says why', () => {
  const browser = suiteBrowser('chromium');

  const cases = [
    {
      name: 'the folder without its module',
      url: () => forms[1].url(),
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
      const page = await browser().newPage();
      await c.prepare(page.raw);
      await page.goto(c.url());
      await page.waitFor(
        () => !['', 'Loading the game…'].includes(document.getElementById('status').textContent),
      );
      assert.match(await statusText(page), c.status);
      if (c.inTerminal) {
        const shown = await page.evaluate(
          () => document.querySelector('#terminal .xterm-rows')?.textContent ?? '',
        );
        assert.match(shown, /The game could not start/);
      }
      await waitForPageDrawn(page);
      await page.close();
    });
  }
});

describe("chromium: the address's seed refused", () => {
  const browser = suiteBrowser('chromium');

  test("a bad ?seed= is told in the page's words, and a game seeded by the clock starts", async () => {
    const page = await openGame(browser(), forms[0].url(), '&seed=99999');
    await waitForText(page, TITLE);
    assert.equal(
      await problemText(page),
      "The address's seed is not one the game takes: invalid seed '99999' (a number 0 to " +
        '86399.99, at most two decimals).',
    );
    await page.press('Enter');
    await waitForText(page, 'COMMAND?');
    await closeClean(page);
  });
});

// Each screen: the view a first visit gets, its text at least 12 px, the line being typed in
// sight at the first prompt without the player scrolling, the page no wider than the screen,
// and on a touch screen every control a finger taps at least 44 px each way.
const device = (name) => {
  const { defaultBrowserType: _, ...descriptor } = devices[name];
  return descriptor;
};
const screens = [
  { name: '1366x657', options: { viewport: { width: 1366, height: 657 } }, view: 'terminal' },
  { name: '1280x600', options: { viewport: { width: 1280, height: 600 } }, view: 'terminal' },
  { name: 'iPhone 13', options: device('iPhone 13'), view: 'line' },
  { name: 'iPhone 13 landscape', options: device('iPhone 13 landscape'), view: 'terminal' },
  { name: 'Galaxy S5', options: device('Galaxy S5'), view: 'line' },
  { name: 'Galaxy S5 landscape', options: device('Galaxy S5 landscape'), view: 'terminal' },
];

describe('chromium: the text size and fullscreen', () => {
  const browser = suiteBrowser('chromium');

  test('A+ and A− size the text in both views, kept; fullscreen grows the terminal', async () => {
    const page = await openGame(browser(), forms[0].url(), '', {
      viewport: { width: 1900, height: 1000 },
    });
    await waitForText(page, TITLE);
    const sizes = () =>
      page.evaluate(() => [
        window.x7web.terminal.options.fontSize,
        parseFloat(getComputedStyle(document.getElementById('reader-log')).fontSize),
      ]);
    assert.deepEqual(await sizes(), [16, 15]);
    await page.raw.click('#larger-text');
    await page.raw.click('#larger-text');
    assert.deepEqual(await sizes(), [20, 19]);
    assert.equal(await terminalHasFocus(page), true, 'the focus back with the game');
    await page.raw.click('#smaller-text');
    assert.deepEqual(await sizes(), [18, 17]);
    await reload(page);
    await waitForText(page, TITLE);
    assert.deepEqual(await sizes(), [18, 17]);

    await page.raw.click('#fullscreen');
    await page.waitFor(() => document.fullscreenElement?.id === 'game');
    await page.waitFor(() => window.x7web.terminal.options.fontSize > 18);
    const screen = await page.evaluate(() => {
      const shown = document.querySelector('#terminal .xterm-screen').getBoundingClientRect();
      return { right: shown.right, bottom: shown.bottom, width: innerWidth, height: innerHeight };
    });
    assert.ok(
      screen.right <= screen.width && screen.bottom <= screen.height,
      JSON.stringify(screen),
    );
    await page.raw.click('#fullscreen');
    await page.waitFor(() => window.x7web.terminal.options.fontSize === 18);
    await closeClean(page);
  });

  test('at 1366x768 a status moves no button, and the history follows the game', async () => {
    const page = await openGame(browser(), forms[0].url(), '', {
      viewport: { width: 1366, height: 768 },
    });
    await waitForText(page, TITLE);
    const layout = () =>
      page.evaluate(() => ({
        buttons: [...document.querySelectorAll('.controls button:not([hidden])')].map((b) => {
          const r = b.getBoundingClientRect();
          return [b.id, r.left, r.top];
        }),
        gap:
          document.querySelector('.history').getBoundingClientRect().top -
          document.querySelector('.game').getBoundingClientRect().bottom,
      }));
    const before = await layout();
    await page.raw.click('#save-recording');
    await page.waitFor(() => document.getElementById('status').textContent !== '');
    const after = await layout();
    assert.deepEqual(after.buttons, before.buttons);
    assert.ok(after.gap >= 0 && after.gap < 40, `the gap above the history: ${after.gap} px`);
    await closeClean(page);
  });

  test('A+ is offered while the terminal has room to grow, and the line view', async () => {
    const page = await openGame(browser(), forms[0].url(), '', {
      viewport: { width: 1366, height: 768 },
    });
    await waitForText(page, TITLE);
    await page.evaluate(() => localStorage.removeItem('x7bomber.text-size'));
    await reload(page);
    await waitForText(page, TITLE);
    const state = () =>
      page.evaluate(() => ({
        size: window.x7web.terminal.options.fontSize,
        larger: !document.getElementById('larger-text').disabled,
      }));
    // Each A+ while it is offered makes the terminal larger; then it is not offered.
    for (let presses = 0; (await state()).larger; ++presses) {
      assert.ok(presses < 7, 'A+ is offered past the largest step');
      const before = (await state()).size;
      await page.raw.click('#larger-text');
      await page.waitFor((b) => window.x7web.terminal.options.fontSize !== b, before);
      assert.ok((await state()).size > before);
    }
    const largest = (await state()).size;
    assert.ok(largest < 28, `the room holds the terminal at ${largest} px`);
    // The line view wraps its lines, so its text can always grow.
    await page.raw.click('#view-switch');
    await page.waitFor(() => !document.getElementById('larger-text').disabled);
    await page.raw.click('#view-switch');
    await page.waitFor(() => document.getElementById('larger-text').disabled);
    await page.evaluate(() => localStorage.clear());
    await closeClean(page);
  });
});

// Where the row being typed is against the visual viewport, the game's font size, how far
// the page scrolls sideways, and the controls a finger would find too small.
const measure = (page, view) =>
  page.evaluate((v) => {
    const viewport = window.visualViewport;
    const top = viewport.offsetTop;
    const bottom = top + viewport.height;
    let font;
    let row;
    if (v === 'terminal') {
      const t = window.x7web.terminal;
      const shown = document.querySelector('#terminal .xterm-screen').getBoundingClientRect();
      const height = shown.height / t.rows;
      font = t.options.fontSize;
      row = { top: shown.top + t.buffer.active.cursorY * height, bottom: 0 };
      row.bottom = row.top + height;
    } else {
      font = parseFloat(getComputedStyle(document.getElementById('reader-log')).fontSize);
      row = document.getElementById('reader-field').getBoundingClientRect();
    }
    const small = [...document.querySelectorAll('button, select, input[type=checkbox]')]
      .map((e) => e.closest('label') ?? e)
      .filter((e) => e.getClientRects().length > 0)
      .map((e) => [e.id || e.textContent.trim(), e.getBoundingClientRect()])
      .filter(([, r]) => r.width < 44 || r.height < 44)
      .map(([name]) => name);
    return {
      font,
      rowTop: row.top,
      rowBottom: row.bottom,
      top,
      bottom,
      wide: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      touch: matchMedia('(pointer: coarse)').matches,
      small,
    };
  }, view);

describe('chromium on every screen', () => {
  const browser = suiteBrowser('chromium');

  for (const screen of screens) {
    test(`${screen.name}: readable, and the prompt in sight`, async () => {
      const page = await openGame(browser(), forms[0].url(), '', screen.options);
      await waitForIdle(page);
      const view = await page.evaluate(() =>
        document.getElementById('reader').hidden ? 'terminal' : 'line',
      );
      assert.equal(view, screen.view);
      await page.press('Enter');
      if (view === 'terminal') await waitForText(page, 'COMMAND?');
      else
        await page.waitFor(() =>
          document.getElementById('reader-log').textContent.includes('COMMAND?'),
        );
      await waitForIdle(page);
      await page.screenshot(path.join(artifacts, `screen-${screen.name.replace(/ /g, '-')}.png`));
      const seen = await measure(page, view);
      assert.ok(seen.font >= 12, `text at ${seen.font} px`);
      assert.ok(
        seen.rowTop >= seen.top && seen.rowBottom <= seen.bottom,
        `the prompt at ${seen.rowTop}-${seen.rowBottom}, the viewport ${seen.top}-${seen.bottom}`,
      );
      assert.equal(seen.wide, 0, 'no sideways scroll of the page');
      if (seen.touch) assert.deepEqual(seen.small, [], 'tap targets under 44 px');

      // A phone's keyboard takes the lower part of the screen: the prompt stays in sight.
      if (seen.touch) {
        const { width, height } = screen.options.viewport;
        await page.raw.setViewportSize({ width, height: Math.round(height * 0.55) });
        await page.waitFor((h) => window.visualViewport.height === h, Math.round(height * 0.55));
        await waitForIdle(page);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
        const up = await measure(page, view);
        // Within half a pixel: the layout places the field at fractions of one.
        assert.ok(
          up.rowTop >= up.top - 0.5 && up.rowBottom <= up.bottom + 0.5,
          `with the keyboard, the prompt at ${up.rowTop}-${up.rowBottom}, the viewport ${up.top}-${up.bottom}`,
        );
      }
      await closeClean(page);
    });
  }

  test('the key row: Esc erases an entry, Left and Del edit it, the keyboard stays', async () => {
    const page = await openGame(browser(), forms[0].url(), '', device('iPhone 13 landscape'));
    const raw = page.raw;
    const tap = (name) => raw.getByRole('button', { name, exact: true }).tap();
    await waitForText(page, TITLE);
    const names = ['Esc', 'Left', 'Right', 'Home', 'End', 'Ins', 'Del', 'Ctrl-T', 'Enter'];
    for (const name of names) {
      assert.equal(await raw.getByRole('button', { name, exact: true }).isVisible(), true, name);
    }
    // Tapping the terminal gives it the keyboard.
    await raw.locator('#terminal').tap();
    assert.equal(await terminalHasFocus(page), true);
    await tap('Enter');
    await waitForText(page, 'COMMAND?');
    await page.type('zz');
    await waitForCursorLine(page, 'COMMAND? zz');
    await tap('Esc');
    await waitForCursorLine(page, 'COMMAND? ');
    assert.equal(await terminalHasFocus(page), true);
    // "sxt", Left twice, Del: ST. A t typed after Del would prove nothing, since a t typed
    // over the x gives the same ST.
    await page.type('sxt');
    await tap('Left');
    await tap('Left');
    await tap('Del');
    await waitForCursorLine(page, 'COMMAND? st');
    await tap('Enter');
    await waitForText(page, 'PRIMARY TARGET:');
    // Ctrl-T, the autopilot entry's delete key, reaches the game, which echoes it as its PC
    // glyph.
    await typeLine(page, 'au');
    await waitForText(page, '(S,M,H)?');
    await page.type('35');
    await tap('Ctrl-T');
    await tap('Enter');
    await waitForIdle(page);
    assert.match(await shownText(page), /\(S,M,H\)\? 35¶$/m);

    // A finger dragged down the terminal brings back the briefing's rows above, and up again
    // goes back to the prompt.
    const viewportY = () => page.evaluate(() => window.x7web.terminal.buffer.active.viewportY);
    const bottom = await viewportY();
    assert.ok(bottom > 0, 'the briefing is in the history');
    const box = await raw.locator('#terminal').boundingBox();
    const x = box.x + box.width / 2;
    // The part of the terminal in sight: the page is scrolled to its prompt.
    const top = Math.max(box.y, 0) + 10;
    const end = Math.min(box.y + box.height, raw.viewportSize().height) - 10;
    const cdp = await raw.context().newCDPSession(raw);
    const drag = async (from, to) => {
      const touch = (type, y) =>
        cdp.send('Input.dispatchTouchEvent', {
          type,
          touchPoints: type === 'touchEnd' ? [] : [{ x, y }],
        });
      await touch('touchStart', from);
      for (let i = 1; i <= 10; ++i) await touch('touchMove', from + ((to - from) * i) / 10);
      await touch('touchEnd', to);
    };
    await drag(top, end);
    assert.ok((await viewportY()) < bottom, 'scrolled back into the history');
    await drag(end, top);
    assert.equal(await viewportY(), bottom);
    await closeClean(page);
  });
});

// A phone on its side (750x342) holds only part of the terminal at its smallest readable
// text: after each Enter, from the key row or typed, the rows up to the prompt fill the
// screen, as many as fit above the key row, which stays in sight below them. Firefox has no
// touch to emulate; the same width and height give it the same page.
const sideways = (kind) =>
  kind === 'chromium' ? device('iPhone 13 landscape') : { viewport: { width: 750, height: 342 } };

// The terminal's rows wholly within the visual viewport, whether the cursor's row is one of
// them, and whether the key row is wholly in sight.
const rowsInSight = (page) =>
  page.evaluate(() => {
    const t = window.x7web.terminal;
    const shown = document.querySelector('#terminal .xterm-screen').getBoundingClientRect();
    const height = shown.height / t.rows;
    const viewport = window.visualViewport;
    const top = viewport.offsetTop - 0.5;
    const bottom = viewport.offsetTop + viewport.height + 0.5;
    const seen = (rowTop, rowBottom) => rowTop >= top && rowBottom <= bottom;
    const rows = [];
    for (let y = 0; y < t.rows; ++y) {
      if (seen(shown.top + y * height, shown.top + (y + 1) * height)) rows.push(y);
    }
    const keys = document.getElementById('key-row').getBoundingClientRect();
    return {
      rows: rows.length,
      cursor: rows.includes(t.buffer.active.cursorY),
      keys: seen(keys.top, keys.bottom),
    };
  });

for (const kind of ['chromium', 'firefox']) {
  describe(`${kind}: a phone on its side`, () => {
    const browser = suiteBrowser(kind);

    test("after the key row's Enter and a typed one, the rows up to the prompt fill the screen", async () => {
      const page = await openGame(browser(), forms[0].url(), '', sideways(kind));
      const raw = page.raw;
      const enterKey = raw.locator('#key-row button[aria-label="Enter"]');
      const tap = (locator) => (kind === 'chromium' ? locator.tap() : locator.click());
      await waitForText(page, TITLE);
      await waitForIdle(page);
      const expectFilled = async (when) => {
        await waitForIdle(page);
        await page.screenshot(path.join(artifacts, `sideways-${kind}-${when}.png`));
        const seen = await rowsInSight(page);
        const told = `${when}: ${JSON.stringify(seen)}`;
        assert.ok(seen.cursor, `the cursor's row in sight ${told}`);
        assert.ok(seen.keys, `the key row in sight ${told}`);
        // At a 12 px font a row is 14 px in Chromium and 15 in Firefox: above the key row's
        // 44 px there is room for 20 and 19 of the 25.
        assert.ok(seen.rows >= (kind === 'chromium' ? 20 : 19), `rows in sight ${told}`);
      };

      // The key row alone, with the terminal never tapped, so no keyboard up.
      await tap(enterKey);
      await waitForCursorLine(page, 'COMMAND? ');
      await expectFilled('title-key-row');

      await tap(raw.locator('#terminal'));
      assert.equal(await terminalHasFocus(page), true);
      await page.type('st');
      await tap(enterKey);
      await waitForText(page, 'PRIMARY TARGET:');
      await waitForCursorLine(page, 'COMMAND? ');
      await expectFilled('command-key-row');

      // Scrolled back to the page's top, a typed Enter brings the rows back the same way.
      await page.evaluate(() => window.scrollTo(0, 0));
      await typeLine(page, 'ra');
      await waitForText(page, 'COMMAND? ra');
      await waitForCursorLine(page, 'COMMAND? ');
      await expectFilled('command-typed');
      await closeClean(page);
    });
  });
}
