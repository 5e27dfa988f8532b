// The web edition's figures against a bare page of the same terminal widget, in headless
// Chromium and Firefox ESR, measured side by side in one run:
//   node key_bench.mjs [--figures keys,start,paste] [--keys N] [--starts N] [--paste BYTES]
//                      [--game URL] [--browsers chromium,firefox]
//
// keys: key-to-screen time. A key's time runs from its keydown event (the event's own time
// stamp, when the browser took the key) to the widget's first render that shows the cursor
// moved by it. The game gets letters at COMMAND? (its line entry echoes each one); the bare
// page writes back what the widget sends. Rounds of keys alternate between the two pages,
// so that both see the same load. Goal: the game's median at most 1.25 times the bare page's.
//
// start: from navigation to the title on screen, that is to the first change of the page
// that puts the title's line in the widget's rows, which the next frame shows. The bare page
// writes the bytes the game writes for its title as soon as the widget is open. Loads
// alternate between the two pages, each in a fresh tab. Goal: the game's median at most
// 1.2 times the bare page's.
//
// paste: BYTES (default 1 MiB) of letters pasted at COMMAND?, and on the bare page echoed,
// from the paste to the page idle again (the game has taken every key and the widget shows
// all it wrote), with the gaps between the frames drawn meanwhile, whose longest says how
// long the tab stood frozen. Goal: no gap above 250 ms in the game; the times are reported.
//
// Prints the median and the 90th percentile of each, and the ratio of medians; exits 1 when
// a figure misses its goal in a browser. --game: another page to measure (it must offer
// window.x7web.terminal under ?test=1 and wait at COMMAND? after one key); by default the
// single file build-web/x7bomber.html, whose module also gives the title's bytes.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launch } from './browsers.mjs';
import { KeyQueue, runProgram } from './wasi_host.js';
import { widgetModule } from './widget_module.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..');
const TITLE = '** X-7 BOMBER GAME **';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const figures = option('figures', 'keys,start,paste').split(',');
const keysPerPage = Number(option('keys', '120'));
const startsPerPage = Number(option('starts', '20'));
const pasteBytes = Number(option('paste', String(1 << 20)));
const gameUrl = option('game', pathToFileURL(path.join(repo, 'build-web', 'x7bomber.html')).href);
const kinds = option('browsers', 'chromium,firefox').split(',');
const wasm = path.join(repo, 'build-web', 'site', 'x7bomber.wasm');
const roundKeys = 20; // then the line is cleared, unmeasured

// What the game writes on a terminal before it first waits for a key: the title screen.
async function titleBytes() {
  const module = await WebAssembly.compile(fs.readFileSync(wasm));
  const keys = new KeyQueue();
  const chunks = [];
  let done;
  const shown = new Promise((resolve) => (done = resolve));
  // The program is left waiting for its first key, which never comes.
  runProgram(module, {
    args: ['x7bomber', '--seed', '1000'],
    env: {},
    keys,
    output: (bytes) => chunks.push(bytes),
    waiting: () => done(Buffer.concat(chunks)),
  });
  const bytes = await shown;
  if (!bytes.toString('latin1').includes(TITLE)) throw new Error('the title was not written');
  return bytes;
}

// The bare page, one file as the game's is: the same widget with the same options and style
// sheet, which writes `title` once it is open and then echoes what the widget sends.
function writeBarePage(title) {
  const xterm = path.join(here, 'node_modules', '@xterm', 'xterm');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'x7-bare-'));
  const css = fs.readFileSync(path.join(xterm, 'css', 'xterm.css'), 'utf8');
  // The same build of the widget as the game's page, run the same way.
  const widget = widgetModule(fs.readFileSync(path.join(xterm, 'lib', 'xterm.mjs'), 'utf8'));
  fs.writeFileSync(
    path.join(dir, 'bare.html'),
    `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>bare</title>
<style>${css}</style><script>const { Terminal } = ${widget};</script></head>
<body style="margin:24px;background:#eef0f3"><div id="terminal"></div><script>
const terminal = new Terminal({ cols: 80, rows: 25, scrollback: 10000, cursorBlink: true,
  cursorStyle: 'underline', fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
  fontSize: 16, theme: { background: '#000000', foreground: '#c0c0c0', cursor: '#c0c0c0' } });
terminal.open(document.getElementById('terminal'));
terminal.write(Uint8Array.from(atob(${JSON.stringify(title.toString('base64'))}), (c) => c.charCodeAt(0)));
terminal.onData((data) => terminal.write(data));
terminal.focus();
window.x7web = { terminal };
</script></body></html>
`,
  );
  return { dir, url: pathToFileURL(path.join(dir, 'bare.html')).href };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// --- key-to-screen --------------------------------------------------------------------------

