// The page's reading of the program's files: the sample files of tests/formats, which the
// program's own tests read too, and what the page makes of a recording beyond them.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  beforeBreak,
  trailingTyped,
  dueAtOnce,
  missionKey,
  eventCount,
  lastSeed,
  lineEnds,
  missionOf,
  readRecording,
  readRefusal,
} from './formats.js';

// The sample files; X7_FORMATS names them where this test runs away from the tree (the
// mutation run's copy of web/).
const formats =
  process.env.X7_FORMATS ??
  path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'tests', 'formats');
const samples = (folder, extension) =>
  fs
    .readdirSync(path.join(formats, folder))
    .filter((name) => name.endsWith(extension))
    .sort()
    .map((name) => {
      const base = path.join(formats, folder, name.slice(0, -extension.length));
      return {
        name,
        text: fs.readFileSync(`${base}${extension}`, 'utf8'),
        reading: fs.readFileSync(`${base}.reading`, 'utf8'),
      };
    });

// A recording's reading in the form of its .reading file.
function recordingReading(text) {
  const read = readRecording(text);
  if (read.refused !== undefined) return `refused ${read.refused}\n`;
  const times = read.events.map((e) => ` ${e.ms}`).join('');
  return `events ${eventCount(text)}\ntimes${times}\nseed ${lastSeed(text) ?? 'none'}\n`;
}

describe('the sample recordings', () => {
  const cases = samples('recordings', '.x7rec');
  test('there are good ones and bad ones', () => {
    const refused = cases.filter((c) => c.reading.startsWith('refused'));
    assert.ok(refused.length >= 10 && cases.length - refused.length >= 5);
  });
  for (const c of cases) {
    test(c.name, () => assert.equal(recordingReading(c.text), c.reading));
  }
});

describe('the sample logs of missions', () => {
  for (const c of samples('history', '.tsv')) {
    test(c.name, () => {
      const lines = c.text.split('\n');
      assert.equal(lines.pop(), '', 'the log ends with a line end');
      const expected = c.reading.split('\n').slice(0, -1);
      assert.equal(lines.length, expected.length);
      lines.forEach((line, i) => {
        const mission = missionOf(line);
        if (expected[i] === 'not a mission') {
          assert.equal(mission, null, `line ${i + 1}`);
          return;
        }
        const [target, ending, seconds, bombed, complexes, recording] = expected[i].split('\t');
        assert.deepEqual(
          mission,
          {
            target,
            ending,
            seconds: Number(seconds),
            bombed,
            complexes: Number(complexes),
            recording,
          },
          `line ${i + 1}`,
        );
      });
    });
  }
});

describe('a recording replayed from where it was', () => {
  const recording = 'x7bomber recording 1\n0 key Enter\n5 clock 45296.78\n90 key q\n120 key u\n';
  const cases = [
    { count: 0, times: [0, 5, 90, 120] },
    { count: 1, times: [0, 5, 90, 120] },
    { count: 2, times: [0, 0, 85, 115] },
    { count: 4, times: [0, 0, 0, 0] },
    { count: 9, times: [0, 0, 0, 0] },
  ];
  for (const c of cases) {
    test(`the first ${c.count} events at once, the rest at their pace`, () => {
      const moved = dueAtOnce(recording, c.count);
      assert.deepEqual(
        readRecording(moved).events.map((e) => e.ms),
        c.times,
      );
      // Only the times change.
      assert.equal(moved.replace(/^\d+ /gm, ''), recording.replace(/^\d+ /gm, ''));
    });
  }
  test('times with leading zeros and CR LF line ends are moved alike', () => {
    const text = 'x7bomber recording 1\r\n0010 key Enter\r\n0030 key a\r\n';
    assert.equal(dueAtOnce(text, 1), 'x7bomber recording 1\r\n0 key Enter\r\n20 key a\r\n');
  });
  test('a recording the program would not take, or of no events, is left as it is', () => {
    for (const text of [
      'x7bomber recording 1\n10 key Enter\n5 key a\n',
      'x7bomber recording 1\n',
    ]) {
      assert.equal(dueAtOnce(text, 1), text);
    }
  });
});

describe('a game stopped by Ctrl-C, as it stood before', () => {
  const game = 'x7bomber recording 1\n0 key Enter\n5 clock 45296.78\n90 key r\n95 key a\n';
  const cases = [
    { text: `${game}99 key Ctrl-C\n`, before: game },
    { text: `${game}99 key Ctrl-C\r\n`, before: game },
    { text: 'x7bomber recording 1\n7 key Ctrl-C\n', before: 'x7bomber recording 1\n' },
    { text: game, before: null },
    { text: `${game}99 key Ctrl-C\n100 key Enter\n`, before: null },
    { text: `${game}99 key Ctrl-C`, before: null },
    { text: 'x7bomber recording 1\n', before: null },
    { text: '', before: null },
  ];
  for (const c of cases) {
    test(JSON.stringify(c.text.slice(-16)), () => assert.equal(beforeBreak(c.text), c.before));
  }
});

