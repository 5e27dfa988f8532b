// The page for players who use a screen reader, in headless Chromium and Firefox ESR: whole
// missions played from the keyboard alone in the line view's field, whose log must then
// hold what the native program writes on a pipe for the same seed and keys; the line
// view's accessibility tree (Chromium's, through playwright); the switches, reached from the
// keyboard and kept in the browser's storage; and axe's rules, which must find nothing wrong
// in either view.
//
// Needs the built page (make web) and the browsers (see browsers.mjs). Screenshots go to
// X7_ARTIFACTS (default: build-web/test-artifacts).
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';

import { AxeBuilder } from '@axe-core/playwright';

import {
  TITLE,
  artifacts,
  closeClean,
  openGame,
  pageForms,
  readGolden,
  reload,
  seedOf,
  shiftTab,
  singleFile,
  statusText,
  suiteBrowser,
  transcript,
  waitForIdle,
} from './test_support.mjs';

const forms = pageForms();

// The view switch's label: the view shown, and what pressing it does.
const SWITCH = 'Terminal view: switch to the line view, for phones and screen readers';
const SWITCH_BACK = 'Line view: switch to the terminal view';
const KEY_HINT = 'The game waits for one key';

// A golden transcript and its seed, which must be its only option.
function mission(name) {
  const m = readGolden(name);
  const seed = seedOf(m.args);
  assert.ok(seed !== null, `${name}: one --seed`);
  return { ...m, seed };
}

const idle = waitForIdle;
const focused = (page) =>
  page.evaluate(
    () =>
      document.activeElement?.id ||
      document.activeElement?.className ||
      document.activeElement?.tagName,
  );

const hint = (page) => page.evaluate(() => document.getElementById('reader-hint').textContent);
const logLines = (page) =>
  page.evaluate(() => [...document.querySelectorAll('#reader-log p')].map((p) => p.textContent));

// From the terminal, where the page puts the focus when the game starts: back to the first
// control, the switch, and Enter on it. The line view then has the focus in its field.
async function switchToLineViewByKeyboard(page) {
  await idle(page); // window.x7web comes before the module, the game and the focus
  assert.equal(await focused(page), 'xterm-helper-textarea');
  await shiftTab(page, 2);
  assert.equal(
    await page.evaluate(() => document.activeElement.textContent.replace(/\s+/g, ' ').trim()),
    SWITCH,
  );
  await page.press('Enter');
  await idle(page);
  assert.equal(await focused(page), 'reader-field');
  assert.equal(
    await page.evaluate(() => document.getElementById('view-switch').textContent),
    SWITCH_BACK,
  );
  assert.equal(await page.evaluate(() => document.getElementById('terminal').hidden), true);
}

// What a player types in the field for a pipe script, with the kind of question each answers.
// The script's first byte answers the key after the title and the byte after a QU command
// answers the quit question: one key each, and the script's Enter there is Enter alone in
// the field. Every other answer is a line.
function fieldEntries(keys) {
  const entries = [];
  let rest = keys;
  const takeKey = () => {
    entries.push({ text: rest[0] === '\n' ? '' : rest[0], key: true });
    rest = rest.slice(1);
  };
  takeKey();
  while (rest !== '') {
    const end = rest.indexOf('\n');
    assert.notEqual(end, -1, `an entry without its Enter: ${JSON.stringify(rest)}`);
    const text = rest.slice(0, end);
    entries.push({ text, key: false });
    rest = rest.slice(end + 1);
    if (/^qu/i.test(text) && rest !== '') takeKey();
  }
  return entries;
}

// Types the entries, each with Enter, on the keyboard; before each, the field's description
// must say which kind of answer the game waits for. The focus never leaves the field.
async function playInField(page, keys) {
  for (const { text, key } of fieldEntries(keys)) {
    await idle(page);
    assert.equal(
      (await hint(page)).startsWith(KEY_HINT),
      key,
      `${JSON.stringify(text)} answers ${key ? 'one key' : 'an entry'}`,
    );
    if (text !== '') await page.type(text);
    await page.press('Enter');
  }
  await idle(page);
  assert.equal(await focused(page), 'reader-field');
}

const assertTranscript = async (page, m) => {
  // The program's last line end closes the last line; there is no line after it.
  assert.equal((await logLines(page)).join('\n'), transcript(m.out), m.name);
};