// Installed in a page: for every keydown, the time until a render shows the cursor moved.
function instrument() {
  const terminal = window.x7web.terminal;
  const buffer = () => terminal.buffer.active;
  window.keyTimes = [];
  let pending = null;
  document.addEventListener(
    'keydown',
    (event) => {
      pending = { start: event.timeStamp, x: buffer().cursorX, y: buffer().cursorY };
    },
    true,
  );
  terminal.onRender(() => {
    if (pending === null) return;
    if (buffer().cursorX !== pending.x || buffer().cursorY !== pending.y) {
      window.keyTimes.push(performance.now() - pending.start);
      pending = null;
    }
  });
}

async function openPage(browser, url, isGame) {
  const page = await browser.newPage();
  await page.goto(`${url}?test=1&seed=1000`);
  await page.waitFor(() => window.x7web?.terminal !== undefined);
  await page.waitFor((title) => {
    const b = window.x7web.terminal.buffer.active;
    for (let y = 0; y < b.length; ++y) {
      if (b.getLine(y).translateToString(true).includes(title)) return true;
    }
    return false;
  }, TITLE);
  if (isGame) {
    await page.press('Enter');
    await page.waitFor(() => {
      const b = window.x7web.terminal.buffer.active;
      return b.getLine(b.baseY + b.cursorY).translateToString(true) === 'COMMAND? ';
    });
  }
  await page.evaluate(instrument);
  return page;
}

// One round: roundKeys letters, each after the last was shown, then the line cleared.
async function round(page, isGame) {
  for (let i = 0; i < roundKeys; ++i) {
    const before = await page.evaluate(() => window.keyTimes.length);
    await page.press(String.fromCharCode(97 + (i % 26)));
    await page.waitFor((n) => window.keyTimes.length > n, before);
    await sleep(30 + Math.random() * 20); // away from the frame's phase
  }
  // The clearing key moves the cursor too: its time is waited for and dropped, so that it
  // is neither measured nor taken for the next round's first key.
  const before = await page.evaluate(() => window.keyTimes.length);
  await page.press(isGame ? 'Escape' : 'Enter');
  await page.waitFor((n) => window.keyTimes.length > n, before);
  await page.evaluate(() => window.keyTimes.pop());
}

async function keyTimes(browser, bare) {
  const game = await openPage(browser, gameUrl, true);
  const plain = await openPage(browser, bare.url, false);
  for (let done = 0; done < keysPerPage; done += roundKeys) {
    for (const [page, isGame] of [
      [game, true],
      [plain, false],
    ]) {
      // The page measured is brought to the front, as a person would have it.
      await page.raw.bringToFront();
      await round(page, isGame);
    }
  }
  const times = {
    game: (await game.evaluate(() => window.keyTimes)).slice(0, keysPerPage),
    bare: (await plain.evaluate(() => window.keyTimes)).slice(0, keysPerPage),
  };
  await game.close();
  await plain.close();
  return times;
}

// --- start ----------------------------------------------------------------------------------

