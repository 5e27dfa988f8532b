// make serve's server under Node.js: the page's files with their types, and for every path
// that names no file of the folder an error, after which it serves on.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { serve } from './serve.mjs';

// A request sent as it is written, bytes the client libraries refuse included: the status
// of the answer, its headers and its body.
function rawRequest(port, text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(text, 'latin1'));
    // Against a server that has stopped: it would never answer.
    socket.setTimeout(10_000, () => socket.destroy(new Error(`no answer to ${text}`)));
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('close', () => {
      const reply = Buffer.concat(chunks).toString('latin1');
      const [head, ...body] = reply.split('\r\n\r\n');
      const [statusLine, ...headers] = head.split('\r\n');
      resolve({
        status: Number(statusLine.split(' ')[1]),
        headers: Object.fromEntries(
          headers.map((h) => [
            h.slice(0, h.indexOf(':')).toLowerCase(),
            h.slice(h.indexOf(':') + 2),
          ]),
        ),
        body: body.join('\r\n\r\n'),
      });
    });
  });
}

const get = (port, target, method = 'GET') =>
  rawRequest(port, `${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);

describe('make serve', () => {
  let dir;
  let server;
  let port;
  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'x7-serve-'));
    const site = path.join(dir, 'site');
    fs.mkdirSync(path.join(site, 'xterm'), { recursive: true });
    fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>x</title>\n');
    fs.writeFileSync(path.join(site, 'page.js'), 'export {};\n');
    fs.writeFileSync(path.join(site, 'xterm', 'xterm.css'), '.xterm {}\n');
    fs.writeFileSync(path.join(site, 'x7bomber.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
    fs.writeFileSync(path.join(site, 'notes.txt'), 'not the page\n');
    fs.writeFileSync(path.join(dir, 'secret.html'), 'outside the folder\n');
    server = await serve(site, 0);
    port = server.address().port;
  });
  after(() => {
    server?.close();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  });

  test("serves the page's files with their types and lengths", async () => {
    const cases = [
      ['/', 'text/html; charset=utf-8', '<!doctype html><title>x</title>\n'],
      [
        '/index.html?test=1&seed=1000',
        'text/html; charset=utf-8',
        '<!doctype html><title>x</title>\n',
      ],
      ['/page.js', 'text/javascript; charset=utf-8', 'export {};\n'],
      ['/xterm/xterm.css', 'text/css; charset=utf-8', '.xterm {}\n'],
      ['/%78term/xterm.css', 'text/css; charset=utf-8', '.xterm {}\n'],
      ['/x7bomber.wasm', 'application/wasm', '\0asm'],
    ];
    for (const [target, type, body] of cases) {
      const reply = await get(port, target);
      assert.equal(reply.status, 200, target);
      assert.equal(reply.headers['content-type'], type, target);
      assert.equal(reply.headers['content-length'], String(body.length), target);
      assert.equal(reply.body, body, target);
    }
    const head = await get(port, '/page.js', 'HEAD');
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], '11');
    assert.equal(head.body, '');
  });

  test('answers a path that names no file of the folder with an error, and serves on', async () => {
    const cases = [
      // A NUL, which no file name holds, escaped and as a byte.
      ['/%00.html', 400],
      ['/index.html%00.js', 400],
      ['/\0.html', 400],
      // Escapes that decode to no text.
      ['/%', 400],
      ['/%zz.html', 400],
      ['/%E0%A4%A.html', 400],
      ['/%C0%AF.html', 400],
      // Out of the folder, or nothing there.
      ['/../secret.html', 404],
      ['/..%2fsecret.html', 404],
      ['/%2e%2e/secret.html', 404],
      ['/..%5csecret.html', 404],
      ['//secret.html', 404],
      ['/missing.html', 404],
      ['/index.html/', 404],
      ['/xterm', 404],
      ['/xterm/', 404],
      ['/notes.txt', 404],
      [`/${'a'.repeat(5000)}.html`, 404],
      // Not a path at all.
      ['*', 400],
      ['http://127.0.0.1:1/%00.html', 400],
    ];
    for (const [target, status] of cases) {
      const reply = await get(port, target);
      assert.equal(reply.status, status, JSON.stringify(target));
      assert.notEqual(reply.body, 'outside the folder\n', JSON.stringify(target));
      assert.equal((await get(port, '/page.js')).status, 200, `serving on after ${target}`);
    }
    for (const method of ['POST', 'PUT', 'DELETE']) {
      assert.equal((await get(port, '/', method)).status, 405, method);
    }
    assert.equal((await rawRequest(port, 'not http at all\r\n\r\n')).status, 400);
    assert.equal((await get(port, '/')).status, 200, 'still serving');
  });
});
