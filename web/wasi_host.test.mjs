// The WASI host alone, under Node.js: each group of imports called on a memory of the test's
// own, as the program would call them, and then the built module run by the host.
//
// The last group needs the built module (make web), or the one X7_WASM names, and the native
// program (make build, or X7_NATIVE).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { native, site } from './test_support.mjs';
import { KeyQueue, MemoryFile, Suspend, WasiHost, runProgram } from './wasi_host.js';

const ESUCCESS = 0;
const EBADF = 8;
const EEXIST = 20;
const EINVAL = 28;
const EISDIR = 31;
const ENOENT = 44;
const ENOSYS = 52;
const ENOTDIR = 54;
const ESPIPE = 70;
const ENOTCAPABLE = 76;

const RIGHT_FD_READ = 1n << 1n;
const RIGHT_FD_WRITE = 1n << 6n;
const OFLAGS_CREAT = 1;
const OFLAGS_DIRECTORY = 2;
const OFLAGS_EXCL = 4;
const OFLAGS_TRUNC = 8;

const EVENTTYPE_CLOCK = 0;
const EVENTTYPE_FD_READ = 1;
const EVENTTYPE_FD_WRITE = 2;

const encode = (text) => new TextEncoder().encode(text);
const decode = (bytes) => new TextDecoder().decode(bytes);

// A host on a memory of its own, with every import group's functions in `call`, and a
// bump allocator over that memory for the structures the calls read and write.
function setup(options = {}) {
  const memory = new WebAssembly.Memory({ initial: 2 });
  const output = [];
  const keys = new KeyQueue();
  let waits = 0;
  const host = new WasiHost({
    args: [],
    env: {},
    keys,
    output: (bytes) => output.push(bytes),
    waiting: () => ++waits,
    files: new Map(),
    sliceMs: Infinity,
    ...options,
  });
  host.attach(memory);
  const call = {
    ...host.argsAndEnvironment(),
    ...host.clocks(),
    ...host.descriptors(),
    ...host.polling(),
    ...host.process(),
  };
  let free = 1024;
  const alloc = (size) => {
    const at = free;
    free += (size + 7) & ~7;
    return at;
  };
  const view = () => new DataView(memory.buffer);
  const bytes = (at, length) => new Uint8Array(memory.buffer, at, length);
  const u32 = (at) => view().getUint32(at, true);
  const u64 = (at) => view().getBigUint64(at, true);
  // An iovec array over buffers of the given lengths: [iovs, [buffer addresses]].
  const iovecs = (lengths) => {
    const iovs = alloc(8 * lengths.length);
    const buffers = lengths.map((length, i) => {
      const at = alloc(length);
      view().setUint32(iovs + 8 * i, at, true);
      view().setUint32(iovs + 8 * i + 4, length, true);
      return at;
    });
    return [iovs, buffers];
  };
  const string = (text) => {
    const data = encode(text);
    const at = alloc(data.length);
    bytes(at, data.length).set(data);
    return [at, data.length];
  };
  return {
    host,
    call,
    keys,
    output,
    waits: () => waits,
    alloc,
    view,
    bytes,
    u32,
    u64,
    iovecs,
    string,
  };
}

// fd_write of `texts` to `fd`, one iovec each: the call's result and the count written.
function write(h, fd, texts) {
  const [iovs, buffers] = h.iovecs(texts.map((t) => encode(t).length));
  texts.forEach((t, i) => h.bytes(buffers[i], encode(t).length).set(encode(t)));
  const written = h.alloc(4);
  return { result: h.call.fd_write(fd, iovs, texts.length, written), written: h.u32(written) };
}

// fd_read from `fd` into iovecs of `lengths`: the call's result and the text read.
function read(h, fd, lengths) {
  const [iovs, buffers] = h.iovecs(lengths);
  const count = h.alloc(4);
  const result = h.call.fd_read(fd, iovs, lengths.length, count);
  if (result !== ESUCCESS) return { result };
  let left = h.u32(count);
  let text = '';
  lengths.forEach((length, i) => {
    const n = Math.min(left, length);
    text += decode(h.bytes(buffers[i], n));
    left -= n;
  });
  return { result, text };
}

