// The page keeps every game, in headless Chromium and Firefox ESR: a reload mid-game brings
// back the same screen and the next command plays; a switch of view mid-game keeps the game
// in the other view and it plays on there, also while the kept game is coming back; a copy
// with a selection keeps the game, and the keys after the end leave the ended game on the
// screen; a shared link replays its game, with its progress shown and To the end, and a link
// to its seed gives the same briefing; the page's history of missions lists a mission flown
// there once, also after a reload has replayed it; a game the browser's storage refuses is
// said not to be kept; a reload in a long paste keeps all the keys taken before it; of two
// tabs, the one whose kept game the other has replaced says so, one bringing the kept game
// back never keeps it over a newer one, and the missions of both are listed.
//
// Needs the built page (make web) and the browsers (see browsers.mjs).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  closeClean,
  openAtTitle,
  openGame,
  readGolden,
  seedOf,
  pageForms,
  problemText,
  quitGame,
  reload,
  shownText,
  statusText,
  suiteBrowser,
  TITLE,
  terminalHasFocus,
  typeLine,
  waitForCursorLine,
  waitForEnd,
  waitForIdle,
  waitForText,
} from './test_support.mjs';

const forms = pageForms();

const logText = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('#reader-log p')].map((p) => p.textContent).join('\n'),
  );
const lineViewShown = (page) => page.evaluate(() => !document.getElementById('reader').hidden);
const click = (page, id) => page.raw.click(`#${id}`);

// A key pressed with modifiers held.
async function chord(page, modifiers, key) {
  for (const modifier of modifiers) await page.raw.keyboard.down(modifier);
  await page.press(key);
  for (const modifier of [...modifiers].reverse()) await page.raw.keyboard.up(modifier);
}

// The keys that copy a selection.
const COPY_KEYS = [
  [['Control'], 'c'],
  [['Control', 'Shift'], 'C'],
  [['Control'], 'Insert'],
  [['Meta'], 'c'],
];

// The page opened in another tab beside `page`, sharing its storage.
async function besideTab(browser, page) {
  const tab = await browser.newTab(page);
  await tab.goto(`${forms[0].url()}?test=1`);
  await tab.waitFor(() => window.x7web !== undefined);
  return tab;
}

// The game kept in the storage that `page` shares, or null.
const keptGame = (page) => page.evaluate(() => localStorage.getItem('x7bomber.game'));

// Everything the page keeps forgotten once its game is kept: a long game, or the line view
// chosen, would otherwise come back in the next page of Firefox's one profile.
async function forgetAll(page) {
  await page.waitFor(() => localStorage.getItem('x7bomber.game') === window.x7web.recording);
  await page.evaluate(() => localStorage.clear());
}

// A fresh page at the title, with nothing kept from an earlier test (a Firefox profile
// outlives its pages), and a game played to its first report.
async function gameAtStatus(browser, url) {
  const page = await openAtTitle(browser, url);
  await page.evaluate(() => localStorage.clear());
  await reload(page);
  await waitForText(page, '** X-7 BOMBER GAME **');
  await page.press('Enter');
  await waitForText(page, 'COMMAND?');
  await typeLine(page, 'st');
  await waitForText(page, 'PRIMARY TARGET:');
  await waitForIdle(page);
  return page;
}

