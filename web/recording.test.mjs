// Recordings on the page. First the WASI host's files in memory, under Node.js: what the
// program reads, creates and refuses there. Then the page in headless Chromium, in both of
// its forms: a game played on the page and saved replays with the native program on pipes
// to what the page showed, and after New game the game before still saves as it was; a
// recording made by the native program, opened on the page, replays to the same screen and
// the player then plays it to its end; opened over a game in progress it asks first; the
// recording of a paste of megabytes opens; a damaged or far too large one is refused in the
// page's words and changes nothing.
//
// Needs the built page (make web), the native program (make build, or X7_NATIVE) and
// Chromium (see browsers.mjs).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  TITLE,
  closeClean,
  native,
  openAtTitle,
  pageForms,
  pressKeys,
  problemText,
  quitGame,
  readGolden,
  shownText,
  site,
  statusText,
  suiteBrowser,
  terminalHasFocus,
  transcript,
  typeLine,
  waitForIdle,
  waitForText,
} from './test_support.mjs';
import { KeyQueue, MemoryFile, runProgram } from './wasi_host.js';

const forms = pageForms();

let scratch;
before(() => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'x7-recording-'));
});
after(() => {
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

// The native program on pipes: `keys` on its standard input.
function runNative(args, keys = '') {
  const result = spawnSync(native, args, { input: keys, encoding: 'utf8' });
  assert.equal(result.error, undefined);
  return result;
}

// A control pressed from the keyboard: focused, then Enter.
async function pressControl(page, name) {
  const control = page.raw.getByRole('button', { name, exact: true });
  await control.focus();
  await page.press('Enter');
}

// "Save recording" from the keyboard: the downloaded file's name and where it now is.
async function saveRecording(page, file) {
  const [download] = await Promise.all([
    page.raw.waitForEvent('download'),
    pressControl(page, 'Save recording'),
  ]);
  await download.saveAs(file);
  return download.suggestedFilename();
}

// "Open recording…" from the keyboard, and `file` chosen; resolves once its game has started.
async function openRecording(page, file) {
  const games = await page.evaluate(() => window.x7web.games);
  const [chooser] = await Promise.all([
    page.raw.waitForEvent('filechooser'),
    pressControl(page, 'Open recording…'),
  ]);
  await chooser.setFiles(file);
  await page.waitFor((n) => window.x7web.games > n, games);
}

// A golden game of one mission (a second would be seeded by the clock once the player has
// taken over) whose keys a terminal sends as they are, but for Enter (CR there).
const golden = (() => {
  const m = readGolden('strike_and_return');
  assert.doesNotMatch(m.keys, /[\r\x7f-\xff]/, `${m.name}: keys a terminal sends differently`);
  assert.equal(m.out.match(/HOT WAR HOT WAR/g)?.length, 1, `${m.name}: one mission`);
  return { ...m, out: transcript(m.out) };
})();

describe("the host's files in memory", () => {
  const encode = (text) => new TextEncoder().encode(text);
  const decode = (file) => new TextDecoder().decode(file.bytes());
  let module;
  before(async () => {
    module = await WebAssembly.compile(fs.readFileSync(path.join(site, 'x7bomber.wasm')));
  });

  // The program on streams that are not a terminal, with no keys: its status, what it
  // wrote, and its files afterwards. A program that waits for a key fails the run, since
  // none will come.
  async function run(args, given) {
    const files = new Map(
      Object.entries(given).map(([name, text]) => [name, new MemoryFile(encode(text))]),
    );
    const chunks = [];
    const status = await runProgram(module, {
      args: ['x7bomber', ...args],
      env: {},
      keys: new KeyQueue(),
      terminal: false,
      files,
      output: (bytes) => chunks.push(bytes),
      waiting: () => {
        throw new Error(
          `the program waits for a key: ${new TextDecoder().decode(Buffer.concat(chunks))}`,
        );
      },
    });
    return { status, output: new TextDecoder().decode(Buffer.concat(chunks)), files };
  }

  const recording =
    'x7bomber recording 1\n0 key Enter\n5 clock 45296.78\n90 key q\n' +
    '120 key u\n200 key Enter\n260 key y\n';
  const refusals = [
    { args: ['--record', '/kept'], files: { '/kept': 'mine' }, says: /'\/kept' exists/ },
    { args: ['--replay', '/gone'], files: {}, says: /'\/gone': No such file or directory$/ },
    { args: ['--replay', '/'], files: {}, says: /'\/': Is a directory$/ },
    { args: ['--replay', '/in/deeper'], files: { '/in': recording }, says: /No such file/ },
  ];
  for (const c of refusals) {
    test(`${c.args.join(' ')} is refused, the files unchanged`, async () => {
      const { status, output, files } = await run(c.args, c.files);
      assert.equal(status, 2);
      assert.match(output.trim(), c.says);
      assert.deepEqual([...files.keys()], Object.keys(c.files));
      for (const [name, text] of Object.entries(c.files)) {
        assert.equal(decode(files.get(name)), text);
      }
    });
  }

  test('a recording read and replayed is recorded again, byte for byte', async () => {
    const { status, output, files } = await run(['--replay', '/in', '--record', '/out'], {
      '/in': recording,
    });
    assert.equal(status, 0);
    assert.match(output, /YOUR FAIL SAFE CODE IS/);
    assert.equal(decode(files.get('/out')), recording);
    assert.equal(decode(files.get('/in')), recording);
  });
});

describe('chromium: recordings', () => {
  const browser = suiteBrowser('chromium');

  for (const form of forms) {
    test(`${form.name}: a game saved on the page replays natively to what the page showed`, async () => {
      const page = await openAtTitle(browser(), form.url());
      await page.press('Enter');
      await waitForText(page, 'COMMAND?');
      // An edited entry: "xst", Home, Del gives ST.
      await page.type('xst');
      await pressKeys(page, ['Home', 'Delete', 'Enter']);
      await waitForText(page, 'PRIMARY TARGET:');
      await typeLine(page, 'ra');
      await quitGame(page);
      const shown = await shownText(page);
      assert.match(shown, /COMMAND\? st\n/);

      const file = path.join(scratch, `${form.name.replace(/\W/g, '-')}-saved.x7rec`);
      assert.match(await saveRecording(page, file), /^x7bomber-\d{4}-\d\d-\d\d-\d{6}\.x7rec$/);
      const recording = fs.readFileSync(file, 'utf8');
      // The clock seeded this mission; the recording holds that reading.
      assert.match(recording, /^x7bomber recording 1\n\d+ key Enter\n\d+ clock \d+\.\d\d\n/);
      const replayed = runNative(['--replay', file]);
      assert.equal(replayed.stderr, '');
      assert.equal(replayed.status, 0);
      assert.equal(transcript(replayed.stdout), shown);
      assert.equal(await statusText(page), 'This game is saved as a recording in your downloads.');
      assert.equal(await terminalHasFocus(page), true);

      // A new game keeps the one before to be saved, as it was.
      await pressControl(page, 'New game');
      await waitForText(page, TITLE);
      const before = path.join(scratch, `${form.name.replace(/\W/g, '-')}-before.x7rec`);
      const [download] = await Promise.all([
        page.raw.waitForEvent('download'),
        pressControl(page, 'Save the game before'),
      ]);
      await download.saveAs(before);
      assert.equal(fs.readFileSync(before, 'utf8'), recording);
      await closeClean(page);
    });

    test(`${form.name}: what the page said leaves once the player plays on`, async () => {
      const page = await openAtTitle(browser(), form.url());
      await page.press('Enter');
      await waitForText(page, 'COMMAND?');
      const file = path.join(scratch, `${form.name.replace(/\W/g, '-')}-said.x7rec`);
      await saveRecording(page, file);
      assert.equal(await statusText(page), 'This game is saved as a recording in your downloads.');
      const damaged = path.join(scratch, `${form.name.replace(/\W/g, '-')}-damaged-said.x7rec`);
      fs.writeFileSync(damaged, 'x7bomber recording 1\n0 key Enter\n\n');
      const [chooser] = await Promise.all([
        page.raw.waitForEvent('filechooser'),
        pressControl(page, 'Open recording…'),
      ]);
      await chooser.setFiles(damaged);
      await page.waitFor(() => !document.getElementById('problem').hidden);
      assert.match(await problemText(page), /cannot be replayed: line 3: an empty line\./);
      assert.equal(await terminalHasFocus(page), true);
      await typeLine(page, 'st');
      await waitForText(page, 'PRIMARY TARGET:');
      await waitForIdle(page);
      assert.equal(await statusText(page), '');
      assert.equal(await problemText(page), null);
      await closeClean(page);
    });

    test(`${form.name}: a game stopped by Ctrl+C, saved and opened, goes on as one mission`, async () => {
      const page = await openAtTitle(browser(), form.url());
      await page.evaluate(() => localStorage.removeItem('x7bomber.missions'));
      await page.press('Enter');
      await waitForText(page, 'COMMAND?');
      await typeLine(page, 'st');
      await waitForText(page, 'PRIMARY TARGET:');
      await page.type('ra');
      await page.raw.keyboard.down('Control');
      await page.press('c');
      await page.raw.keyboard.up('Control');
      await page.waitFor(() => window.x7web.ended && window.x7web.idle);
      const file = path.join(scratch, `${form.name.replace(/\W/g, '-')}-broken.x7rec`);
      await saveRecording(page, file);
      assert.match(fs.readFileSync(file, 'utf8'), /key Ctrl-C\n$/);

      await page.evaluate(() => {
        document.getElementById('replay-speed').value = '10';
      });
      await openRecording(page, file);
      // The replay hands over where Ctrl+C stopped the game, with the entry as it stood.
      await page.waitFor(() => !window.x7web.replaying && window.x7web.idle);
      assert.match(await shownText(page), /COMMAND\? ra$/);
      assert.equal(await statusText(page), 'The replay has ended: play on from here.');
      await page.press('Enter');
      await waitForText(page, 'CONTACTS:');
      await quitGame(page);
      const endings = await page.evaluate(() =>
        [...document.querySelectorAll('#history-missions tr')].map((tr) => tr.cells[2].textContent),
      );
      assert.deepEqual(endings, ['quit']);
      await closeClean(page);
    });

    test(`${form.name}: a native recording replays on the page, then the player plays on`, async () => {
      // The first half of the golden game's lines, recorded on pipes.
      const lines = golden.keys.split(/(?<=\n)/);
      const half = Math.floor(lines.length / 2);
      const [first, rest] = [lines.slice(0, half).join(''), lines.slice(half).join('')];
      const file = path.join(scratch, `${form.name.replace(/\W/g, '-')}-native.x7rec`);
      fs.rmSync(file, { force: true });
      const recorded = runNative([...golden.args, '--record', file], first);
      assert.equal(recorded.status, 0, recorded.stderr);

      const page = await openAtTitle(browser(), form.url());
      await openRecording(page, file);
      // The replay has handed over once the game waits for a key with none left to take.
      await waitForIdle(page);
      const replayed = await shownText(page);
      assert.match(replayed, /COMMAND\?/);
      assert.ok(
        golden.out.startsWith(replayed),
        `the replay is the start of ${golden.name}:\n${replayed}`,
      );
      assert.equal(await terminalHasFocus(page), true, 'the terminal has the keys');

      await page.evaluate((k) => window.x7web.input(k), rest.replace(/\n/g, '\r'));
      await waitForIdle(page);
      assert.equal(await shownText(page), golden.out);

      // Saved now, the recording is the whole game: the replayed keys and the new ones.
      const whole = path.join(scratch, `${form.name.replace(/\W/g, '-')}-whole.x7rec`);
      await saveRecording(page, whole);
      const again = runNative(['--replay', whole]);
      assert.equal(again.status, 0, again.stderr);
      assert.equal(transcript(again.stdout), golden.out);
      await closeClean(page);
    });
  }

  // A game in progress is replaced by an opened recording only once the player agrees.
  test('opening a recording over a game in progress asks first', async () => {
    const file = path.join(scratch, 'over-a-game.x7rec');
    fs.rmSync(file, { force: true });
    const start = golden.keys
      .split(/(?<=\n)/)
      .slice(0, 3)
      .join('');
    assert.equal(runNative([...golden.args, '--record', file], start).status, 0);
    const page = await openAtTitle(browser(), forms[0].url());
    await page.press('Enter');
    await waitForText(page, 'COMMAND?');
    await typeLine(page, 'ra');
    await waitForIdle(page);
    const before = await shownText(page);
    for (const agree of [false, true]) {
      const asked = new Promise((resolve) => {
        page.raw.once('dialog', async (dialog) => {
          resolve(dialog.message());
          await (agree ? dialog.accept() : dialog.dismiss());
        });
      });
      const games = await page.evaluate(() => window.x7web.games);
      const [chooser] = await Promise.all([
        page.raw.waitForEvent('filechooser'),
        pressControl(page, 'Open recording…'),
      ]);
      await chooser.setFiles(file);
      assert.equal(await asked, 'Replace the game in progress with over-a-game.x7rec?');
      if (agree) {
        await page.waitFor((n) => window.x7web.games > n, games);
        await waitForIdle(page);
        const replayed = await shownText(page);
        assert.notEqual(replayed, before);
        assert.ok(golden.out.startsWith(replayed), replayed);
      } else {
        await waitForIdle(page);
        assert.equal(await page.evaluate(() => window.x7web.games), games);
        assert.equal(await shownText(page), before);
      }
    }
    await closeClean(page);
  });

  // The game of a paste of megabytes at COMMAND? has a recording of megabytes too, which
  // the page saves like any other and so opens too.
  test('the recording of a paste of megabytes opens and replays', async () => {
    const file = path.join(scratch, 'long-paste.x7rec');
    fs.rmSync(file, { force: true });
    const recorded = runNative(['--seed', '7', '--record', file], `\n${'a'.repeat(600000)}\n`);
    assert.equal(recorded.status, 0, recorded.stderr);
    assert.ok(fs.statSync(file).size > 4 * 1024 * 1024);
    const page = await openAtTitle(browser(), forms[0].url());
    await openRecording(page, file);
    await page.waitFor(() => window.x7web.replaying === false);
    await waitForIdle(page);
    // Not refused. (The browser may not keep a game this long: the page then says so.)
    const problem = await problemText(page);
    assert.ok(problem === null || problem.startsWith('This browser would not keep this game '));
    // The pasted line was taken (its first letters echoed, the rest rung out), and the game
    // answered it and waits at the next prompt, as on pipes.
    const shown = await shownText(page);
    assert.match(shown, /COMMAND\? a{10,}[^\n]*\n[\s\S]*BO {2}TO {2}DROP BOMB\n.*\nCOMMAND\? $/);
    assert.ok(recorded.stdout.endsWith(shown.split('\n').slice(-3).join('\n')));
    await closeClean(page);
  });

  // A file refused, whether the program finds it damaged or the page finds it far too
  // large to read, leaves the game in progress as it was and says why in the page's words.
  const refused = [
    {
      name: 'damaged',
      write: (file) => fs.writeFileSync(file, 'x7bomber recording 1\n0 key Enter\n12 clock\n'),
      says: /^damaged\.x7rec cannot be replayed: line 3: a clock reading must be /,
    },
    {
      name: 'far too large',
      write: (file) => fs.writeFileSync(file, Buffer.alloc(64 * 1024 * 1024, 'x')),
      says: /^far-too-large\.x7rec is far larger than any game's recording, and was not read\.$/,
    },
  ];
  for (const c of refused) {
    test(`a ${c.name} recording is refused and changes nothing`, async () => {
      const file = path.join(scratch, `${c.name.replace(/\W/g, '-')}.x7rec`);
      c.write(file);
      const page = await openAtTitle(browser(), forms[0].url());
      await page.press('Enter');
      await waitForText(page, 'COMMAND?');
      await typeLine(page, 'st');
      await waitForText(page, 'PRIMARY TARGET:');
      await waitForIdle(page);
      const before = await shownText(page);
      const games = await page.evaluate(() => window.x7web.games);
      const [chooser] = await Promise.all([
        page.raw.waitForEvent('filechooser'),
        pressControl(page, 'Open recording…'),
      ]);
      await chooser.setFiles(file);
      await page.waitFor(() => !document.getElementById('problem').hidden);
      assert.match(await problemText(page), c.says);
      assert.equal(await page.evaluate(() => window.x7web.games), games);
      assert.equal(await shownText(page), before);
      assert.equal(await terminalHasFocus(page), true);
      // The same game plays on.
      await typeLine(page, 'ra');
      await waitForIdle(page);
      assert.ok((await shownText(page)).startsWith(`${before}ra\n`));
      await closeClean(page);
    });
  }
});
