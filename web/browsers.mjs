// The browsers the page is tried in, behind one small interface: Debian's Chromium through
// playwright-core, and Debian's Firefox ESR through WebDriver BiDi (puppeteer-core). Shared
// by the browser tests and the key-to-screen benchmark.
//
// CHROMIUM and FIREFOX name the programs; by default `chromium` and `firefox-esr` on PATH.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

const patience = 60_000; // against hangs only

function which(names, variable) {
  if (process.env[variable]) return process.env[variable];
  for (const name of names) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

export const chromiumPath = () => which(['chromium', 'chromium-browser'], 'CHROMIUM');
export const firefoxPath = () => which(['firefox-esr', 'firefox'], 'FIREFOX');

// A page in either browser. `problems` collects script errors, console errors and requests
// that leave the page's own origin.
class Page {
  constructor(raw, kind) {
    this.raw = raw;
    this.kind = kind;
    this.problems = [];
    raw.on('pageerror', (error) => this.problems.push(String(error.message ?? error)));
    raw.on('console', (message) => {
      if (message.type() === 'error') this.problems.push(message.text());
    });
  }

  async goto(url) {
    const { origin, protocol } = new URL(url);
    this.raw.on('request', (request) => {
      const target = new URL(request.url());
      const own =
        protocol === 'file:'
          ? target.href.split('?')[0] === url.split('?')[0]
          : target.origin === origin;
      if (!own && target.protocol !== 'data:') this.problems.push(`fetched ${request.url()}`);
    });
    await this.raw.goto(url);
  }

  // fn(arg) runs in every document the page loads, before the document's own scripts.
  initScript(fn, arg) {
    if (this.kind === 'chromium') return this.raw.addInitScript(fn, arg);
    return this.raw.evaluateOnNewDocument(fn, arg);
  }

  evaluate(fn, arg) {
    return this.raw.evaluate(fn, arg);
  }

  async waitFor(fn, arg) {
    if (this.kind === 'chromium') {
      await this.raw.waitForFunction(fn, arg, { timeout: patience });
    } else {
      await this.raw.waitForFunction(fn, { timeout: patience }, arg);
    }
  }

  // The tab shown in its window, whose timers run unthrottled.
  toFront() {
    return this.raw.bringToFront();
  }

  press(key) {
    return this.raw.keyboard.press(key);
  }

  type(text) {
    return this.raw.keyboard.type(text);
  }

  screenshot(file) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    return this.raw.screenshot({ path: file });
  }

  close() {
    return this.raw.close();
  }
}

// Run in every document: a refusal by the page's content security policy becomes a console
// error, and so one of the page's problems, in both browsers alike.
// It runs in the page, not in Node.js: its `document` is the page's.
function reportPolicyViolations() {
  /* global document */
  document.addEventListener('securitypolicyviolation', (event) => {
    console.error(
      `content security policy: ${event.effectiveDirective} refused ${event.blockedURI || 'inline code'}`,
    );
  });
}

// launch('chromium' | 'firefox') -> { name, newPage(options), newTab(page), close() }.
// newPage's options are playwright's context options (a device descriptor, say); Firefox
// takes a viewport. Each Chromium page has storage of its own; newTab(page) is another tab
// beside `page`, with its storage (in Firefox every page shares one profile's), to be
// closed before it.
export async function launch(kind) {
  if (kind === 'chromium') {
    const executablePath = chromiumPath();
    if (!executablePath) throw new Error('no Chromium found: install it or set CHROMIUM');
    const browser = await chromium.launch({
      executablePath,
      headless: true,
      // Chromium's own sandbox refuses to run as root; every other user keeps it.
      chromiumSandbox: process.getuid?.() !== 0,
      args: [
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    });
    return {
      name: 'Chromium',
      version: browser.version(),
      async newPage(options = { viewport: { width: 1000, height: 860 } }) {
        const context = await browser.newContext(options);
        const page = new Page(await context.newPage(), kind);
        await page.initScript(reportPolicyViolations);
        const close = page.close.bind(page);
        page.close = async () => {
          await close();
          await context.close();
        };
        return page;
      },
      async newTab(beside) {
        const page = new Page(await beside.raw.context().newPage(), kind);
        await page.initScript(reportPolicyViolations);
        return page;
      },
      close: () => browser.close(),
    };
  }
  const executablePath = firefoxPath();
  if (!executablePath) throw new Error('no Firefox found: install firefox-esr or set FIREFOX');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'x7-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath,
    headless: true,
    protocol: 'webDriverBiDi',
    userDataDir: profile,
  });
  return {
    name: 'Firefox',
    version: await browser.version(),
    async newPage(options = { viewport: { width: 1000, height: 860 } }) {
      const raw = await browser.newPage();
      await raw.setViewport(options.viewport);
      const page = new Page(raw, kind);
      await page.initScript(reportPolicyViolations);
      return page;
    },
    async newTab(beside) {
      const page = await this.newPage();
      await page.raw.setViewport(beside.raw.viewport());
      return page;
    },
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
