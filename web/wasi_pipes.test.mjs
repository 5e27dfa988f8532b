// The web edition's module under Node.js's WASI, on pipes, against the native program: the
// same seed and keys must give the same bytes. The module computes the game's extended
// precision in binary128 where the native program uses the x87 format, so a rounding to
// single that fell differently would show here as a different transcript.
//
// Every golden transcript, the fuzz corpus and the benchmark's long session, and
// X7_GENERATED_SCRIPTS (default 300) key scripts made from a fixed seed. A script that
// differs is kept in X7_ARTIFACTS (default build-web/test-artifacts) with both outputs.
//
// Needs the built module (make web) and the native program (make build), or the ones named
// by X7_WASM and X7_NATIVE.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  artifacts,
  goldenNames,
  hundredthsPerDay,
  native,
  readGolden,
  repo,
  site,
  transcripts,
} from './test_support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const wasm = process.env.X7_WASM ?? path.join(site, 'x7bomber.wasm');
const generatedCount = Number(process.env.X7_GENERATED_SCRIPTS ?? 300);

// Runs a program with `keys` written into its standard input pipe; resolves to what it wrote
// on its standard output pipe, and its status.
function run(command, args, keys) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [];
    const err = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.on('error', reject);
    child.on('close', (status) =>
      resolve({
        status,
        stdout: Buffer.concat(out),
        stderr: Buffer.concat(err).toString(),
      }),
    );
    child.stdin.on('error', () => {}); // a game that ended early leaves keys unread
    child.stdin.end(keys);
  });
}

const runNative = (args, keys) => run(native, args, keys);
const runModule = (args, keys) =>
  run(process.execPath, ['--no-warnings', path.join(here, 'wasi_run.mjs'), wasm, ...args], keys);