// path_open in the preopened directory: the call's result and the new descriptor.
function open(h, name, oflags, rights) {
  const [at, length] = h.string(name);
  const fd = h.alloc(4);
  const result = h.call.path_open(3, 0, at, length, oflags, rights, 0n, 0, fd);
  return { result, fd: h.u32(fd) };
}

// poll_oneoff over `subs` ({ type, userdata, fd } or { type: clock, ns, abstime }): the
// call's result, or the events as { userdata, error, type, nbytes }.
function poll(h, subs) {
  const at = h.alloc(48 * subs.length);
  const v = h.view();
  subs.forEach((s, i) => {
    const base = at + 48 * i;
    v.setBigUint64(base, s.userdata ?? BigInt(i), true);
    v.setUint8(base + 8, s.type);
    if (s.type === EVENTTYPE_CLOCK) {
      v.setUint32(base + 16, s.clock ?? 1, true);
      v.setBigUint64(base + 24, s.ns, true);
      v.setUint16(base + 40, s.abstime ? 1 : 0, true);
    } else {
      v.setUint32(base + 16, s.fd, true);
    }
  });
  const events = h.alloc(32 * subs.length);
  h.bytes(events, 32 * subs.length).fill(0xee); // each event must be written whole
  const count = h.alloc(4);
  const result = h.call.poll_oneoff(at, events, subs.length, count);
  if (result !== ESUCCESS) return { result };
  return {
    result,
    events: Array.from({ length: h.u32(count) }, (_, i) => {
      const e = events + 32 * i;
      return {
        userdata: h.u64(e),
        error: v.getUint16(e + 8, true),
        type: v.getUint8(e + 10),
        nbytes: h.u64(e + 16),
        flags: v.getUint16(e + 24, true),
      };
    }),
  };
}

const ms = (n) => BigInt(Math.round(n * 1e6));
const stdinRead = { type: EVENTTYPE_FD_READ, fd: 0 };

describe('arguments and environment', () => {
  test('are laid out as NUL-ended strings with their pointers and sizes', () => {
    const args = ['x7bomber', '--seed', 'Ü 1'];
    const env = { X7_UTC_OFFSET_MINUTES: '-60', LANG: 'de_DE.UTF-8' };
    const h = setup({ args, env });
    for (const [list, sizes, get] of [
      [args, 'args_sizes_get', 'args_get'],
      [Object.entries(env).map(([k, v]) => `${k}=${v}`), 'environ_sizes_get', 'environ_get'],
    ]) {
      const count = h.alloc(4);
      const size = h.alloc(4);
      assert.equal(h.call[sizes](count, size), ESUCCESS);
      assert.equal(h.u32(count), list.length);
      const total = list.reduce((n, s) => n + encode(s).length + 1, 0);
      assert.equal(h.u32(size), total, 'UTF-8 bytes, a NUL after each');
      const pointers = h.alloc(4 * list.length);
      const data = h.alloc(total);
      assert.equal(h.call[get](pointers, data), ESUCCESS);
      assert.equal(h.u32(pointers), data);
      const strings = list.map((_, i) => {
        const at = h.u32(pointers + 4 * i);
        const end = h.bytes(at, total - (at - data)).indexOf(0);
        return decode(h.bytes(at, end));
      });
      assert.deepEqual(strings, list);
      assert.equal(h.bytes(data, total)[total - 1], 0);
    }
  });
});

