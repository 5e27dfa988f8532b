// Key-to-screen time of the web edition against a bare terminal-widget page that echoes each
// key itself, in headless Chromium and Firefox ESR, measured side by side in one run.
//   node key_bench.mjs [--keys N] [--game URL] [--browsers chromium,firefox]
//
// A key's time runs from its keydown event (the event's own time stamp, when the browser
// took the key) to the widget's first render that shows the cursor moved by it. The game
// gets letters at COMMAND? (its line entry echoes each one); the bare page writes back what
// the widget sends. Rounds of keys alternate between the two pages, so that both see the
// same load. Prints the median and the 90th percentile of each, and the ratio of medians;
// exits 1 when the game's median is above 1.25 times the bare page's in a browser.
//
// --game: another page to measure (it must offer window.x7web.terminal under ?test=1 and
// wait at COMMAND? after one key); by default the single file build-web/x7bomber.html.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launch } from './browsers.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..');
const limit = 1.25;

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const keysPerPage = Number(option('keys', '120'));
const gameUrl = option('game', pathToFileURL(path.join(repo, 'build-web', 'x7bomber.html')).href);
const kinds = option('browsers', 'chromium,firefox').split(',');
const roundKeys = 20; // then the line is cleared, unmeasured

// The bare page: the same widget with the same options, echoing what it sends.
function writeEchoPage() {
  const xterm = path.join(here, 'node_modules', '@xterm', 'xterm');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'x7-echo-'));
  fs.copyFileSync(path.join(xterm, 'lib', 'xterm.js'), path.join(dir, 'xterm.js'));
  fs.copyFileSync(path.join(xterm, 'css', 'xterm.css'), path.join(dir, 'xterm.css'));
  fs.writeFileSync(
    path.join(dir, 'echo.html'),
    `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>echo</title>
<link rel="stylesheet" href="xterm.css"><script src="xterm.js"></script></head>
<body style="margin:24px;background:#eef0f3"><div id="terminal"></div><script>
const terminal = new Terminal({ cols: 80, rows: 25, scrollback: 10000, cursorBlink: true,
  cursorStyle: 'underline', fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
  fontSize: 16, theme: { background: '#000000', foreground: '#c0c0c0', cursor: '#c0c0c0' } });
terminal.open(document.getElementById('terminal'));
terminal.onData((data) => terminal.write(data));
terminal.focus();
window.x7web = { terminal };
</script></body></html>
`,
  );
  return { dir, url: pathToFileURL(path.join(dir, 'echo.html')).href };
}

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

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function openPage(browser, url, isGame) {
  const page = await browser.newPage();
  await page.goto(`${url}?test=1&seed=1000`);
  await page.waitFor(() => window.x7web?.terminal !== undefined);
  if (isGame) {
    await page.waitFor(() => {
      const b = window.x7web.terminal.buffer.active;
      for (let y = 0; y < b.length; ++y) {
        if (b.getLine(y).translateToString(true).trim() !== '') return true;
      }
      return false;
    });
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

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const echo = writeEchoPage();
const rows = [];
let failed = false;
try {
  for (const kind of kinds) {
    const browser = await launch(kind);
    try {
      const game = await openPage(browser, gameUrl, true);
      const bare = await openPage(browser, echo.url, false);
      const times = { game: [], bare: [] };
      for (let done = 0; done < keysPerPage; done += roundKeys) {
        for (const [name, page] of [
          ['game', game],
          ['bare', bare],
        ]) {
          // The page measured is brought to the front, as a person would have it.
          await page.raw.bringToFront();
          await round(page, name === 'game');
        }
      }
      times.game = (await game.evaluate(() => window.keyTimes)).slice(0, keysPerPage);
      times.bare = (await bare.evaluate(() => window.keyTimes)).slice(0, keysPerPage);
      const ratio = median(times.game) / median(times.bare);
      if (ratio > limit) failed = true;
      rows.push({ browser: `${browser.name} ${browser.version}`, ...times, ratio });
    } finally {
      await browser.close();
    }
  }
} finally {
  fs.rmSync(echo.dir, { recursive: true, force: true });
}

const ms = (v) => `${v.toFixed(1)} ms`;
console.log(`key-to-screen, ${keysPerPage} keys a page (median, 90th percentile)`);
console.log('| Browser | Game | Bare xterm.js echo | Game / bare (limit 1.25) |');
console.log('|---|---|---|---|');
for (const r of rows) {
  console.log(
    `| ${r.browser} | ${ms(median(r.game))}, ${ms(quantile(r.game, 0.9))} | ` +
      `${ms(median(r.bare))}, ${ms(quantile(r.bare, 0.9))} | ${r.ratio.toFixed(2)} |`,
  );
}
if (failed) {
  console.error(`key_bench: the game is slower than ${limit} times the bare page`);
  process.exit(1);
}
