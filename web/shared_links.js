// A game in a link: the address's fragment #game= holds its recording, deflated
// (CompressionStream's deflate-raw) and in base64url, so that a link replays the whole game
// in any copy of the page and the recording never reaches a server.
import { MAX_RECORDING_BYTES } from './formats.js';

export const LINK_KEY = 'game';

export async function packLink(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const packed = new Uint8Array(await new Response(stream).arrayBuffer());
  let binary = '';
  for (const byte of packed) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The recording of a link, or null for a fragment without #game=; throws, saying why, for a
// link that holds no game, one that is damaged and one that holds more than any game.
export async function unpackLink(hash) {
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  const packed = fragment.get(LINK_KEY);
  if (packed === null) return null;
  if (packed === '') throw new Error('it holds no game');
  const chunks = [];
  try {
    const binary = atob(packed.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    let size = 0;
    for (const reader = stream.getReader(); ;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > MAX_RECORDING_BYTES) throw new RangeError('it holds more than any game');
      chunks.push(value);
    }
  } catch (error) {
    throw error instanceof RangeError
      ? error
      : new Error(`it is damaged (${error.message ?? error})`);
  }
  return new Uint8Array(await new Blob(chunks).arrayBuffer());
}