describe('clocks', () => {
  test('read the time of day and a monotonic clock in nanoseconds', () => {
    const h = setup();
    const time = h.alloc(8);
    const before = BigInt(Date.now()) * 1_000_000n;
    assert.equal(h.call.clock_time_get(0, 0n, time), ESUCCESS);
    const realtime = h.u64(time);
    const after = BigInt(Date.now()) * 1_000_000n;
    // Date.now() and the host's clock may round differently within a millisecond.
    assert.ok(realtime >= before - 1_000_000n && realtime <= after + 1_000_000n, `${realtime}`);

    assert.equal(h.call.clock_time_get(1, 0n, time), ESUCCESS);
    const first = h.u64(time);
    assert.ok(first < realtime / 1000n, 'monotonic time counts from the start, not 1970');
    const until = performance.now() + 3;
    while (performance.now() < until); // a few milliseconds on the monotonic clock
    assert.equal(h.call.clock_time_get(1, 0n, time), ESUCCESS);
    const second = h.u64(time);
    assert.ok(second - first >= ms(3) - 1000n && second - first < ms(1000), `${second - first}`);

    assert.equal(h.call.clock_res_get(1, time), ESUCCESS);
    assert.equal(h.u64(time), 1000n);
  });

  test('refuse the clocks they do not have, writing nothing', () => {
    const h = setup();
    const time = h.alloc(8);
    h.view().setBigUint64(time, 42n, true);
    for (const clock of [2, 3, 4]) {
      assert.equal(h.call.clock_time_get(clock, 0n, time), EINVAL);
      assert.equal(h.call.clock_res_get(clock, time), EINVAL);
    }
    assert.equal(h.u64(time), 42n);
  });
});

describe('standard streams', () => {
  test('standard output and error reach output() in order, copied, in one piece', () => {
    const h = setup();
    assert.deepEqual(write(h, 1, ['COMMAND', '', '? ']), { result: ESUCCESS, written: 9 });
    const [iovs, [buffer]] = h.iovecs([5]);
    h.bytes(buffer, 5).set(encode('oops\n'));
    const written = h.alloc(4);
    assert.equal(h.call.fd_write(2, iovs, 1, written), ESUCCESS);
    h.bytes(buffer, 5).fill(0x21); // the program reuses its buffer at once
    assert.deepEqual(h.output, [], 'given when the program stops running');
    h.host.flushOutput();
    assert.deepEqual(h.output.map(decode), ['COMMAND? oops\n']);
    h.host.flushOutput();
    assert.equal(h.output.length, 1, 'and given once');
  });

  test('writes go nowhere else', () => {
    const h = setup({ files: null });
    for (const fd of [0, 3, 4, 99]) assert.equal(write(h, fd, ['x']).result, EBADF, `fd ${fd}`);
    assert.deepEqual(h.output, []);
  });

  test('standard input gives the keys in order across pushes and iovecs', () => {
    const h = setup();
    h.keys.push(encode('ab'));
    h.keys.push(encode('cdef'));
    assert.deepEqual(read(h, 0, [3, 2]), { result: ESUCCESS, text: 'abcde' });
    // A short read fills the first iovec only.
    assert.deepEqual(read(h, 0, [4, 4]), { result: ESUCCESS, text: 'f' });
    assert.equal(h.keys.available(), 0);
    assert.equal(h.waits(), 0);
  });

  test('with no key there, a read waits: waiting() is told and the wait ends at a key', async () => {
    let shownFirst = null;
    const h = setup({ waiting: () => (shownFirst = h.output.map(decode)) });
    write(h, 1, ['COMMAND? ']);
    const [iovs] = h.iovecs([8]);
    const result = h.call.fd_read(0, iovs, 1, h.alloc(4));
    assert.ok(result instanceof Suspend);
    assert.deepEqual(shownFirst, ['COMMAND? '], 'what was written is out before the wait');
    assert.equal(h.keys.available(), 0);
    let woken = false;
    result.promise.then(() => (woken = true));
    await new Promise((resolve) => setTimeout(resolve, 5));
    assert.equal(woken, false, 'no key, no end to the wait');
    h.keys.push(encode('y'));
    await result.promise;
    assert.deepEqual(read(h, 0, [8]), { result: ESUCCESS, text: 'y' });
  });

  test('report a terminal, or streams of no kind with terminal: false', () => {
    for (const [terminal, type] of [
      [true, 2],
      [false, 0],
    ]) {
      const h = setup({ terminal });
      for (const fd of [0, 1, 2]) {
        const stat = h.alloc(64);
        assert.equal(h.call.fd_fdstat_get(fd, stat), ESUCCESS);
        assert.equal(h.view().getUint8(stat), type, `fdstat of ${fd}, terminal ${terminal}`);
        assert.ok((h.u64(stat + 8) & (RIGHT_FD_READ | RIGHT_FD_WRITE)) !== 0n);
        assert.equal(h.call.fd_filestat_get(fd, stat), ESUCCESS);
        assert.equal(h.view().getUint8(stat + 16), type, `filestat of ${fd}`);
      }
      assert.equal(h.call.fd_seek(0, 0n, 0, h.alloc(8)), ESPIPE);
    }
  });
});

