// A host's web pages (x7bomber --host DIR --web OUT) in headless Chromium: a mission flown
// by a host's player is listed, and its link opens the web edition beside the page, which
// replays the game to its end, to the screen the native program wrote.
//
// Needs the built page (make web), the native program (make build, or X7_NATIVE) and
// Chromium (see browsers.mjs).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  build,
  closeClean,
  native,
  readGolden,
  shownText,
  suiteBrowser,
  transcript,
  waitForEnd,
} from './test_support.mjs';

describe("a host's web pages in Chromium", () => {
  const browser = suiteBrowser('chromium');
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'x7host-'));
  after(() => fs.rmSync(scratch, { recursive: true, force: true }));

  test('a mission listed opens its replay, which plays to its end', async () => {
    // A host whose player ace flew the golden mission that bombs its target and lands.
    const host = path.join(scratch, 'host');
    const folder = path.join(host, 'players', 'ace');
    fs.mkdirSync(folder, { recursive: true });
    const mission = readGolden('strike_and_return');
    const flown = spawnSync(native, ['--record-dir', folder, '--player', 'ace', ...mission.args], {
      input: Buffer.from(mission.keys, 'latin1'),
    });
    assert.equal(flown.status, 0, `${flown.stderr} ${flown.error} ${flown.signal}`);
    assert.equal(String(flown.stdout), mission.out);
    fs.copyFileSync(path.join(build, 'x7bomber.html'), path.join(host, 'x7bomber.html'));
    const out = path.join(scratch, 'site');
    const written = spawnSync(native, ['--host', host, '--web', out]);
    assert.equal(written.status, 0, String(written.stderr));

    const index = await browser().newPage();
    await index.goto(pathToFileURL(path.join(out, 'index.html')).href);
    const best = await index.evaluate(() =>
      [...document.querySelectorAll('#best tr')].slice(1).map((tr) => ({
        cells: [...tr.cells].map((c) => c.textContent),
        replay: tr.querySelector('a:not([download])').href,
      })),
    );
    assert.equal(best.length, 1);
    assert.deepEqual(best[0].cells.slice(0, 2), ['1', 'ace']);
    await closeClean(index);

    // The link, in the page's test mode: the replay at its pace, then To the end.
    const replay = await browser().newPage();
    await replay.goto(best[0].replay.replace('#', '?test=1#'));
    await replay.waitFor(() => window.x7web?.replaying === true);
    await replay.evaluate(() => document.getElementById('replay-end').click());
    await waitForEnd(replay);
    assert.equal(await shownText(replay), transcript(mission.out));
    await closeClean(replay);
  });
});
