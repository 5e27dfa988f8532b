// The maps the web edition's module tells the page's host, in the file it names in
// X7_MAP_FILE: each mission's map once it ended, the very SVG the native program's --map
// draws of the same game; and while a recorded game is replayed, its map so far, never in
// play. Each record is the file's whole content: a header line, then the SVG.
//
// Needs the built module (make web) and the native program (make build), or the ones named
// by X7_WASM and X7_NATIVE.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, test } from 'node:test';

import { native, readGolden, seedOf, site } from './test_support.mjs';
import { KeyQueue, MemoryFile, runProgram } from './wasi_host.js';

const MAP_PATH = '/maps';
const decoder = new TextDecoder();

// The maps file, with every record it held: the file is emptied before each one.
class MapsFile extends MemoryFile {
  records = [];
  truncate() {
    this.#close();
    super.truncate();
  }
  #close() {
    if (this.size > 0) this.records.push(decoder.decode(this.bytes()));
  }
  // Every record, the last one too.
  all() {
    this.#close();
    this.size = 0;
    return this.records.map((text) => {
      const end = text.indexOf('\n');
      const [word, mission, state, length] = text.slice(0, end).split(' ');
      assert.equal(word, 'x7map');
      const svg = text.slice(end + 1);
      assert.equal(Buffer.byteLength(svg), Number(length), 'the length the header gives');
      return { mission: Number(mission), state, svg };
    });
  }
}

let module;
let scratch;
before(async () => {
  module = await WebAssembly.compile(
    fs.readFileSync(process.env.X7_WASM ?? path.join(site, 'x7bomber.wasm')),
  );
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'x7maps-'));
});

// The native program: a golden game recorded, and the maps its --map draws of it.
function nativeMaps(name) {
  const golden = readGolden(name);
  const recording = path.join(scratch, `${name}.x7rec`);
  fs.rmSync(recording, { force: true });
  const played = spawnSync(native, [...golden.args, '--record', recording], {
    input: Buffer.from(golden.keys, 'latin1'),
  });
  assert.equal(played.status, 0, String(played.stderr));
  const out = path.join(scratch, `${name}.svg`);
  for (const f of fs.readdirSync(scratch)) {
    if (f.startsWith(`${name}`) && f.endsWith('.svg')) fs.rmSync(path.join(scratch, f));
  }
  const drawn = spawnSync(native, ['--replay', recording, '--map', out]);
  assert.equal(drawn.status, 0, String(drawn.stderr));
  const maps = [];
  for (let n = 1; fs.existsSync(n === 1 ? out : out.replace(/\.svg$/, `-${n}.svg`)); ++n) {
    maps.push(fs.readFileSync(n === 1 ? out : out.replace(/\.svg$/, `-${n}.svg`), 'utf8'));
  }
  return { golden, recording: fs.readFileSync(recording), maps };
}

// The module run by the page's host on streams that are not a terminal, with `files` and
// `keys`: until it ends, or waits for a key once it has taken them all.
function runModule(args, files, keys = '') {
  return new Promise((resolve, reject) => {
    const queue = new KeyQueue();
    if (keys !== '') queue.push(Buffer.from(keys, 'latin1'));
    runProgram(module, {
      args: ['x7bomber', ...args],
      env: { X7_MAP_FILE: MAP_PATH },
      keys: queue,
      terminal: false,
      files,
      output: () => {},
      waiting: resolve,
    }).then((status) => (status === 0 ? resolve() : reject(new Error(`status ${status}`))), reject);
  });
}

for (const name of ['strike_and_return', 'mission_fuel_again']) {
  test(`${name}: a replay tells its maps so far, then each ended map as --map draws it`, async () => {
    const { recording, maps } = nativeMaps(name);
    const file = new MapsFile();
    const files = new Map([
      ['/game.x7rec', new MemoryFile(recording)],
      [MAP_PATH, file],
    ]);
    await runModule(['--replay', '/game.x7rec'], files);
    const records = file.all();
    const ended = records.filter((r) => r.state === 'ended');
    assert.deepEqual(
      ended.map((r) => r.mission),
      maps.map((_, i) => i + 1),
    );
    ended.forEach((r, i) => assert.ok(r.svg === maps[i], `mission ${i + 1}: the native map`));
    // Before each mission's end, its map so far, which only grows.
    for (const [i, map] of ended.entries()) {
      const flying = records.filter((r) => r.mission === i + 1 && r.state === 'flying');
      assert.ok(flying.length > 0, `mission ${i + 1} was told as it was replayed`);
      const routes = flying.map((r) => r.svg.split('class="route"').length);
      assert.deepEqual(
        routes,
        [...routes].sort((a, b) => a - b),
        'the route grows',
      );
      assert.ok(routes.at(-1) <= map.svg.split('class="route"').length);
      const last = records.findLastIndex((r) => r.mission === i + 1 && r.state === 'flying');
      assert.ok(last < records.indexOf(ended[i]), 'no map so far after the end');
    }
  });
}

test('in play only the ended map is told: nothing of a mission being flown', async () => {
  const { golden, maps } = nativeMaps('strike_and_return');
  assert.equal(seedOf(golden.args), '326');
  const file = new MapsFile();
  await runModule(golden.args, new Map([[MAP_PATH, file]]), golden.keys);
  const records = file.all();
  assert.deepEqual(
    records.map((r) => `${r.mission} ${r.state}`),
    ['1 ended'],
  );
  assert.ok(records[0].svg === maps[0], 'the same map as the native program draws');
});