describe('files', () => {
  test('the preopened directory is / at descriptor 3, and only with files', () => {
    const h = setup();
    const prestat = h.alloc(8);
    assert.equal(h.call.fd_prestat_get(3, prestat), ESUCCESS);
    assert.equal(h.view().getUint8(prestat), 0);
    assert.equal(h.u32(prestat + 4), 1);
    const name = h.alloc(4);
    assert.equal(h.call.fd_prestat_dir_name(3, name, 1), ESUCCESS);
    assert.equal(decode(h.bytes(name, 1)), '/');
    assert.equal(h.call.fd_prestat_dir_name(3, name, 0), EINVAL);
    assert.equal(h.call.fd_prestat_get(4, prestat), EBADF, 'one directory only');
    assert.equal(setup({ files: null }).call.fd_prestat_get(3, prestat), EBADF);
  });

  test('a file created, written and read back', () => {
    const files = new Map();
    const h = setup({ files });
    const made = open(h, 'game.x7rec', OFLAGS_CREAT | OFLAGS_EXCL, RIGHT_FD_WRITE);
    assert.equal(made.result, ESUCCESS);
    assert.deepEqual(write(h, made.fd, ['6030 key s\n', '2210 clock 1.5\n']), {
      result: ESUCCESS,
      written: 26,
    });
    assert.equal(read(h, made.fd, [4]).result, ENOTCAPABLE, 'opened for writing only');
    assert.deepEqual([...files.keys()], ['/game.x7rec']);
    assert.equal(decode(files.get('/game.x7rec').bytes()), '6030 key s\n2210 clock 1.5\n');
    assert.deepEqual(h.output, [], 'nothing reached standard output');

    const again = open(h, 'game.x7rec', 0, RIGHT_FD_READ | RIGHT_FD_WRITE);
    assert.equal(again.result, ESUCCESS);
    assert.notEqual(again.fd, made.fd);
    const stat = h.alloc(64);
    assert.equal(h.call.fd_filestat_get(again.fd, stat), ESUCCESS);
    assert.equal(h.view().getUint8(stat + 16), 4, 'a regular file');
    assert.equal(h.u64(stat + 32), 26n);
    assert.deepEqual(read(h, again.fd, [20, 20]), {
      result: ESUCCESS,
      text: '6030 key s\n2210 clock 1.5\n',
    });
    assert.deepEqual(read(h, again.fd, [8]), { result: ESUCCESS, text: '' }, 'then its end');
    const at = h.alloc(8);
    assert.equal(h.call.fd_seek(again.fd, 0n, 0, at), ESUCCESS, 'back to the start');
    assert.equal(h.u64(at), 0n);
    assert.deepEqual(read(h, again.fd, [11]), { result: ESUCCESS, text: '6030 key s\n' });
    assert.equal(h.call.fd_seek(again.fd, -4n, 1, at), ESUCCESS, 'back from where it stands');
    assert.equal(h.u64(at), 7n);
    assert.deepEqual(read(h, again.fd, [4]), { result: ESUCCESS, text: 'y s\n' });
    assert.equal(h.call.fd_seek(again.fd, 0n, 2, at), ESUCCESS, 'to the end');
    assert.equal(h.u64(at), 26n);
    assert.equal(h.call.fd_seek(again.fd, -27n, 2, at), EINVAL, 'before the start');
    assert.equal(h.call.fd_seek(again.fd, 0n, 3, at), EINVAL, 'no such origin');
    assert.equal(h.call.fd_seek(1, 0n, 0, at), ESPIPE, 'a standard stream');
    assert.equal(h.call.fd_seek(3, 0n, 0, at), EISDIR, 'the directory');

    assert.equal(h.call.fd_close(made.fd), ESUCCESS);
    assert.equal(h.call.fd_close(made.fd), EBADF);
    assert.equal(write(h, made.fd, ['x']).result, EBADF, 'a closed descriptor');
  });

  test('each piece written to a file is told as it is added, named by the file', () => {
    const files = new Map([['/log', new MemoryFile(encode('old\n'))]]);
    const told = [];
    const h = setup({
      files,
      fileWritten: (name, bytes) =>
        told.push([name, decode(bytes), decode(files.get(name).bytes())]),
    });
    const made = open(h, 'made', OFLAGS_CREAT | OFLAGS_EXCL, RIGHT_FD_WRITE);
    const log = open(h, 'log', 0, RIGHT_FD_WRITE);
    write(h, made.fd, ['one\n', '', 'two']);
    write(h, log.fd, ['new\n']);
    write(h, 1, ['shown\n']);
    assert.deepEqual(told, [
      ['/made', 'one\n', 'one\n'],
      ['/made', 'two', 'one\ntwo'],
      ['/log', 'new\n', 'old\nnew\n'],
    ]);
  });

  test('the files given are there to read; TRUNC empties one', () => {
    const files = new Map([['/in.x7rec', new MemoryFile(encode('one\ntwo\n'))]]);
    const h = setup({ files });
    const opened = open(h, 'in.x7rec', 0, RIGHT_FD_READ);
    assert.deepEqual(read(h, opened.fd, [3, 1]), { result: ESUCCESS, text: 'one\n' });
    assert.deepEqual(read(h, opened.fd, [64]), { result: ESUCCESS, text: 'two\n' });
    assert.equal(write(h, opened.fd, ['x']).result, ENOTCAPABLE, 'opened for reading only');
    assert.equal(open(h, 'in.x7rec', OFLAGS_TRUNC, RIGHT_FD_WRITE).result, ESUCCESS);
    assert.equal(files.get('/in.x7rec').bytes().length, 0);
  });

  test('path_open refuses what the directory does not hold', () => {
    const files = new Map([['/there', new MemoryFile(encode('x'))]]);
    const cases = [
      ['missing', 0, RIGHT_FD_READ, ENOENT],
      ['there', OFLAGS_CREAT | OFLAGS_EXCL, RIGHT_FD_WRITE, EEXIST],
      ['there', OFLAGS_TRUNC, RIGHT_FD_READ, ENOTCAPABLE],
      ['there', OFLAGS_DIRECTORY, RIGHT_FD_READ, ENOTDIR],
      ['sub/file', OFLAGS_CREAT, RIGHT_FD_WRITE, ENOENT],
      ['', 0, RIGHT_FD_READ, EISDIR],
      ['.', 0, RIGHT_FD_READ, EISDIR],
      ['..', 0, RIGHT_FD_READ, EISDIR],
    ];
    for (const [name, oflags, rights, error] of cases) {
      const h = setup({ files });
      assert.equal(open(h, name, oflags, rights).result, error, `'${name}' ${oflags}`);
    }
    assert.deepEqual([...files.keys()], ['/there'], 'nothing created');
    assert.equal(files.get('/there').bytes().length, 1, 'nothing truncated');

    const h = setup({ files });
    const [at, length] = h.string('there');
    assert.equal(h.call.path_open(4, 0, at, length, 0, RIGHT_FD_READ, 0n, 0, h.alloc(4)), EBADF);
  });
});