// Installed before the page's own scripts: the time of the first change of the document
// after which the widget's rows hold the title.
function watchTitle(title) {
  const observer = new MutationObserver(() => {
    const rows = document.querySelector('.xterm-rows');
    if (rows !== null && rows.textContent.includes(title)) {
      window.titleShown = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
}

// Every load a first visit: Firefox's pages share one profile, where the game kept by the
// page before would be brought back (its screen past the title) in place of a new one.
function forgetKeptGames() {
  localStorage.clear();
}

async function startTime(browser, url) {
  const page = await browser.newPage();
  await page.initScript(forgetKeptGames);
  await page.initScript(watchTitle, TITLE);
  await page.goto(url);
  await page.waitFor(() => window.titleShown !== undefined);
  const time = await page.evaluate(() => window.titleShown);
  await page.close();
  return time;
}

async function startTimes(browser, bare) {
  const times = { game: [], bare: [] };
  for (let i = 0; i < startsPerPage; ++i) {
    times.game.push(await startTime(browser, gameUrl));
    times.bare.push(await startTime(browser, bare.url));
  }
  return times;
}

// --- paste ----------------------------------------------------------------------------------

const FROZEN_LIMIT = 250; // ms: the longest the tab may go without drawing a frame

// In the page: `text` pasted into the terminal, the time until the page is idle again (the
// game's x7web.idle; on the bare page, the widget has written the echo), and the longest
// time between two frames meanwhile.
async function pasteInPage(text) {
  const terminal = window.x7web.terminal;
  let last = performance.now();
  let longest = 0;
  let running = true;
  const frame = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const start = performance.now();
  terminal.input(text, true);
  if ('idle' in window.x7web) {
    await new Promise((resolve) => {
      const check = () => (window.x7web.idle ? resolve() : setTimeout(check, 5));
      check();
    });
  } else {
    // The widget writes in order: an empty write's callback comes once the echo is written.
    await new Promise((resolve) => terminal.write('', resolve));
  }
  running = false;
  return { time: performance.now() - start, longest };
}

async function pasteTimes(browser, bare) {
  const text = 'a'.repeat(pasteBytes);
  const times = {};
  for (const [name, url, isGame] of [
    ['game', gameUrl, true],
    ['bare', bare.url, false],
  ]) {
    const page = await openPage(browser, url, isGame);
    if (isGame) await page.waitFor(() => window.x7web.idle);
    times[name] = await page.evaluate(pasteInPage, text);
    await page.close();
  }
  return times;
}

// --- the run --------------------------------------------------------------------------------

const ms = (v) => `${v.toFixed(1)} ms`;
const spread = (values) => `${ms(median(values))}, ${ms(quantile(values, 0.9))}`;

// Each figure: its title, its table's head, a row of it, and whether the row meets its goal.
const ratioFigure = (title, bare, limit, measure) => ({
  title: `${title} (median, 90th percentile)`,
  head: `| Browser | Game | ${bare} | Game / bare (limit ${limit}) |`,
  measure,
  row: (r) => {
    const ratio = median(r.game) / median(r.bare);
    return {
      text: `${spread(r.game)} | ${spread(r.bare)} | ${ratio.toFixed(2)}`,
      ok: ratio <= limit,
    };
  },
});
const FIGURES = {
  keys: ratioFigure(
    `key-to-screen, ${keysPerPage} keys a page`,
    'Bare widget echo',
    1.25,
    keyTimes,
  ),
  start: ratioFigure(
    `navigation to the title on screen, ${startsPerPage} loads a page`,
    'Bare widget writing the title',
    1.2,
    startTimes,
  ),
  paste: {
    title: `a paste of ${pasteBytes} bytes at COMMAND? (until idle; the longest gap between frames)`,
    head: `| Browser | Game | Bare widget echo | Game's longest gap (limit ${FROZEN_LIMIT} ms) |`,
    measure: pasteTimes,
    row: (r) => ({
      text:
        `${ms(r.game.time)}; ${ms(r.game.longest)} | ${ms(r.bare.time)}; ${ms(r.bare.longest)} | ` +
        `${(r.game.longest / FROZEN_LIMIT).toFixed(2)}`,
      ok: r.game.longest <= FROZEN_LIMIT,
    }),
  },
};
for (const name of figures) {
  if (!FIGURES[name]) {
    console.error(`key_bench: no figure '${name}' (${Object.keys(FIGURES).join(', ')})`);
    process.exit(2);
  }
}

const bare = writeBarePage(await titleBytes());
const rows = Object.fromEntries(figures.map((name) => [name, []]));
const missed = [];
try {
  for (const kind of kinds) {
    const browser = await launch(kind);
    try {
      for (const name of figures) {
        const row = FIGURES[name].row(await FIGURES[name].measure(browser, bare));
        if (!row.ok) missed.push(`${name} in ${browser.name}`);
        rows[name].push(`| ${browser.name} ${browser.version} | ${row.text} |`);
      }
    } finally {
      await browser.close();
    }
  }
} finally {
  fs.rmSync(bare.dir, { recursive: true, force: true });
}

for (const name of figures) {
  console.log(`\n${FIGURES[name].title}`);
  console.log(FIGURES[name].head);
  console.log('|---|---|---|---|');
  for (const row of rows[name]) console.log(row);
}
if (missed.length > 0) {
  console.error(`key_bench: a goal missed: ${missed.join(', ')}`);
  process.exit(1);
}
