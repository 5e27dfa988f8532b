// Serves the web edition's folder on the loopback address only, as any static host would: a
// content type and length, and no other header (the page needs none).
//   node serve.mjs DIR [PORT]      PORT 0 picks a free one; the address is printed
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.map': 'application/json',
};

// The file under `base` that a request's path names, or a status to answer instead: 400 for
// a path that is no name (a bad escape, a NUL, which no file name holds), 404 for one that
// climbs out of `base`.
function fileFor(base, url) {
  let name;
  try {
    // A path (the usual request), or a whole URL; '//x' is the path /x, not a host.
    const whole = url.startsWith('/') ? new URL(`http://localhost${url}`) : new URL(url);
    name = decodeURIComponent(whole.pathname);
  } catch {
    return { status: 400 };
  }
  if (name.includes('\0')) return { status: 400 };
  const file = path.join(base, name.endsWith('/') ? `${name}index.html` : name);
  if (file !== base && !file.startsWith(base + path.sep)) return { status: 404 };
  return { file };
}

export function serve(root, port = 8080) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    const fail = (code) => {
      response.writeHead(code, { 'Content-Type': 'text/plain' });
      response.end(`${code}\n`);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return fail(405);
    const { file, status } = fileFor(base, request.url);
    if (file === undefined) return fail(status);
    const type = types[path.extname(file)];
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile() || !type) return fail(404);
      response.writeHead(200, { 'Content-Type': type, 'Content-Length': stat.size });
      if (request.method === 'HEAD') return response.end();
      // A file that went away or cannot be read after its headers: the reply is cut short.
      fs.createReadStream(file)
        .on('error', () => response.destroy())
        .pipe(response);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] !== undefined && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [root, port] = process.argv.slice(2);
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    console.error('usage: node serve.mjs DIR [PORT]  (DIR holds the built page: make web)');
    process.exit(2);
  }
  const server = await serve(root, port === undefined ? 8080 : Number(port));
  console.log(`x7bomber: http://127.0.0.1:${server.address().port}/  (Ctrl-C stops)`);
}