describe('the characters typed at the end of a recording', () => {
  const head = 'x7bomber recording 1\n0 key Enter\n5 clock 45296.78\n';
  const edited = `${head}9 key x\n9 key Backspace\n`;
  const cases = [
    { text: `${head}9 key n\n9 key a\n`, typed: 'na', before: head },
    { text: `${head}9 key n\n9 key Space\n9 key ?\n`, typed: 'n ?', before: head },
    { text: `${edited}9 key s\n9 key t\n`, typed: 'st', before: edited },
    { text: `${head}9 key n\n9 key Enter\n`, typed: '' },
    { text: `${head}9 key Left\n`, typed: '' },
    { text: `${head}9 key code 65\n`, typed: '' },
    { text: head, typed: '' },
  ];
  for (const c of cases) {
    test(JSON.stringify(c.text.slice(head.length)), () => {
      assert.deepEqual(trailingTyped(c.text), { typed: c.typed, before: c.before ?? c.text });
    });
  }
  test('the whole recording typed, with CR LF line ends', () => {
    const text = 'x7bomber recording 1\r\n0 key a\r\n1 key b\r\n';
    assert.deepEqual(trailingTyped(text), { typed: 'ab', before: 'x7bomber recording 1\r\n' });
  });
});

describe('the key of the last mission of a recording', () => {
  const start = 'x7bomber recording 1\n0 key Enter\n5 clock 45296.78\n90 key r\n95 key a\n';
  const key = missionKey(start);
  test('is the same at any pace, and as the mission goes on', () => {
    assert.match(key, /^2 45296\.78 [0-9a-f]{8}$/);
    assert.equal(missionKey(dueAtOnce(start, 4)), key);
    assert.equal(missionKey(start.replace(/^(\d+) /gm, '7$1 ')), key);
    assert.equal(missionKey(`${start}99 key Ctrl-C\n`), key);
  });
  test('differs for another game, another reading or another mission', () => {
    const others = [
      start.replace('0 key Enter', '0 key Space'),
      start.replace('45296.78', '45296.79'),
      start.replace('0 key Enter\n', '0 key Enter\n1 key Enter\n'),
      `${start}99 key y\n100 clock 45300.00\n`,
      `x7bomber recording 1\n0 key Enter\n1 clock 1.00\n2 key y\n${start.slice(21)}`,
    ];
    const keys = new Set([key, ...others.map(missionKey)]);
    assert.equal(keys.size, others.length + 1);
  });
  test('is null before the first mission', () => {
    assert.equal(missionKey('x7bomber recording 1\n0 key Enter\n'), null);
    assert.equal(missionKey('x7bomber recording 1\n'), null);
  });
});

describe('a recording the program would not take', () => {
  const refused = 'x7bomber recording 1\n5 clock 45296.78\n4 key a\n';
  test('has no events and no seed', () => {
    assert.deepEqual(readRecording(refused), { refused: 3 });
    assert.equal(eventCount(refused), 0);
    assert.equal(lastSeed(refused), null);
  });
});

describe('a recording as it is written', () => {
  const encode = (text) => new TextEncoder().encode(text);
  const cases = [
    { piece: '', ends: 0 },
    { piece: '5 key a', ends: 0 },
    { piece: '\n', ends: 1 },
    { piece: 'x7bomber recording 1\n', ends: 1 },
    { piece: '\n\n', ends: 2 },
    { piece: '5 key a\n6 key b\n7 key', ends: 2 },
    { piece: '\n5 key a\n6 key b\n', ends: 3 },
  ];
  for (const c of cases) {
    test(`${JSON.stringify(c.piece)} holds ${c.ends} line ends`, () => {
      assert.equal(lineEnds(encode(c.piece)), c.ends);
    });
  }
});

describe('the program refusing to start, as it tells its host', () => {
  const cases = [
    {
      text: 'recording\t3\tan empty line\n',
      read: { what: 'recording', line: 3, why: 'an empty line' },
    },
    {
      text: "option\t\t'--seed 1e9' is not a seed\n",
      read: { what: 'option', line: null, why: "'--seed 1e9' is not a seed" },
    },
    {
      text: "run\t\t'/in' exists; remove it first\n",
      read: { what: 'run', line: null, why: "'/in' exists; remove it first" },
    },
    { text: 'recording\t3\tan empty line', read: null },
    { text: 'game\t3\tan empty line\n', read: null },
    { text: 'rerun\t\tan empty line\n', read: null },
    { text: '', read: null },
    { text: "x7bomber: '/in' exists\n", read: null },
    { text: 'recording\t3\t\n', read: null },
    { text: 'recording\tthree\tan empty line\n', read: null },
    { text: 'recording\t3\tan empty line\nsomething after it\n', read: null },
  ];
  for (const c of cases) {
    test(JSON.stringify(c.text), () => assert.deepEqual(readRefusal(c.text), c.read));
  }
});