describe('chromium', () => {
  const browser = suiteBrowser('chromium');

  for (const form of forms) {
    test(`${form.name}: a whole mission from the keyboard in the line view`, async () => {
      const m = mission('strike_and_return');
      const page = await openGame(browser(), form.url(), `&seed=${m.seed}`);
      await switchToLineViewByKeyboard(page);
      await playInField(page, m.keys);
      await assertTranscript(page, m);
      assert.equal(await statusText(page), 'The game has ended.');
      if (form === forms[0]) await page.screenshot(path.join(artifacts, 'reader-chromium.png'));

      // The accessibility tree: the log, labelled, with the newest line last, then the
      // labelled field.
      const tree = (await page.raw.locator('#reader').ariaSnapshot()).split('\n');
      const at = tree.findIndex((line) => line.trim() === '- log "The game\'s output":');
      assert.notEqual(at, -1, tree.join('\n'));
      const depth = (line) => line.search(/\S/);
      let end = at + 1;
      while (end < tree.length && depth(tree[end]) > depth(tree[at])) ++end;
      assert.equal(tree[end - 1].trim(), '- paragraph: GO AGAIN (Y/N)? n');
      assert.ok(
        tree.slice(end).some((line) => line.trim() === '- textbox "Entry"'),
        tree.slice(end).join('\n'),
      );
      // The log as a reader hears it: every line of the transcript but the empty ones and the
      // game's marks around a prompt, which are shown and not read.
      // (The snapshot gives each line's text with its blanks run together, quoted where YAML
      // would read it otherwise.)
      const heard = tree.slice(at + 1, end).map((line) =>
        line
          .trim()
          .replace(/^- paragraph: /, '')
          .replace(/^"(.*)"$/, '$1'),
      );
      const meant = (await logLines(page))
        .filter((line) => !/^(\u2190[()])?$/.test(line))
        .map((line) => line.replace(/\s+/g, ' ').trim());
      assert.ok(meant.length > 20 && meant.length < (await logLines(page)).length);
      assert.deepEqual(heard, meant);

      // Enter and other keys in the field leave the ended game as it is; New game, by name,
      // starts another from the title, and the focus is back in the field.
      const ended = await logLines(page);
      await page.type('y');
      await page.press('Enter');
      await page.press('Enter');
      await idle(page);
      assert.deepEqual(await logLines(page), ended);
      assert.equal(await statusText(page), 'The game has ended.');
      await page.raw.getByRole('button', { name: 'New game', exact: true }).click();
      await idle(page);
      const lines = await logLines(page);
      assert.ok(
        lines.some((line) => line.includes(TITLE)),
        lines.join('\n'),
      );
      assert.ok(!lines.some((line) => line.startsWith('COMMAND?')));
      assert.equal(await statusText(page), '');
      assert.equal(await focused(page), 'reader-field');
      await closeClean(page);
    });
  }

  // The rest, in the single file: two missions with a declined quit between (a one-key
  // question) and the missions that end in the air.
  for (const name of ['mission_fuel_again', 'shot_down', 'crash_after_airburst']) {
    test(`the single file: the transcript ${name} through the line view's field`, async () => {
      const m = mission(name);
      const page = await openGame(browser(), singleFile, `&seed=${m.seed}`);
      await switchToLineViewByKeyboard(page);
      await playInField(page, m.keys);
      await assertTranscript(page, m);
      await closeClean(page);
    });
  }

  test("the terminal's screen-reader support, from the keyboard, kept for the next visit", async () => {
    const page = await openGame(browser(), forms[1].url());
    await idle(page);
    const srMode = () =>
      page.evaluate(() => [
        document.getElementById('screen-reader-mode').checked,
        window.x7web.terminal.options.screenReaderMode,
      ]);
    const treeHasTitle = () =>
      page.waitFor(
        (t) =>
          document.querySelector('#terminal .xterm-accessibility-tree')?.textContent.includes(t),
        TITLE,
      );
    assert.deepEqual(await srMode(), [false, false]);
    // Shift-Tab leaves the terminal for the control before it.
    assert.equal(await focused(page), 'xterm-helper-textarea');
    await shiftTab(page);
    assert.equal(await focused(page), 'screen-reader-mode');
    await page.press('Space');
    await treeHasTitle();
    assert.deepEqual(await srMode(), [true, true]);

    await reload(page);
    await treeHasTitle();
    assert.deepEqual(await srMode(), [true, true]);
    await closeClean(page);
  });

  test('the line view is kept for the next visit, and left from the keyboard', async () => {
    const page = await openGame(browser(), forms[1].url());
    await switchToLineViewByKeyboard(page);
    await reload(page);
    await idle(page);
    assert.equal(await focused(page), 'reader-field');
    assert.ok((await logLines(page)).some((line) => line.includes(TITLE)));

    // Back from the field, past the log, to the switch; the terminal view's new game.
    await shiftTab(page, 2);
    assert.equal(await focused(page), 'view-switch');
    await page.press('Space');
    await idle(page);
    assert.equal(await focused(page), 'xterm-helper-textarea');
    assert.equal(
      await page.evaluate(() => document.getElementById('view-switch').textContent),
      SWITCH,
    );
    assert.deepEqual(
      await page.evaluate(() => [
        document.getElementById('reader').hidden,
        document.getElementById('terminal').hidden,
        window.x7web.terminal.buffer.active.getLine(6).translateToString(true).trim(),
      ]),
      [true, false, TITLE],
    );
    await reload(page);
    assert.equal(await page.evaluate(() => document.getElementById('reader').hidden), true);
    await closeClean(page);
  });

  const views = [
    { name: 'the terminal view', prepare: async () => {} },
    {
      name: 'the terminal view with its screen-reader support',
      prepare: (page) => page.raw.getByLabel('Screen reader support in the terminal').check(),
    },
    {
      name: 'the line view at a prompt',
      prepare: async (page) => {
        await page.raw.getByRole('button', { name: SWITCH }).press('Enter');
        await idle(page);
        await playInField(page, '\nst\n');
      },
    },
  ];
  for (const view of views) {
    test(`axe finds nothing wrong in ${view.name}`, async () => {
      const page = await openGame(browser(), singleFile);
      await idle(page);
      await view.prepare(page);
      await idle(page);
      const { violations } = await new AxeBuilder({ page: page.raw }).analyze();
      assert.deepEqual(
        violations.map(
          (v) => `${v.id}: ${v.help} at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`,
        ),
        [],
      );
      await page.close();
    });
  }
});

describe('firefox', () => {
  const browser = suiteBrowser('firefox');

  test('the single file: a whole mission from the keyboard in the line view', async () => {
    const m = mission('mission_fuel_again');
    const page = await openGame(browser(), singleFile, `&seed=${m.seed}`);
    // The browser's profile outlives the page: start from no stored choice.
    await page.evaluate(() => localStorage.clear());
    await reload(page);
    await idle(page);
    await switchToLineViewByKeyboard(page);
    await playInField(page, m.keys);
    await assertTranscript(page, m);
    await page.screenshot(path.join(artifacts, 'reader-firefox.png'));
    await page.evaluate(() => localStorage.clear());
    await closeClean(page);
  });
});
