// The page's history of missions, as two tabs merge it: each mission once, oldest first, and a
// mission cut off by Ctrl-C that went on and ended listed by its ending alone.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { merged } from './mission_history.js';

const flown = (ended, mission, ending = 'landed', cutOff = false) => ({
  ended,
  target: 'MOSKVA',
  ending,
  seconds: 100,
  bombed: '',
  complexes: 0,
  mission,
  cutOff,
});

test('each mission once, oldest first, from both lists', () => {
  const a = flown(1, 'a');
  const b = flown(2, 'b');
  const c = flown(3, 'c');
  assert.deepEqual(merged([c, a], [b, a]), [a, b, c]);
  assert.deepEqual(merged([], []), []);
});

test('a mission cut off gives way to its ending, in either list', () => {
  const cut = flown(1, 'a', 'quit', true);
  const ended = flown(5, 'a', 'quit');
  const other = flown(3, 'b');
  assert.deepEqual(merged([cut, other], [ended]), [other, ended]);
  assert.deepEqual(merged([ended], [cut, other]), [other, ended]);
  // Cut off again, the later cut stands for it.
  const again = flown(4, 'a', 'quit', true);
  assert.deepEqual(merged([cut], [again]), [again]);
});

test('a mission cut off stays while it has not gone on', () => {
  const cut = flown(4, 'a', 'quit', true);
  const others = [flown(1, 'b'), flown(2, undefined), flown(5, 'c', 'quit', true)];
  assert.deepEqual(merged([cut], others), [others[0], others[1], cut, others[2]]);
  // An earlier flight of the same mission (a recording replayed and played on) is no going on.
  const earlier = flown(2, 'a');
  assert.deepEqual(merged([cut], [earlier]), [earlier, cut]);
});