for (const kind of ['chromium', 'firefox']) {
  describe(kind, () => {
    const browser = suiteBrowser(kind);

    for (const form of forms) {
      test(`${form.name}: a reload mid-game brings the game back, and it plays on`, async () => {
        const page = await gameAtStatus(browser(), form.url());
        const before = await shownText(page);
        await reload(page);
        await waitForIdle(page);
        assert.equal(await shownText(page), before);
        assert.equal(await terminalHasFocus(page), true);
        assert.equal(await problemText(page), null);
        await typeLine(page, 'ra');
        await waitForIdle(page);
        const after = await shownText(page);
        assert.ok(after.startsWith(`${before}ra\n`), after);
        await closeClean(page);
      });
    }

    test('a game the browser will not keep is said to be so, and plays on', async () => {
      const page = await browser().newPage();
      // Storage that keeps the page's choices but refuses the game, as a full one does.
      await page.initScript(() => {
        try {
          localStorage.removeItem('x7bomber.game');
        } catch {
          return; // a document that has no storage (a new tab's first, blank one)
        }
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (key === 'x7bomber.game') throw new DOMException('full', 'QuotaExceededError');
          return setItem.call(this, key, value);
        };
      });
      await page.goto(`${forms[0].url()}?test=1`);
      await waitForText(page, TITLE);
      await page.press('Enter');
      await waitForText(page, 'COMMAND?');
      await typeLine(page, 'st');
      await waitForText(page, 'PRIMARY TARGET:');
      await waitForIdle(page);
      assert.match(await problemText(page), /^This browser would not keep this game /);
      assert.equal(await keptGame(page), null);
      await closeClean(page);
    });

    test('a reload in the middle of a long paste keeps every key taken before it', async () => {
      const page = await gameAtStatus(browser(), forms[0].url());
      await page.evaluate(() => window.x7web.input('a'.repeat(1_000_000)));
      // A recording so long that the page keeps it only every so often, as the paste goes on.
      await page.waitFor(() => window.x7web.recording.length > 500_000);
      await page.evaluate(() =>
        window.addEventListener('pagehide', () => {
          const kept = localStorage.getItem('x7bomber.game') === window.x7web.recording;
          sessionStorage.setItem('kept-whole', String(kept));
        }),
      );
      await reload(page);
      assert.equal(await page.evaluate(() => sessionStorage.getItem('kept-whole')), 'true');
      await waitForIdle(page);
      await forgetAll(page);
      await closeClean(page);
    });

    test('of two tabs, the one whose game the other replaced says so until it plays', async () => {
      const first = await gameAtStatus(browser(), forms[0].url());
      const kept = await keptGame(first);
      const second = await besideTab(browser(), first);
      // The second brings back the first's game, and keeps it as it was: the first is told
      // nothing (storage tells other tabs of a change only).
      await waitForIdle(second);
      assert.equal(await shownText(second), await shownText(first));
      assert.equal(await keptGame(first), kept);
      const told = (page) => page.waitFor(() => !document.getElementById('problem').hidden);
      await typeLine(second, 'ra');
      await waitForIdle(second);
      await told(first);
      assert.match(await problemText(first), /^Another tab has kept its game in this browser /);
      assert.equal(await problemText(second), null);
      // A switch of view there and back is no move: the game kept stays the second's.
      await first.toFront();
      const seconds = await keptGame(first);
      for (let i = 0; i < 2; ++i) {
        await click(first, 'view-switch');
        await waitForIdle(first);
      }
      assert.equal(await keptGame(first), seconds);
      assert.match(await problemText(first), /^Another tab has kept its game in this browser /);
      await typeLine(first, 'st');
      await waitForIdle(first);
      await told(second);
      assert.equal(await problemText(first), null);
      // A reload brings back the game played last, the first tab's, and keeps it as it was.
      const last = await keptGame(first);
      await second.toFront();
      await reload(second);
      await waitForIdle(second);
      assert.equal(await shownText(second), await shownText(first));
      assert.equal(await problemText(second), null);
      assert.equal(await keptGame(first), last);
      await closeClean(second);
      await closeClean(first);
    });

    test('a tab that brings the kept game back never keeps it over a newer one', async () => {
      const first = await gameAtStatus(browser(), forms[0].url());
      const older = await keptGame(first);
      await typeLine(first, 'ra');
      await waitForIdle(first);
      const newer = await keptGame(first);
      // The second tab reads the kept game as it was before the first's last command, as one
      // opened just before that command would.
      const second = await browser().newTab(first);
      await second.initScript((text) => {
        const getItem = Storage.prototype.getItem;
        let read = false;
        Storage.prototype.getItem = function (key) {
          if (key !== 'x7bomber.game' || read) return getItem.call(this, key);
          read = true;
          return text;
        };
      }, older);
      await second.goto(`${forms[0].url()}?test=1`);
      await second.waitFor(() => !document.getElementById('problem').hidden);
      assert.match(await problemText(second), /^Another tab has kept its game in this browser /);
      assert.equal(await keptGame(first), newer);
      assert.equal(await problemText(first), null);
      await closeClean(second);
      await closeClean(first);
    });

    test('missions flown in two tabs at once are listed in both, and kept', async () => {
      const first = await openAtTitle(browser(), forms[0].url());
      await first.evaluate(() => localStorage.clear());
      await reload(first);
      await waitForText(first, TITLE);
      const second = await besideTab(browser(), first);
      await waitForText(second, TITLE);
      for (const page of [first, second]) {
        await page.toFront();
        await page.press('Enter');
        await waitForText(page, 'COMMAND?');
        await quitGame(page);
      }
      const listed = (page) =>
        page.waitFor(() => document.querySelectorAll('#history-missions tr').length === 2);
      await listed(first);
      await listed(second);
      await reload(first);
      await listed(first);
      assert.match(
        await first.evaluate(() => document.getElementById('history-totals').textContent),
        /^2 missions, 0 landed/,
      );
      await closeClean(second);
      await closeClean(first);
    });

    test('a view switch mid-game keeps the game in the other view, and it plays on', async () => {
      const page = await gameAtStatus(browser(), forms[0].url());
      const before = await shownText(page);
      await click(page, 'view-switch');
      await page.waitFor(() => window.x7web.idle);
      assert.equal(await lineViewShown(page), true);
      assert.equal(await logText(page), before);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'reader-field');
      await page.type('ra');
      await page.press('Enter');
      await waitForIdle(page);
      const inLines = await logText(page);
      assert.ok(inLines.startsWith(`${before}ra\n`), inLines);

      // And back: the terminal shows the whole game, the line view's command too.
      await click(page, 'view-switch');
      await waitForIdle(page);
      assert.equal(await lineViewShown(page), false);
      assert.equal(await shownText(page), inLines);
      await closeClean(page);
    });

    test('a half-typed entry goes along with a view switch, shown as it was', async () => {
      const page = await gameAtStatus(browser(), forms[0].url());
      const before = await shownText(page);
      const field = () => page.evaluate(() => document.getElementById('reader-field').value);
      await page.type('na');
      await waitForCursorLine(page, 'COMMAND? na');
      await click(page, 'view-switch');
      await page.waitFor(() => window.x7web.idle);
      assert.equal(await field(), 'na');
      assert.equal(await logText(page), before);
      await page.type('st');
      await page.press('Enter');
      await waitForIdle(page);
      assert.ok((await logText(page)).startsWith(`${before}nast\n`), 'what was sent was seen');
      const shown = await logText(page);

      // And back: the field's text is the terminal's entry (here the answer to WHERE TO?).
      await page.type('ra');
      await click(page, 'view-switch');
      await waitForIdle(page);
      assert.equal(await shownText(page), `${shown}ra`);
      await page.press('Enter');
      await waitForText(page, 'NOT ON THE MAP.');
      assert.ok((await shownText(page)).startsWith(`${shown}ra\n`));
      await forgetAll(page);
      await closeClean(page);
    });

    test('a view switch while the kept game comes back keeps all of it', async () => {
      const page = await gameAtStatus(browser(), forms[0].url());
      // A game long enough that bringing it back takes a while.
      await page.evaluate(() => window.x7web.input('a'.repeat(300_000)));
      await waitForIdle(page);
      const game = await page.evaluate(() => window.x7web.recording);
      await reload(page);
      await page.waitFor((n) => window.x7web.recording.length > n, game.length / 4);
      await click(page, 'view-switch');
      await waitForIdle(page);
      assert.equal(await lineViewShown(page), true);
      assert.equal((await page.evaluate(() => window.x7web.recording)).length, game.length);
      assert.equal(await keptGame(page), game);
      await forgetAll(page);
      await closeClean(page);
    });

    test('a copy with a selection keeps the game; the keys after the end change nothing', async () => {
      const page = await gameAtStatus(browser(), forms[0].url());
      const before = await shownText(page);
      // The row of the primary target, selected as a mouse would, and copied with each of the
      // copy keys.
      for (const [modifiers, key] of COPY_KEYS) {
        await page.evaluate(() => {
          const t = window.x7web.terminal;
          const b = t.buffer.active;
          for (let y = 0; y < b.length; ++y) {
            if (b.getLine(y).translateToString(true).startsWith('PRIMARY TARGET:')) {
              t.select(0, y, 30);
            }
          }
        });
        assert.equal(await page.evaluate(() => window.x7web.terminal.hasSelection()), true);
        const copied = page.evaluate(
          () =>
            new Promise((resolve) => {
              const original = navigator.clipboard.writeText.bind(navigator.clipboard);
              navigator.clipboard.writeText = (text) => {
                navigator.clipboard.writeText = original;
                resolve(text);
                return original(text).catch(() => {});
              };
            }),
        );
        await chord(page, modifiers, key);
        assert.match(await copied, /^PRIMARY TARGET: /, [...modifiers, key].join('+'));
        await waitForIdle(page);
        assert.equal(await shownText(page), before);
        assert.equal(await page.evaluate(() => window.x7web.ended), false);
      }

      // Without a selection Ctrl+C is the game's: it stops the entry, and the game ends.
      await page.evaluate(() => window.x7web.terminal.clearSelection());
      await page.type('ra');
      await chord(page, ['Control'], 'c');
      await waitForEnd(page);
      const ended = await shownText(page);
      assert.match(ended, /COMMAND\? ra\*Break\*$/);
      // Enter and other keys leave the ended game on the screen; the focus stays with it.
      for (const key of ['Enter', 'y', 'Enter', 'x']) await page.press(key);
      await waitForIdle(page);
      assert.equal(await shownText(page), ended);
      assert.match(await statusText(page), /^Ctrl\+C stopped the game \(\*Break\*\): Go on /);
      assert.equal(await terminalHasFocus(page), true);
      await closeClean(page);
    });

    test('Ctrl+V pastes the text copied; Ctrl+Alt+V types the key Ctrl-V', async () => {
      const page = await gameAtStatus(browser(), forms[0].url());
      if (kind === 'chromium') {
        await page.raw.context().grantPermissions(['clipboard-read', 'clipboard-write']);
      }
      await page.evaluate(() => navigator.clipboard.writeText('ra'));
      await chord(page, ['Control'], 'v');
      await waitForCursorLine(page, 'COMMAND? ra');
      await chord(page, ['Control', 'Alt'], 'v');
      await waitForCursorLine(page, 'COMMAND? ra\u25ac');
      await page.press('Backspace');
      await page.press('Enter');
      await waitForText(page, 'CONTACTS:');
      assert.match(await page.evaluate(() => window.x7web.recording), /key r\n\d+ key a\n/);
      await forgetAll(page);
      await closeClean(page);
    });

    test('a game stopped by Ctrl+C goes on from before the break, the break forgotten', async () => {
      const page = await gameAtStatus(browser(), forms[0].url());
      const before = await shownText(page);
      const shown = (id) => page.evaluate((i) => !document.getElementById(i).hidden, id);
      assert.equal(await shown('go-on'), false);
      await page.type('ra');
      await chord(page, ['Control'], 'c');
      await waitForEnd(page);
      assert.equal(await shown('go-on'), true);
      assert.equal(await shown('new-game'), true);
      const endings = () =>
        page.evaluate(() =>
          [...document.querySelectorAll('#history-missions tr')].map(
            (tr) => tr.cells[2].textContent,
          ),
        );
      assert.deepEqual(await endings(), ['cut off (Ctrl+C)']);
      await click(page, 'go-on');
      await waitForIdle(page);
      assert.equal(await page.evaluate(() => window.x7web.ended), false);
      assert.equal(await shownText(page), `${before}ra`, 'the entry as it stood');
      assert.equal(await statusText(page), '');
      assert.equal(await shown('go-on'), false);
      assert.equal(await terminalHasFocus(page), true);
      await page.press('Enter');
      await waitForText(page, 'CONTACTS:');
      assert.ok((await shownText(page)).startsWith(`${before}ra\n`));
      const recording = await page.evaluate(() => window.x7web.recording);
      assert.doesNotMatch(recording, /Ctrl-C/);
      await page.waitFor(() => localStorage.getItem('x7bomber.game') === window.x7web.recording);
      // A game that ends its own way offers no going on; its mission is listed once.
      await quitGame(page);
      assert.equal(await shown('go-on'), false);
      assert.equal(await statusText(page), 'The game has ended.');
      assert.deepEqual(await endings(), ['quit']);
      await forgetAll(page);
      await closeClean(page);
    });

    test('a shared link asks before it replaces a game in play, also one pasted later', async () => {
      const page = await gameAtStatus(browser(), forms[0].url());
      await click(page, 'copy-link');
      await page.waitFor(() => document.getElementById('link').value.includes('#game='));
      const link = await page.evaluate(() => document.getElementById('link').value);
      // The page is a file: its link says it opens in any copy of the page.
      assert.match(await statusText(page), /copied\. This page is a file on this computer: /);
      const fragment = link.slice(link.indexOf('#'));
      const answer = (agree) =>
        new Promise((resolve) => {
          page.raw.once('dialog', async (dialog) => {
            resolve(dialog.message());
            await (agree ? dialog.accept() : dialog.dismiss());
          });
        });
      const playing = await shownText(page);

      // Pasted into the page's address: asked, and refused, nothing changes.
      let asked = answer(false);
      await page.evaluate((f) => (location.hash = f), `${fragment}&one=1`);
      assert.equal(await asked, 'Replace the game in progress with the shared game?');
      await waitForIdle(page);
      assert.equal(await page.evaluate(() => window.x7web.games), 1);
      assert.equal(await shownText(page), playing);
      // An empty link holds no game.
      await page.evaluate(() => (location.hash = '#game='));
      await page.waitFor(() => !document.getElementById('problem').hidden);
      assert.equal(
        await problemText(page),
        'The link cannot be replayed: it holds no game. Nothing has changed.',
      );
      // Agreed, the shared game is replayed.
      asked = answer(true);
      await page.evaluate((f) => (location.hash = f), `${fragment}&two=2`);
      await asked;
      await page.waitFor(() => window.x7web.games === 2);
      await page.evaluate(() => localStorage.clear());
      await closeClean(page);

      // Opened with a game in play kept, the link asks first; refused, the kept game is back.
      const kept = await gameAtStatus(browser(), forms[0].url());
      const keptText = await shownText(kept);
      await kept.waitFor(() => localStorage.getItem('x7bomber.game') === window.x7web.recording);
      const tab = await browser().newTab(kept);
      const refused = new Promise((resolve) => {
        tab.raw.once('dialog', async (dialog) => {
          resolve(dialog.message());
          await dialog.dismiss();
        });
      });
      await tab.goto(link.replace('#', '?test=1#'));
      assert.equal(await refused, 'Replace the game in progress with the shared game?');
      await tab.waitFor(() => window.x7web?.idle);
      assert.equal(await shownText(tab), keptText);
      await closeClean(tab);
      await forgetAll(kept);
      await closeClean(kept);
    });

    test('a shared link replays its game, with its progress and To the end', async () => {
      const page = await gameAtStatus(browser(), forms[0].url());
      await typeLine(page, 'ra');
      await quitGame(page);
      const game = await shownText(page);
      await click(page, 'copy-link');
      await page.waitFor(() => document.getElementById('link').value.includes('#game='));
      const link = await page.evaluate(() => document.getElementById('link').value);
      await closeClean(page);

      // At the recorded pace the replay shows its progress; To the end shows the rest at once.
      const watched = await browser().newPage();
      await watched.goto(link.replace('#', '?test=1#'));
      await watched.waitFor(() => window.x7web?.replaying === true);
      assert.match(
        await watched.evaluate(() => document.getElementById('replay-text').textContent),
        /^Replaying the shared game: \d+ of \d+ events\.$/,
      );
      // A new speed goes on from where the replay is, not from its start.
      const done = () =>
        watched.evaluate(() =>
          Number(document.getElementById('replay-text').textContent.match(/(\d+) of/)?.[1]),
        );
      await watched.waitFor(() => document.getElementById('replay-progress').value >= 2);
      const before = await done();
      await (watched.kind === 'chromium'
        ? watched.raw.selectOption('#replay-speed', '2')
        : watched.raw.select('#replay-speed', '2'));
      await watched.waitFor(() => window.x7web.games === 2);
      await watched.waitFor((n) => document.getElementById('replay-progress').value >= n, before);
      // The events already shown were taken again at once: the game's recording has them at
      // time 0, where a replay from the start would have their recorded times.
      const times = await watched.evaluate(() =>
        localStorage
          .getItem('x7bomber.game')
          .split('\n')
          .slice(1)
          .map((line) => Number(line.split(' ')[0])),
      );
      assert.deepEqual(times.slice(0, before), Array(before).fill(0));
      await click(watched, 'replay-end');
      await waitForEnd(watched);
      assert.equal(await shownText(watched), game);
      assert.equal(await watched.evaluate(() => document.getElementById('replay').hidden), true);

      // The link to a new mission with the same seed: the same briefing.
      await click(watched, 'copy-seed-link');
      await watched.waitFor(() => document.getElementById('link').value.includes('?seed='));
      const seedLink = await watched.evaluate(() => document.getElementById('link').value);
      assert.match(seedLink, /\?seed=\d+\.\d\d$/);
      await closeClean(watched);
      const fresh = await browser().newPage();
      await fresh.goto(`${seedLink}&test=1`);
      await fresh.waitFor(() => window.x7web?.idle === true);
      await fresh.press('Enter');
      await waitForText(fresh, 'COMMAND?');
      const briefing = (text) =>
        text.match(/YOUR PRIMARY TARGET IS .*\nYOUR FAIL SAFE CODE IS .*/)[0];
      assert.equal(briefing(await shownText(fresh)), briefing(game));
      await closeClean(fresh);
    });

    test('a reload mid-replay comes back to it; To the end keeps the recorded times', async () => {
      const page = await gameAtStatus(browser(), forms[0].url());
      await typeLine(page, 'ra');
      await quitGame(page);
      const game = await shownText(page);
      const recorded = await page.evaluate(() => window.x7web.recording);
      await click(page, 'copy-link');
      await page.waitFor(() => document.getElementById('link').value.includes('#game='));
      const link = await page.evaluate(() => document.getElementById('link').value);
      await page.evaluate(() => localStorage.clear());
      await closeClean(page);

      const watched = await browser().newPage();
      await watched.goto(link.replace('#', '?test=1#'));
      await watched.waitFor(() => document.getElementById('replay-progress').value >= 2);
      await watched.waitFor(() => localStorage.getItem('x7bomber.game') === window.x7web.recording);
      const shown = await watched.evaluate(() => document.getElementById('replay-progress').value);
      await reload(watched);
      await watched.waitFor(() => window.x7web.replaying === true);
      assert.ok(
        (await watched.evaluate(() => document.getElementById('replay-progress').value)) >= shown,
        'the replay goes on from where it was',
      );
      assert.match(
        await watched.evaluate(() => document.getElementById('replay-text').textContent),
        /^Replaying the shared game: \d+ of \d+ events\.$/,
      );
      await click(watched, 'replay-end');
      await waitForEnd(watched);
      assert.equal(await shownText(watched), game);
      const times = (text) => text.split('\n').map((line) => line.split(' ')[0]);
      assert.deepEqual(
        times(await watched.evaluate(() => window.x7web.recording)),
        times(recorded),
      );
      await watched.evaluate(() => localStorage.clear());
      await closeClean(watched);
    });

    test('the history lists a mission flown here, once, with the totals', async () => {
      const m = readGolden('strike_and_return');
      const page = await openGame(browser(), forms[0].url(), `&seed=${seedOf(m.args)}`);
      await page.evaluate(() => localStorage.clear());
      await reload(page);
      await waitForIdle(page);
      await page.evaluate((k) => window.x7web.input(k), m.keys.replace(/\n/g, '\r'));
      await waitForEnd(page);
      const history = () =>
        page.evaluate(() => ({
          rows: [...document.querySelectorAll('#history-missions tr')].map((tr) =>
            [...tr.cells].map((c) => c.textContent),
          ),
          totals: document.getElementById('history-totals').textContent,
        }));
      const flown = await history();
      assert.equal(flown.rows.length, 1);
      const [ended, target, ending, time, bombed, complexes] = flown.rows[0];
      assert.match(ended, /^\d{4}-\d\d-\d\d \d\d:\d\d$/);
      assert.deepEqual(
        [target, ending, bombed, complexes],
        ['LENINGRAD', 'landed at Thule', 'LENINGRAD', '1'],
      );
      assert.match(time, /^\d+ s$/);
      assert.equal(
        flown.totals,
        `1 mission, 1 landed, 1 city destroyed, 1 complex destroyed, ${time} of mission time.`,
      );
      // The reload replays the kept game to its end; its mission is not flown again.
      await reload(page);
      await waitForEnd(page);
      assert.deepEqual(await history(), flown);
      await closeClean(page);
    });
  });
}