describe('poll', () => {
  test('answers at once with every subscription that is ready', () => {
    const h = setup();
    h.keys.push(encode('ab'));
    h.keys.push(encode('c'));
    const userdata = 0xfedcba9876543210n;
    const clock = { type: EVENTTYPE_CLOCK, ns: ms(10_000) };
    assert.deepEqual(poll(h, [clock, { ...stdinRead, userdata }]), {
      result: ESUCCESS,
      events: [{ userdata, error: ESUCCESS, type: EVENTTYPE_FD_READ, nbytes: 3n, flags: 0 }],
    });
    const cases = [
      // [subscriptions, the events' [userdata, error, type]]
      [[{ type: EVENTTYPE_FD_WRITE, fd: 1 }], [[0n, ESUCCESS, EVENTTYPE_FD_WRITE]]],
      [[{ type: EVENTTYPE_FD_WRITE, fd: 0 }], [[0n, EBADF, EVENTTYPE_FD_WRITE]]],
      [[{ type: EVENTTYPE_FD_READ, fd: 1 }], [[0n, EBADF, EVENTTYPE_FD_READ]]],
      [[clock, { type: EVENTTYPE_FD_READ, fd: 5 }], [[1n, EBADF, EVENTTYPE_FD_READ]]],
    ];
    for (const [subs, expected] of cases) {
      const got = poll(h, subs);
      assert.equal(got.result, ESUCCESS);
      assert.deepEqual(
        got.events.map((e) => [e.userdata, e.error, e.type]),
        expected,
        JSON.stringify(subs, (_, v) => (typeof v === 'bigint' ? String(v) : v)),
      );
    }
    assert.equal(h.keys.available(), 3, 'a poll takes no key');
    assert.equal(poll(h, []).result, EINVAL);
  });

  test('a clock that has run out is ready, relative or absolute', () => {
    const h = setup();
    const time = h.alloc(8);
    h.call.clock_time_get(1, 0n, time);
    for (const clock of [
      { type: EVENTTYPE_CLOCK, ns: 0n },
      { type: EVENTTYPE_CLOCK, ns: h.u64(time) - ms(1), abstime: true },
      { type: EVENTTYPE_CLOCK, clock: 0, ns: ms(Date.now() - 1), abstime: true },
    ]) {
      const got = poll(h, [stdinRead, clock]);
      assert.deepEqual(
        got.events.map((e) => [e.userdata, e.type]),
        [[1n, EVENTTYPE_CLOCK]],
      );
    }
    assert.equal(h.waits(), 0);
  });

  // Calls poll until it answers, awaiting each wait: the answer, the waits and the time.
  async function pollUntilAnswered(h, subs) {
    const start = performance.now();
    for (let waits = 0; waits < 5; ++waits) {
      const got = poll(h, subs);
      if (!(got.result instanceof Suspend)) {
        return { ...got, waits, elapsed: performance.now() - start };
      }
      await got.result.promise;
    }
    throw new Error('poll kept waiting');
  }

  test('with nothing ready it waits, keeping its deadline across the repeated call', async () => {
    const h = setup();
    const got = await pollUntilAnswered(h, [stdinRead, { type: EVENTTYPE_CLOCK, ns: ms(40) }]);
    assert.ok(got.waits >= 1);
    assert.ok(got.elapsed >= 39, `${got.elapsed} ms`);
    assert.deepEqual(
      got.events.map((e) => e.type),
      [EVENTTYPE_CLOCK],
    );
    assert.equal(h.waits(), 0, 'a wait with a time limit is not waiting() for a key');

    // A clock alone: a sleep.
    const slept = await pollUntilAnswered(h, [{ type: EVENTTYPE_CLOCK, ns: ms(20) }]);
    assert.ok(slept.elapsed >= 19, `${slept.elapsed} ms`);
  });

  test('a key ends a wait early, and one without a time limit is waiting()', async () => {
    for (const subs of [[stdinRead, { type: EVENTTYPE_CLOCK, ns: ms(60_000) }], [stdinRead]]) {
      const h = setup();
      const first = poll(h, subs);
      assert.ok(first.result instanceof Suspend);
      assert.equal(h.waits(), subs.length === 1 ? 1 : 0);
      setTimeout(() => h.keys.push(encode('\r')), 5);
      const got = await pollUntilAnswered(h, subs);
      assert.ok(got.elapsed < 30_000, `${got.elapsed} ms`);
      assert.deepEqual(
        got.events.map((e) => [e.type, e.nbytes]),
        [[EVENTTYPE_FD_READ, 1n]],
      );
    }
  });
});

