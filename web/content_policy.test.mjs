// The page's content security policy, in headless Chromium and Firefox ESR and in both of
// the page's forms: the policy is in the page, the game plays under it with no refusal, and
// what it forbids is refused: a script from another origin, an inline script the page does
// not hold, eval, and a request to another origin.
//
// Needs the built page (make web) and the browsers (see browsers.mjs).
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, describe, test } from 'node:test';

import {
  closeClean,
  openAtTitle,
  pageForms,
  suiteBrowser,
  typeLine,
  waitForIdle,
  waitForText,
} from './test_support.mjs';

const forms = pageForms();

// Another origin: a server on another port, which answers every request with a script that
// marks the page, and counts the requests it gets.
let elsewhere;
let requests = 0;
before(async () => {
  elsewhere = http.createServer((request, response) => {
    ++requests;
    response.writeHead(200, {
      'Content-Type': 'text/javascript',
      'Access-Control-Allow-Origin': '*',
    });
    response.end("window.injected = 'from elsewhere';\n");
  });
  await new Promise((resolve) => elsewhere.listen(0, '127.0.0.1', resolve));
});
after(() => elsewhere?.close());

// The page's policy, from its <meta http-equiv>: directive -> its sources.
const policyOf = (page) =>
  page.evaluate(() => {
    const metas = document.querySelectorAll('meta[http-equiv="Content-Security-Policy"]');
    return [...metas].map((meta) =>
      Object.fromEntries(
        meta.content
          .split(';')
          .map((d) => d.trim().split(/\s+/))
          .filter((words) => words[0] !== '')
          .map(([name, ...sources]) => [name, sources]),
      ),
    );
  });

for (const kind of ['chromium', 'firefox']) {
  describe(`${kind}: the content security policy`, () => {
    const browser = suiteBrowser(kind);

    for (const form of forms) {
      test(`${form.name}: is in the page, which plays under it`, async () => {
        const page = await openAtTitle(browser(), form.url());
        const policies = await policyOf(page);
        assert.equal(policies.length, 1, 'one policy');
        const [policy] = policies;
        assert.deepEqual(policy['default-src'], ["'none'"]);
        for (const [name, sources] of Object.entries(policy)) {
          assert.ok(!sources.includes("'unsafe-eval'"), `${name} allows eval`);
          assert.ok(
            sources.every((s) => !/^(https?:|\*|ws)/.test(s)),
            `${name} allows other origins`,
          );
        }
        assert.ok(!policy['script-src'].includes("'unsafe-inline'"));
        assert.ok(policy['script-src'].some((s) => s.startsWith("'sha256-")));
        // The game plays: the briefing, a command and its answer.
        await page.press('Enter');
        await waitForText(page, 'COMMAND?');
        await typeLine(page, 'st');
        await waitForText(page, 'PRIMARY TARGET:');
        await waitForIdle(page);
        await closeClean(page);
      });

      test(`${form.name}: refuses what it does not allow`, async () => {
        const page = await openAtTitle(browser(), form.url());
        const before = requests;
        const origin = `http://127.0.0.1:${elsewhere.address().port}`;
        // Each act, and what came of it: its outcome and the directives that refused it.
        const acts = await page.evaluate(async (from) => {
          let refusals = [];
          document.addEventListener('securitypolicyviolation', (e) =>
            refusals.push(e.effectiveDirective),
          );
          const attempt = async (act) => {
            refusals = [];
            let outcome;
            try {
              outcome = await act();
            } catch (error) {
              outcome = error.name;
            }
            // A refusal's event comes after the refused act, in a task of its own.
            for (let i = 0; i < 50 && refusals.length === 0; ++i) {
              await new Promise((resolve) => setTimeout(resolve, 10));
            }
            return { outcome, refusals: [...new Set(refusals)] };
          };
          const load = (script) =>
            new Promise((resolve) => {
              script.onload = () => resolve('loaded');
              script.onerror = () => resolve('refused');
              document.head.append(script);
            });
          return {
            external: await attempt(() => {
              const script = document.createElement('script');
              script.src = `${from}/injected.js`;
              return load(script);
            }),
            inline: await attempt(() => {
              const script = document.createElement('script');
              script.textContent = "window.injected = 'inline';";
              document.head.append(script);
              return window.injected ?? 'not run';
            }),
            eval: await attempt(() => eval('1 + 1')),
            function: await attempt(() => new Function('return 2')()),
            fetch: await attempt(async () => (await fetch(`${from}/data`)).status),
            injected: window.injected ?? 'nothing',
          };
        }, origin);
        const scriptSrc = ['script-src', 'script-src-elem'];
        const expected = [
          ['external', 'refused', scriptSrc],
          ['inline', 'not run', scriptSrc],
          ['eval', 'EvalError', ['script-src']],
          ['function', 'EvalError', ['script-src']],
          ['fetch', 'TypeError', ['connect-src']],
        ];
        for (const [act, outcome, directives] of expected) {
          assert.equal(acts[act].outcome, outcome, act);
          assert.ok(acts[act].refusals.length > 0, `${act}: no refusal reported`);
          for (const d of acts[act].refusals) assert.ok(directives.includes(d), `${act}: ${d}`);
        }
        assert.equal(acts.injected, 'nothing');
        assert.equal(requests, before, 'nothing reached the other origin');
        assert.ok(
          page.problems.some((p) => p.startsWith('content security policy:')),
          'refusals are reported as problems',
        );
        await page.close();
      });
    }
  });
}
