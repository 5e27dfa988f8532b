// A small WASI (preview 1) host for one command-line program in a Web Worker, and the key
// channel that feeds its standard input from the page.
//
// Standard input is a ring of bytes in a SharedArrayBuffer: the page appends what the
// terminal widget sends, the worker takes it. A read or a poll with nothing to read blocks
// the worker in Atomics.wait on the ring's write count, with the poll's clock timeout when it
// has one, so the program's waits (a key, a key within 50 ms, a pause that a key ends, a
// fixed delay) work as on a terminal. Standard output and standard error go to `output`.
// There is no file system: only descriptors 0, 1 and 2 exist.
//
// Ring layout: Int32 [0] bytes ever written, Int32 [1] bytes ever read, then the bytes; the
// counts only grow (they wrap at 2^32 together), and written - read <= capacity.

const CAPACITY = 65536;
const HEADER_BYTES = 8;
const WRITTEN = 0;
const READ = 1;

export function createKeyChannel() {
  return new SharedArrayBuffer(HEADER_BYTES + CAPACITY);
}

// The page's end: appends bytes; returns how many fitted (the rest is dropped).
export class KeyWriter {
  constructor(buffer) {
    this.counts = new Int32Array(buffer, 0, 2);
    this.bytes = new Uint8Array(buffer, HEADER_BYTES, CAPACITY);
  }

  write(data) {
    const written = Atomics.load(this.counts, WRITTEN);
    const free = CAPACITY - ((written - Atomics.load(this.counts, READ)) >>> 0);
    const n = Math.min(free, data.length);
    for (let i = 0; i < n; ++i) this.bytes[((written >>> 0) + i) % CAPACITY] = data[i];
    Atomics.store(this.counts, WRITTEN, (written + n) | 0);
    Atomics.notify(this.counts, WRITTEN);
    return n;
  }
}

// The worker's end.
class KeyReader {
  constructor(buffer) {
    this.counts = new Int32Array(buffer, 0, 2);
    this.bytes = new Uint8Array(buffer, HEADER_BYTES, CAPACITY);
  }

  available() {
    return (Atomics.load(this.counts, WRITTEN) - Atomics.load(this.counts, READ)) >>> 0;
  }

  // Bytes ever read, for the page to tell whether every key it sent was taken.
  taken() {
    return Atomics.load(this.counts, READ) >>> 0;
  }

  // Waits until a byte is there or timeoutMs passes (Infinity: no limit).
  wait(timeoutMs) {
    const written = Atomics.load(this.counts, WRITTEN);
    if (written !== Atomics.load(this.counts, READ)) return;
    Atomics.wait(this.counts, WRITTEN, written, timeoutMs);
  }

  read(target) {
    const n = Math.min(this.available(), target.length);
    const read = Atomics.load(this.counts, READ) >>> 0;
    for (let i = 0; i < n; ++i) target[i] = this.bytes[(read + i) % CAPACITY];
    Atomics.store(this.counts, READ, (read + n) | 0);
    return n;
  }
}

// WASI error numbers and constants used here.
const ESUCCESS = 0;
const EBADF = 8;
const EINVAL = 28;
const ENOSYS = 52;
const ESPIPE = 70;
const CLOCK_REALTIME = 0;
const CLOCK_MONOTONIC = 1;
const EVENTTYPE_CLOCK = 0;
const EVENTTYPE_FD_READ = 1;
const EVENTTYPE_FD_WRITE = 2;
const SUBCLOCKFLAGS_ABSTIME = 1;
const FILETYPE_CHARACTER_DEVICE = 2;
// fd_read, fd_fdstat_set_flags, fd_write, poll_fd_readwrite: a terminal, not seekable.
const TTY_RIGHTS = (1n << 1n) | (1n << 3n) | (1n << 6n) | (1n << 27n);

class ProgramExit {
  constructor(code) {
    this.code = code;
  }
}