// At most `limit` of the calls at once.
async function pool(items, limit, work) {
  const results = new Array(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const i = next++;
      results[i] = await work(items[i], i);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  return results;
}
const parallel = Math.max(1, Math.min(8, os.availableParallelism?.() ?? os.cpus().length));

// --- key scripts ------------------------------------------------------------------------

// A small generator with a seed of its own, so that a failing script is made again.
function generator(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  const pick = (list) => list[int(list.length)];
  const letters = (n) =>
    Array.from({ length: n }, () => String.fromCharCode(65 + int(26))).join('');
  const number = (low, high, decimals) => (low + next() * (high - low)).toFixed(decimals);
  return { next, int, pick, letters, number };
}

const cities = [
  'ar',
  'as',
  'ki',
  'le',
  'mo',
  'mu',
  'se',
  'sv',
  'vo',
  'ye',
  'th',
  'du',
  'kh',
  'ko',
  'li',
  'oc',
  'od',
  'on',
  'pe',
  'pi',
  'po',
  'ps',
  'ro',
  'sa',
  'sy',
  'ta',
  'tb',
  'uk',
  'vi',
  'vy',
];

// One command and the answers it asks for, drawn from what a player types, bad input too.
function command(g) {
  const pick = g.int(20);
  switch (pick) {
    case 0:
    case 1:
      return `co\n${g.number(0, 360, g.int(3))}\n`;
    case 2:
      return `al\n${g.pick([g.number(0, 40000, 0), g.number(-100, 100, 1), '1E5'])}\n`;
    case 3:
    case 4:
    case 5:
    case 6: // seconds, minutes, hours: a few minutes mostly
      return (
        `au\n${g.pick(['', g.int(300)])},${g.pick(['', '', g.int(30)])},` +
        `${g.pick(['', '', '', '', '1', g.number(0, 1, 1)])}\n`
      );
    case 7:
      return 'ra\n';
    case 8:
      return `na\n${g.pick(cities)}\n`;
    case 9:
      return 'se\n';
    case 10:
      return 'ev\n';
    case 11:
      return 'ec\n';
    case 12:
      return `ph\n${g.pick(['m', 's', g.pick(cities)])}\n`;
    case 13:
      return `ar\n${g.letters(5)}\n`;
    case 14:
      return `bo\n${g.pick(cities)}\n`;
    case 15:
      return `qu\n${g.pick(['n', 'x'])}\n`;
    case 16:
      return `${g.letters(2)}\n`;
    case 17:
      return `${g.pick(['', ' ', '\x1b', 'co\x08\x08st', 'st\x7f\x7fra'])}\n`;
    case 18:
      return 'st\n';
    default:
      return `au\n,,${g.int(2) + 1}\n`;
  }
}

// A clock reading in hundredths as --seed takes it: seconds, a point, two digits.
const seedText = (hundredths) =>
  `${Math.floor(hundredths / 100)}.${String(hundredths % 100).padStart(2, '0')}`;

function generatedScripts(count) {
  const g = generator(20240613);
  return Array.from({ length: count }, (_, i) => {
    const seed = seedText(g.int(hundredthsPerDay));
    let keys = '\n';
    const steps = 20 + g.int(100);
    for (let s = 0; s < steps; ++s) {
      keys += command(g);
      // Read at COMMAND? as an unknown command, at GO AGAIN as yes: play goes on.
      if (g.int(4) === 0) keys += 'y\n';
    }
    if (g.int(2) === 0) keys += 'qu\ny\n';
    return { name: `generated ${i}`, args: ['--seed', seed], keys: Buffer.from(keys, 'latin1') };
  });
}

// The fuzz corpus: the first three bytes pick the clock that seeds the missions.
function corpusScripts() {
  const dir = path.join(repo, 'fuzz', 'corpus');
  return fs
    .readdirSync(dir)
    .sort()
    .map((name) => {
      const data = fs.readFileSync(path.join(dir, name));
      const clock = ((data[0] << 16) | (data[1] << 8) | data[2]) % hundredthsPerDay;
      return {
        name: `fuzz/corpus/${name}`,
        args: ['--seed', seedText(clock)],
        keys: data.subarray(3),
      };
    });
}

// As bytes: the keys as read (one character a byte), the output as the file holds it.
function goldenScripts() {
  return goldenNames().map((name) => {
    const { args, keys } = readGolden(name);
    return {
      name: `tests/transcripts/${name}`,
      args,
      keys: Buffer.from(keys, 'latin1'),
      expected: fs.readFileSync(path.join(transcripts, `${name}.out`)),
    };
  });
}

// --- the comparisons --------------------------------------------------------------------

test('the programs to compare are built', () => {
  assert.ok(fs.existsSync(wasm), `${wasm} is missing: make web`);
  assert.ok(fs.existsSync(native), `${native} is missing: make build`);
});

test('under WASI on pipes the module writes each golden transcript', async () => {
  const scripts = goldenScripts();
  assert.ok(scripts.length > 0);
  const results = await pool(scripts, parallel, (s) => runModule(s.args, s.keys));
  scripts.forEach((s, i) => {
    assert.equal(results[i].stderr, '', s.name);
    assert.equal(results[i].status, 0, s.name);
    assert.ok(results[i].stdout.equals(s.expected), `${s.name}: not the golden transcript`);
  });
});

function keep(script, a, b) {
  const dir = path.join(artifacts, 'wasi-differs', script.name.replace(/[^\w.-]+/g, '_'));
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'args'), `${script.args.join(' ')}\n`);
  fs.writeFileSync(path.join(dir, 'keys'), script.keys);
  fs.writeFileSync(path.join(dir, 'native.out'), a.stdout);
  fs.writeFileSync(path.join(dir, 'wasm.out'), b.stdout);
  return dir;
}

test(
  `module and native program agree byte for byte: the fuzz corpus, the long session and ` +
    `${generatedCount} generated scripts`,
  async () => {
    const scripts = [
      ...corpusScripts(),
      {
        name: 'bench/long_session',
        args: ['--seed', '45296.78'],
        keys: fs.readFileSync(path.join(repo, 'bench', 'long_session.keys')),
      },
      ...generatedScripts(generatedCount),
    ];
    const differing = [];
    let prompts = 0;
    await pool(scripts, parallel, async (s) => {
      const [a, b] = await Promise.all([runNative(s.args, s.keys), runModule(s.args, s.keys)]);
      assert.equal(b.stderr, '', s.name);
      prompts += a.stdout.toString('latin1').split('COMMAND?').length - 1;
      if (a.status !== b.status || !a.stdout.equals(b.stdout)) differing.push(keep(s, a, b));
    });
    assert.deepEqual(differing, [], 'transcripts that differ, kept with both outputs');
    // The scripts play far into the game, not just to its first prompt.
    assert.ok(prompts > 20 * scripts.length, `${prompts} prompts in ${scripts.length} scripts`);
  },
);
