// A game in a link: what is packed comes back byte for byte, in an address's fragment as it
// stands, and a link that holds no game, a damaged one or one larger than any game says so.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { MAX_RECORDING_BYTES } from './formats.js';
import { LINK_KEY, packLink, unpackLink } from './shared_links.js';

const encode = (text) => new TextEncoder().encode(text);

describe('a game in a link', () => {
  const recording = 'x7bomber recording 1\n0 key Enter\n5 clock 45296.78\n90 key ?\n120 key +\n';

  test('comes back byte for byte, and travels in an address as it is', async () => {
    // Bytes of every value, so that each base64 digit, + and / among them, is taken back.
    const every = Uint8Array.from({ length: 4096 }, (_, i) => (i * 37) % 256);
    for (const bytes of [encode(recording), every, new Uint8Array(0)]) {
      const packed = await packLink(bytes);
      assert.match(packed, /^[A-Za-z0-9_-]*$/, 'base64url with no padding');
      assert.equal(new URLSearchParams(`${LINK_KEY}=${packed}`).get(LINK_KEY), packed);
      assert.deepEqual(await unpackLink(`#${LINK_KEY}=${packed}`), bytes);
    }
  });

  test('is deflated', async () => {
    const long = encode(recording.repeat(100));
    assert.ok((await packLink(long)).length < long.length / 10);
  });

  test('is read from #game= beside other fields, with or without its #', async () => {
    const packed = await packLink(encode(recording));
    for (const hash of [`#x=1&game=${packed}`, `game=${packed}&y=2`]) {
      assert.equal(new TextDecoder().decode(await unpackLink(hash)), recording, hash);
    }
  });

  test('a fragment without the game holds none', async () => {
    for (const hash of ['', '#', '#seed=1', '#games=abc']) {
      assert.equal(await unpackLink(hash), null, hash);
    }
  });

  test('a damaged link is refused', async () => {
    const packed = await packLink(encode(recording));
    for (const damaged of [packed.slice(0, -6), `${packed}%%`, 'AAAA']) {
      await assert.rejects(unpackLink(`#${LINK_KEY}=${damaged}`), /^Error: it is damaged \(.+\)$/);
    }
  });

  test('an empty link holds no game', async () => {
    for (const hash of ['#game=', '#game=&x=1']) {
      await assert.rejects(unpackLink(hash), /^Error: it holds no game$/, hash);
    }
  });

  test('a link that unpacks to more than any game is refused before it is all unpacked', async () => {
    const packed = await packLink(new Uint8Array(MAX_RECORDING_BYTES + 1));
    await assert.rejects(
      unpackLink(`#${LINK_KEY}=${packed}`),
      /^RangeError: it holds more than any game$/,
    );
    const most = await packLink(new Uint8Array(MAX_RECORDING_BYTES));
    assert.equal((await unpackLink(`#${LINK_KEY}=${most}`)).length, MAX_RECORDING_BYTES);
  });
});