// Runs the program in `module` with `args` (argv[0] first) and `env` ({NAME: value}),
// `keys` (a channel from createKeyChannel) as standard input. output(bytes) receives what it
// writes; waiting(taken) is called when it blocks for a key with none left, with the count
// of bytes it has taken. Returns the exit status.
export function runProgram(module, { args, env, keys, output, waiting }) {
  const stdin = new KeyReader(keys);
  const encoder = new TextEncoder();
  const argBytes = args.map((a) => encoder.encode(`${a}\0`));
  const envBytes = Object.entries(env).map(([k, v]) => encoder.encode(`${k}=${v}\0`));
  let memory = null;
  const view = () => new DataView(memory.buffer);
  const u8 = () => new Uint8Array(memory.buffer);

  const now = (clock) => {
    if (clock === CLOCK_REALTIME) {
      return BigInt(Math.round((performance.timeOrigin + performance.now()) * 1e6));
    }
    return BigInt(Math.round(performance.now() * 1e6));
  };

  const putStrings = (list, pointers, data) => {
    const v = view();
    let at = data;
    list.forEach((bytes, i) => {
      v.setUint32(pointers + 4 * i, at, true);
      u8().set(bytes, at);
      at += bytes.length;
    });
    return ESUCCESS;
  };
  const putSizes = (list, count, size) => {
    view().setUint32(count, list.length, true);
    view().setUint32(size, list.reduce((sum, b) => sum + b.length, 0), true);
    return ESUCCESS;
  };

  // The (pointer, length) pairs of an iovec array.
  const iovecs = (iovs, count) => {
    const v = view();
    const list = [];
    for (let i = 0; i < count; ++i) {
      list.push([v.getUint32(iovs + 8 * i, true), v.getUint32(iovs + 8 * i + 4, true)]);
    }
    return list;
  };

  const blockForKey = (timeoutMs) => {
    if (timeoutMs === Infinity && stdin.available() === 0) waiting(stdin.taken());
    stdin.wait(timeoutMs);
  };

  const wasi = {
    args_get: (argv, data) => putStrings(argBytes, argv, data),
    args_sizes_get: (count, size) => putSizes(argBytes, count, size),
    environ_get: (environ, data) => putStrings(envBytes, environ, data),
    environ_sizes_get: (count, size) => putSizes(envBytes, count, size),

    clock_res_get: (clock, resolution) => {
      if (clock !== CLOCK_REALTIME && clock !== CLOCK_MONOTONIC) return EINVAL;
      view().setBigUint64(resolution, 1000n, true);
      return ESUCCESS;
    },
    clock_time_get: (clock, _precision, time) => {
      if (clock !== CLOCK_REALTIME && clock !== CLOCK_MONOTONIC) return EINVAL;
      view().setBigUint64(time, now(clock), true);
      return ESUCCESS;
    },

    fd_fdstat_get: (fd, stat) => {
      if (fd > 2) return EBADF;
      const v = view();
      v.setUint8(stat, FILETYPE_CHARACTER_DEVICE);
      v.setUint16(stat + 2, 0, true);
      v.setBigUint64(stat + 8, TTY_RIGHTS, true);
      v.setBigUint64(stat + 16, TTY_RIGHTS, true);
      return ESUCCESS;
    },
    fd_close: (fd) => (fd > 2 ? EBADF : ESUCCESS),
    fd_seek: (fd) => (fd > 2 ? EBADF : ESPIPE),
    fd_prestat_get: () => EBADF,
    fd_prestat_dir_name: () => EBADF,

    fd_write: (fd, iovs, count, written) => {
      if (fd !== 1 && fd !== 2) return EBADF;
      let total = 0;
      for (const [at, length] of iovecs(iovs, count)) {
        if (length === 0) continue;
        output(u8().slice(at, at + length));
        total += length;
      }
      view().setUint32(written, total, true);
      return ESUCCESS;
    },
    fd_read: (fd, iovs, count, read) => {
      if (fd !== 0) return EBADF;
      while (stdin.available() === 0) blockForKey(Infinity);
      let total = 0;
      for (const [at, length] of iovecs(iovs, count)) {
        const n = stdin.read(new Uint8Array(memory.buffer, at, length));
        total += n;
        if (n < length) break;
      }
      view().setUint32(read, total, true);
      return ESUCCESS;
    },

    // Subscriptions are 48 bytes (userdata, tag, then a clock: id, timeout, precision, flags;
    // or a descriptor), events 32 (userdata, error, type, bytes available, flags).
    poll_oneoff: (subscriptions, events, count, eventCount) => {
      if (count === 0) return EINVAL;
      const v = view();
      const subs = [];
      for (let i = 0; i < count; ++i) {
        const at = subscriptions + 48 * i;
        const sub = { userdata: v.getBigUint64(at, true), type: v.getUint8(at + 8) };
        if (sub.type === EVENTTYPE_CLOCK) {
          const clock = v.getUint32(at + 16, true);
          const timeout = v.getBigUint64(at + 24, true);
          const absolute = (v.getUint16(at + 40, true) & SUBCLOCKFLAGS_ABSTIME) !== 0;
          sub.deadline = Number(absolute ? timeout - now(clock) : timeout) / 1e6 +
                         performance.now();
        } else {
          sub.fd = v.getUint32(at + 16, true);
        }
        subs.push(sub);
      }
      const deadline = Math.min(...subs.filter((s) => s.deadline !== undefined)
                                        .map((s) => s.deadline));
      for (;;) {
        const ready = [];
        for (const sub of subs) {
          if (sub.type === EVENTTYPE_CLOCK) {
            if (sub.deadline <= performance.now()) ready.push({ sub, error: ESUCCESS, bytes: 0 });
          } else if (sub.fd > 2 || (sub.type === EVENTTYPE_FD_READ) !== (sub.fd === 0)) {
            ready.push({ sub, error: EBADF, bytes: 0 });
          } else if (sub.type === EVENTTYPE_FD_WRITE) {
            ready.push({ sub, error: ESUCCESS, bytes: 0 });
          } else if (stdin.available() > 0) {
            ready.push({ sub, error: ESUCCESS, bytes: stdin.available() });
          }
        }
        if (ready.length > 0) {
          const out = view();
          ready.forEach(({ sub, error, bytes }, i) => {
            const at = events + 32 * i;
            new Uint8Array(memory.buffer, at, 32).fill(0);
            out.setBigUint64(at, sub.userdata, true);
            out.setUint16(at + 8, error, true);
            out.setUint8(at + 10, sub.type);
            out.setBigUint64(at + 16, BigInt(bytes), true);
          });
          out.setUint32(eventCount, ready.length, true);
          return ESUCCESS;
        }
        // Only the key channel wakes the worker; a poll with a clock alone just sleeps.
        const left = deadline - performance.now();
        if (subs.some((s) => s.type === EVENTTYPE_FD_READ)) {
          blockForKey(Math.max(left, 0));
        } else {
          Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, Math.max(left, 0));
        }
      }
    },

    proc_exit: (code) => {
      throw new ProgramExit(code);
    },
    sched_yield: () => ESUCCESS,
    random_get: (buffer, length) => {
      for (let done = 0; done < length; done += 65536) {
        crypto.getRandomValues(new Uint8Array(memory.buffer, buffer + done,
                                              Math.min(65536, length - done)));
      }
      return ESUCCESS;
    },
  };

  // Whatever else the module asks for exists and answers that it is not supported.
  const imports = {};
  for (const { module: name, name: field } of WebAssembly.Module.imports(module)) {
    imports[name] ??= {};
    imports[name][field] = name === 'wasi_snapshot_preview1' && wasi[field]
      ? wasi[field]
      : () => ENOSYS;
  }
  const instance = new WebAssembly.Instance(module, imports);
  memory = instance.exports.memory;
  try {
    instance.exports._start();
    return 0;
  } catch (e) {
    if (e instanceof ProgramExit) return e.code;
    throw e;
  }
}