describe('slices of the time', () => {
  // The program runs on past its slice, as a long paste makes it. The slice is long enough
  // that a call made right after a turn is always within the new one, on a loaded machine too.
  const runPast = (ms) => {
    const until = performance.now() + ms;
    while (performance.now() < until);
  };

  test('past its slice, a read or poll that could answer yields a turn first', async () => {
    const h = setup({ sliceMs: 50 });
    h.keys.push(encode('st\r'));
    const time = h.alloc(8);
    h.call.clock_time_get(1, 0n, time);
    const clock = { type: EVENTTYPE_CLOCK, ns: h.u64(time) + ms(60_000), abstime: true };
    const answers = [
      () => read(h, 0, [2]),
      () => poll(h, [stdinRead, clock]),
      () => read(h, 0, [8]),
    ];
    const expected = [
      { result: ESUCCESS, text: 'st' },
      { result: ESUCCESS, events: [{ userdata: 0n, error: 0, type: 1, nbytes: 1n, flags: 0 }] },
      { result: ESUCCESS, text: '\r' },
    ];
    for (const [i, answer] of answers.entries()) {
      let turned = false;
      setTimeout(() => (turned = true), 0); // a task that was waiting before the call
      h.host.resumed();
      runPast(60);
      const first = answer();
      assert.ok(first.result instanceof Suspend, `call ${i}: a turn for the page first`);
      assert.equal(h.keys.available(), 3 - (i === 0 ? 0 : 2), `call ${i}: no key taken`);
      await first.result.promise;
      assert.equal(turned, true, `call ${i}: the event loop had its turn`);
      h.host.resumed();
      assert.deepEqual(answer(), expected[i], `call ${i}: then the answer`);
    }
    assert.equal(h.waits(), 0, 'a turn is not a wait for a key');

    // A poll's time limit runs from its first call, not from the one after the turn.
    h.keys.push(encode('x'));
    h.host.resumed();
    runPast(60);
    const limited = [stdinRead, { type: EVENTTYPE_CLOCK, ns: ms(30) }];
    const first = poll(h, limited);
    assert.ok(first.result instanceof Suspend);
    await first.result.promise;
    runPast(40);
    h.host.resumed();
    assert.deepEqual(
      poll(h, limited).events.map((e) => e.type),
      [EVENTTYPE_FD_READ, EVENTTYPE_CLOCK],
    );
  });

  test('within its slice, or with no key to take, there is no extra turn', () => {
    const h = setup({ sliceMs: 1000 });
    h.keys.push(encode('a'));
    h.host.resumed();
    assert.deepEqual(read(h, 0, [4]), { result: ESUCCESS, text: 'a' });
    const past = setup({ sliceMs: 0 });
    const clock = { type: EVENTTYPE_CLOCK, ns: 0n };
    // A sleep or a clock alone is no read of keys: it answers, or waits for its time.
    assert.deepEqual(
      poll(past, [clock]).events.map((e) => e.type),
      [EVENTTYPE_CLOCK],
    );
    // Writing is never held up.
    assert.equal(write(past, 1, ['x']).result, ESUCCESS);
  });
});

describe('the process', () => {
  test('random_get fills the whole buffer, past the 64 KiB a getRandomValues call takes', () => {
    const h = setup();
    const length = 65536 + 4096;
    const at = h.alloc(length + 8);
    assert.equal(h.call.random_get(at, length), ESUCCESS);
    const tail = h.bytes(at + 65536, 4096);
    assert.ok(
      tail.some((b) => b !== 0),
      'the last 4 KiB were written',
    );
    assert.deepEqual([...h.bytes(at + length, 8)], [0, 0, 0, 0, 0, 0, 0, 0], 'and no further');
  });

  test('an import the host lacks answers ENOSYS', () => {
    // A module of three imports, each () -> i32.
    const name = (text) => [text.length, ...encode(text)];
    const entries = [
      ['wasi_snapshot_preview1', 'sock_accept'],
      ['wasi_snapshot_preview1', 'toString'],
      ['env', 'fd_write'],
    ].flatMap(([module, field]) => [...name(module), ...name(field), 0, 0]);
    const importSection = [3, ...entries];
    const module = new WebAssembly.Module(
      new Uint8Array([
        ...[0, 0x61, 0x73, 0x6d, 1, 0, 0, 0],
        ...[1, 5, 1, 0x60, 0, 1, 0x7f],
        ...[2, importSection.length, ...importSection],
      ]),
    );
    const imports = setup().host.imports(module);
    assert.equal(imports.wasi_snapshot_preview1.sock_accept(), ENOSYS);
    assert.equal(imports.wasi_snapshot_preview1.toString(), ENOSYS);
    assert.equal(imports.env.fd_write(), ENOSYS, "another module's name is not WASI's");
  });
});

describe('the built module run by the host', () => {
  let module;
  before(async () => {
    module = await WebAssembly.compile(
      fs.readFileSync(process.env.X7_WASM ?? path.join(site, 'x7bomber.wasm')),
    );
  });

  const run = async (args) => {
    const keys = new KeyQueue();
    const output = [];
    const status = await runProgram(module, {
      args: ['x7bomber', ...args],
      env: {},
      keys,
      terminal: false,
      output: (bytes) => output.push(bytes),
      waiting: () => {
        throw new Error('the program waits for a key');
      },
    });
    return { status, text: decode(Buffer.concat(output)) };
  };

  // The game on a terminal: Enter after the title, then `paste` at COMMAND?. Resolves once
  // the program has taken all of it and waits again, with all it wrote and how many turns
  // the event loop had while the paste was taken.
  const paste = (text, sliceMs) =>
    new Promise((resolve, reject) => {
      const keys = new KeyQueue();
      const output = [];
      let waits = 0;
      let turns = 0;
      let ticker = null;
      runProgram(module, {
        args: ['x7bomber', '--seed', '1000'],
        env: {},
        keys,
        sliceMs,
        output: (bytes) => output.push(bytes),
        // A key pushed from waiting() itself would come before the wait it ends.
        waiting: () => {
          ++waits;
          if (waits === 1) setTimeout(() => keys.push(encode('\r')));
          if (waits === 2) {
            setTimeout(() => {
              ticker = setInterval(() => ++turns, 0);
              keys.push(encode(text));
            });
          }
          if (waits === 3) {
            clearInterval(ticker);
            resolve({ text: decode(Buffer.concat(output)), turns });
          }
        },
      }).catch(reject);
    });

  test('a long paste is taken in slices, with the same keys and output', async () => {
    const text = 'ab'.repeat(128 * 1024);
    // Both at once: the briefing's pause, which a terminal keeps, passes for both together.
    const [whole, sliced] = await Promise.all([paste(text, Infinity), paste(text, 2)]);
    assert.equal(whole.turns, 0, 'unsliced, the paste is taken in one go');
    assert.ok(sliced.turns > 0, 'sliced, the page has turns while it is taken');
    assert.ok(sliced.text.includes(`\x1b[J${text.slice(0, 70)}`), 'the paste was echoed');
    assert.equal(sliced.text.length, whole.text.length);
    assert.ok(sliced.text === whole.text, 'the same bytes');
  });

  // A page relies on it: the title reaches the widget in the page's own task, before the
  // browser draws a frame without it.
  test('the program runs to its first wait within the call, its title written', () => {
    const output = [];
    let waited = false;
    runProgram(module, {
      args: ['x7bomber', '--seed', '1000'],
      env: {},
      keys: new KeyQueue(),
      output: (bytes) => output.push(bytes),
      waiting: () => (waited = true),
    });
    assert.equal(waited, true, 'it waits for its first key before runProgram returns');
    assert.match(decode(Buffer.concat(output)), /\*\* X-7 BOMBER GAME \*\*/);
  });

  test('its exit status and what it wrote, as the native program', async () => {
    for (const args of [['--version'], ['--bogus']]) {
      const expected = spawnSync(native, args, { encoding: 'utf8' });
      assert.equal(expected.error, undefined);
      assert.deepEqual(await run(args), {
        status: expected.status,
        text: expected.stdout + expected.stderr,
      });
    }
  });
});
