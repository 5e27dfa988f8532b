// A small WASI (preview 1) host for one command-line program on the page's own thread, and
// the key queue that feeds its standard input.
//
// The program's blocking calls (a read with no key there, a poll with or without a time
// limit) cannot block the page. The module is built with Asyncify for just those two
// imports: when one has to wait, the host unwinds the program's stack into a buffer of its
// own, returns to the event loop, and once a key comes or the time is up rewinds the stack
// and calls the import again, which now has its answer. Between two waits the program runs
// straight through, inside the event that brought the key.
//
// Standard output and standard error go to `output`. The standard streams are a terminal
// by default: the descriptors report themselves as character devices that cannot seek, so
// the program picks its terminal device. With `terminal: false` they are streams of no
// particular kind, as pipes are, and the program writes its plain transcript instead.
//
// The only file system is `files`, a Map from absolute names ('/in') to MemoryFiles, which
// the program sees as the preopened directory '/' (descriptor 3). It can open those files to
// read them, create new ones (a name it creates is added to the map), write and close them;
// there are no other directories, no renames and no removals.

// --- the ABI ------------------------------------------------------------------------------
// wasm32: pointers and sizes are 4 bytes, every number little-endian.

// Error numbers.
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

const CLOCK_REALTIME = 0;
const CLOCK_MONOTONIC = 1;

// struct iovec / ciovec: where the bytes are and how many.
const IOVEC_SIZE = 8;
const IOVEC_BUF = 0;
const IOVEC_LEN = 4;

// struct fdstat.
const FDSTAT_FILETYPE = 0; // u8
const FDSTAT_FLAGS = 2; // u16
const FDSTAT_RIGHTS_BASE = 8; // u64
const FDSTAT_RIGHTS_INHERITING = 16; // u64
const FILETYPE_UNKNOWN = 0;
const FILETYPE_CHARACTER_DEVICE = 2;
const FILETYPE_DIRECTORY = 3;
const FILETYPE_REGULAR_FILE = 4;
// fd_read, fd_fdstat_set_flags, fd_write, poll_fd_readwrite: a terminal or a pipe, neither
// seekable.
const RIGHT_FD_READ = 1n << 1n;
const RIGHT_FD_WRITE = 1n << 6n;
const RIGHT_FD_FILESTAT_GET = 1n << 21n;
const STREAM_RIGHTS = RIGHT_FD_READ | (1n << 3n) | RIGHT_FD_WRITE | (1n << 27n);
// The preopened directory: path_open and path_create_file, path_filestat_get; what a file
// opened in it may have: reading, writing, its filestat.
const DIRECTORY_RIGHTS = (1n << 13n) | (1n << 10n) | (1n << 18n);
const FILE_RIGHTS = RIGHT_FD_READ | RIGHT_FD_WRITE | RIGHT_FD_FILESTAT_GET;

// struct prestat: the tag (0, a directory), then the length of its name.
const PRESTAT_TAG = 0; // u8
const PRESTAT_NAME_LEN = 4; // u32
const PREOPEN_FD = 3;
const PREOPEN_NAME = '/';

// path_open's oflags.
const OFLAGS_CREAT = 1;
const OFLAGS_DIRECTORY = 2;
const OFLAGS_EXCL = 4;
const OFLAGS_TRUNC = 8;

// struct filestat.
const FILESTAT_SIZE = 64;
const FILESTAT_FILETYPE = 16; // u8
const FILESTAT_NLINK = 24; // u64
const FILESTAT_BYTES = 32; // u64, the file's size

// struct subscription: userdata, the tag, then the union (a clock, or a descriptor).
const SUBSCRIPTION_SIZE = 48;
const SUBSCRIPTION_USERDATA = 0; // u64
const SUBSCRIPTION_TAG = 8; // u8: an eventtype
const SUBSCRIPTION_CLOCK_ID = 16; // u32
const SUBSCRIPTION_CLOCK_TIMEOUT = 24; // u64, nanoseconds
const SUBSCRIPTION_CLOCK_FLAGS = 40; // u16
const SUBSCRIPTION_FD = 16; // u32
const SUBCLOCKFLAGS_ABSTIME = 1;

// struct event.
const EVENT_SIZE = 32;
const EVENT_USERDATA = 0; // u64
const EVENT_ERROR = 8; // u16
const EVENT_TYPE = 10; // u8
const EVENT_NBYTES = 16; // u64; the flags after it stay 0

const EVENTTYPE_CLOCK = 0;
const EVENTTYPE_FD_READ = 1;
const EVENTTYPE_FD_WRITE = 2;

// Asyncify's buffer: a header of two addresses (where the saved stack has got to, where the
// buffer ends), then the saved stack. It lives in pages grown for it before the program
// starts, which the program's own allocator never hands out.
const ASYNCIFY_CURRENT = 0;
const ASYNCIFY_END = 4;
const ASYNCIFY_HEADER = 8;
const ASYNCIFY_PAGES = 1;
const WASM_PAGE = 65536;
const ASYNCIFY_NORMAL = 0;
const ASYNCIFY_UNWINDING = 1;
const ASYNCIFY_REWINDING = 2;

// The imports that may wait: the module's Asyncify pass is limited to these (see
// CMakeLists.txt), and the host refuses a module built otherwise.
export const WAITING_IMPORTS = ['fd_read', 'poll_oneoff'];

// How long a program with keys to take runs before it lets the page have a turn: half a
// frame, so that the page can draw its output within the other half.
export const SLICE_MS = 8;

// Resolves in a task of its own, after the event loop has had its turn.
const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

// --- standard input -----------------------------------------------------------------------

// The bytes the terminal widget sends, in order, until the program takes them.
export class KeyQueue {
  constructor() {
    this.chunks = []; // Uint8Arrays not yet taken; the first from offset `first`
    this.first = 0;
    this.sent = 0; // bytes ever pushed
    this.taken = 0; // bytes ever taken
    this.wakers = [];
  }

  push(bytes) {
    if (bytes.length === 0) return;
    this.chunks.push(Uint8Array.from(bytes));
    this.sent += bytes.length;
    const wakers = this.wakers;
    this.wakers = [];
    for (const wake of wakers) wake();
  }

  available() {
    return this.sent - this.taken;
  }

  read(target) {
    let n = 0;
    while (n < target.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const part = Math.min(chunk.length - this.first, target.length - n);
      target.set(chunk.subarray(this.first, this.first + part), n);
      n += part;
      this.first += part;
      if (this.first === chunk.length) {
        this.chunks.shift();
        this.first = 0;
      }
    }
    this.taken += n;
    return n;
  }

  // Resolves at the next push, or after timeoutMs (Infinity: no limit).
  arrival(timeoutMs) {
    return new Promise((resolve) => {
      let timer = null;
      const wake = () => {
        if (timer !== null) clearTimeout(timer);
        resolve();
      };
      this.wakers.push(wake);
      if (timeoutMs !== Infinity) {
        timer = setTimeout(
          () => {
            this.wakers = this.wakers.filter((w) => w !== wake);
            resolve();
          },
          Math.max(0, timeoutMs),
        );
      }
    });
  }
}

// --- files ------------------------------------------------------------------------------

// A file held in memory: its bytes so far. Writes add to its end.
export class MemoryFile {
  constructor(bytes = new Uint8Array(0)) {
    this.data = Uint8Array.from(bytes);
    this.size = this.data.length;
  }

  bytes() {
    return this.data.slice(0, this.size);
  }

  append(bytes) {
    if (this.size + bytes.length > this.data.length) {
      const grown = new Uint8Array(Math.max(2 * this.data.length, this.size + bytes.length, 256));
      grown.set(this.data.subarray(0, this.size));
      this.data = grown;
    }
    this.data.set(bytes, this.size);
    this.size += bytes.length;
  }

  truncate() {
    this.size = 0;
  }
}

// --- the host -----------------------------------------------------------------------------

class ProgramExit {
  constructor(code) {
    this.code = code;
  }
}

// What a waiting import returns instead of a result: the promise to wait for. Once it has
// settled, the same call made again gives the answer.
export class Suspend {
  constructor(promise) {
    this.promise = promise;
  }
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A clock's reading in nanoseconds.
function now(clock) {
  if (clock === CLOCK_REALTIME) {
    return BigInt(Math.round((performance.timeOrigin + performance.now()) * 1e6));
  }
  return BigInt(Math.round(performance.now() * 1e6));
}

// The world one program sees: its arguments and environment, the clocks, its standard
// streams and files, and its end. Each group of WASI imports is one method, which returns
// the group's functions by their import names; they read and write the memory given to
// attach(), so that a test can call them on a memory of its own.
//
// `args` (argv[0] first) and `env` ({NAME: value}) are what the program is given; `keys`
// (a KeyQueue) is its standard input; output(bytes) receives what it writes on its standard
// output and error, in one piece each time the program stops running (it waits, yields or
// ends; flushOutput() gives it at once); waiting() is called when it waits for a key without
// a time limit and has taken every key. `terminal` (default true) says whether the standard
// streams are a terminal. `files` (a Map, see above) is its file system, if it has one;
// fileWritten(name, bytes) is called as each piece the program writes to one of them is
// added to its end.
//
// A program that has keys to take runs on until it waits, but not for longer than `sliceMs`
// (default SLICE_MS) at a time: once that is up, its next read or poll of standard input
// yields to the event loop for a turn before it answers, so that a long paste is taken in
// slices between which the page draws and answers. The answer is the one the call would
// have had: the program sees the same keys, in the same reads.
export class WasiHost {
  #args;
  #env;
  #keys;
  #output;
  #waiting;
  #terminal;
  #files;
  #fileWritten;
  #memory = null;
  #open = new Map(); // the files open: descriptor -> { file, name, position, rights }
  #nextFd = PREOPEN_FD + 1;
  // The deadline of a poll that is waiting, kept across its unwinding, so that the call
  // repeated after the wait keeps the time limit it was given the first time.
  #pollDeadline = null;
  #written = []; // output not yet given to output()
  #sliceMs;
  #sliceStart = performance.now(); // when the program last began to run

  constructor({
    args,
    env,
    keys,
    output,
    waiting = () => {},
    terminal = true,
    files = null,
    fileWritten = () => {},
    sliceMs = SLICE_MS,
  }) {
    this.#args = args.map((a) => encoder.encode(`${a}\0`));
    this.#env = Object.entries(env).map(([k, v]) => encoder.encode(`${k}=${v}\0`));
    this.#keys = keys;
    this.#output = output;
    this.#waiting = waiting;
    this.#terminal = terminal;
    this.#files = files;
    this.#fileWritten = fileWritten;
    this.#sliceMs = sliceMs;
  }

  // What the program has written and output() has not had yet, given to it in one piece.
  flushOutput() {
    if (this.#written.length === 0) return;
    const chunks = this.#written;
    this.#written = [];
    if (chunks.length === 1) {
      this.#output(chunks[0]);
      return;
    }
    const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const chunk of chunks) {
      all.set(chunk, at);
      at += chunk.length;
    }
    this.#output(all);
  }

  // The program begins to run (again): a new slice of its time.
  resumed() {
    this.#sliceStart = performance.now();
  }

  // A wait for a key with no time limit: output() has all there is first.
  #waitingForKey() {
    this.flushOutput();
    this.#waiting();
  }

  // Whether the program has run its slice and should yield before its next answer.
  #sliceUsed() {
    return performance.now() - this.#sliceStart >= this.#sliceMs;
  }

  // The memory the imports work on: the instance's own.
  attach(memory) {
    this.#memory = memory;
  }

  #view() {
    return new DataView(this.#memory.buffer);
  }

  #u8(at, length) {
    return new Uint8Array(this.#memory.buffer, at, length);
  }

  // Every import of the module by module and name: the host's own, and for anything else
  // one that answers that it is not supported. `wrap(name, call)` may stand in for a call.
  imports(module, wrap = (_name, call) => call) {
    const known = {
      ...this.argsAndEnvironment(),
      ...this.clocks(),
      ...this.descriptors(),
      ...this.polling(),
      ...this.process(),
    };
    const imports = {};
    for (const { module: name, name: field } of WebAssembly.Module.imports(module)) {
      imports[name] ??= {};
      const ours = name === 'wasi_snapshot_preview1' && Object.hasOwn(known, field);
      imports[name][field] = ours ? wrap(field, known[field]) : () => ENOSYS;
    }
    return imports;
  }

  // --- arguments and environment ---

  argsAndEnvironment() {
    return {
      args_get: (argv, data) => this.#putStrings(this.#args, argv, data),
      args_sizes_get: (count, size) => this.#putSizes(this.#args, count, size),
      environ_get: (environ, data) => this.#putStrings(this.#env, environ, data),
      environ_sizes_get: (count, size) => this.#putSizes(this.#env, count, size),
    };
  }

  #putStrings(list, pointers, data) {
    const v = this.#view();
    let at = data;
    list.forEach((bytes, i) => {
      v.setUint32(pointers + 4 * i, at, true);
      this.#u8(at, bytes.length).set(bytes);
      at += bytes.length;
    });
    return ESUCCESS;
  }

  #putSizes(list, count, size) {
    const v = this.#view();
    v.setUint32(count, list.length, true);
    v.setUint32(
      size,
      list.reduce((sum, b) => sum + b.length, 0),
      true,
    );
    return ESUCCESS;
  }

  // --- clocks ---

  clocks() {
    const known = (clock) => clock === CLOCK_REALTIME || clock === CLOCK_MONOTONIC;
    return {
      clock_res_get: (clock, resolution) => {
        if (!known(clock)) return EINVAL;
        this.#view().setBigUint64(resolution, 1000n, true);
        return ESUCCESS;
      },
      clock_time_get: (clock, _precision, time) => {
        if (!known(clock)) return EINVAL;
        this.#view().setBigUint64(time, now(clock), true);
        return ESUCCESS;
      },
    };
  }

  // --- descriptors: the standard streams, the preopened directory and its files ---

  descriptors() {
    return {
      fd_fdstat_get: (fd, stat) => this.#fdstat(fd, stat),
      fd_filestat_get: (fd, stat) => this.#filestat(fd, stat),
      fd_close: (fd) => {
        if (fd <= 2) return ESUCCESS;
        return this.#open.delete(fd) ? ESUCCESS : EBADF;
      },
      fd_seek: (fd, offset, whence, newOffset) => this.#seek(fd, offset, whence, newOffset),
      fd_prestat_get: (fd, prestat) => {
        if (!this.#isPreopen(fd)) return EBADF;
        const v = this.#view();
        v.setUint8(prestat + PRESTAT_TAG, 0);
        v.setUint32(prestat + PRESTAT_NAME_LEN, encoder.encode(PREOPEN_NAME).length, true);
        return ESUCCESS;
      },
      fd_prestat_dir_name: (fd, path, length) => {
        if (!this.#isPreopen(fd)) return EBADF;
        const name = encoder.encode(PREOPEN_NAME);
        if (length < name.length) return EINVAL;
        this.#u8(path, name.length).set(name);
        return ESUCCESS;
      },
      path_open: (
        dirFd,
        _lookupFlags,
        path,
        pathLength,
        oflags,
        rightsBase,
        _rightsInheriting,
        _fdflags,
        openedFd,
      ) => this.#pathOpen(dirFd, path, pathLength, oflags, rightsBase, openedFd),
      fd_write: (fd, iovs, count, written) => this.#write(fd, iovs, count, written),
      fd_read: (fd, iovs, count, read) => this.#read(fd, iovs, count, read),
    };
  }

  #isPreopen(fd) {
    return this.#files !== null && fd === PREOPEN_FD;
  }

  #streamType() {
    return this.#terminal ? FILETYPE_CHARACTER_DEVICE : FILETYPE_UNKNOWN;
  }

  #fdstat(fd, stat) {
    const put = (type, base, inheriting) => {
      const v = this.#view();
      v.setUint8(stat + FDSTAT_FILETYPE, type);
      v.setUint16(stat + FDSTAT_FLAGS, 0, true);
      v.setBigUint64(stat + FDSTAT_RIGHTS_BASE, base, true);
      v.setBigUint64(stat + FDSTAT_RIGHTS_INHERITING, inheriting, true);
      return ESUCCESS;
    };
    if (fd <= 2) return put(this.#streamType(), STREAM_RIGHTS, STREAM_RIGHTS);
    if (this.#isPreopen(fd)) return put(FILETYPE_DIRECTORY, DIRECTORY_RIGHTS, FILE_RIGHTS);
    const entry = this.#open.get(fd);
    if (entry === undefined) return EBADF;
    return put(FILETYPE_REGULAR_FILE, entry.rights, 0n);
  }

  #filestat(fd, stat) {
    let type;
    let size = 0;
    if (fd <= 2) {
      type = this.#streamType();
    } else if (this.#isPreopen(fd)) {
      type = FILETYPE_DIRECTORY;
    } else if (this.#open.has(fd)) {
      type = FILETYPE_REGULAR_FILE;
      size = this.#open.get(fd).file.size;
    } else {
      return EBADF;
    }
    this.#u8(stat, FILESTAT_SIZE).fill(0);
    const v = this.#view();
    v.setUint8(stat + FILESTAT_FILETYPE, type);
    v.setBigUint64(stat + FILESTAT_NLINK, 1n, true);
    v.setBigUint64(stat + FILESTAT_BYTES, BigInt(size), true);
    return ESUCCESS;
  }

  #pathOpen(dirFd, path, pathLength, oflags, rightsBase, openedFd) {
    if (!this.#isPreopen(dirFd)) return this.#open.has(dirFd) ? ENOTDIR : EBADF;
    const relative = decoder.decode(this.#u8(path, pathLength));
    if (relative === '' || relative === '.' || relative === '..') return EISDIR;
    if (relative.includes('/')) return ENOENT; // no directories below the root
    if (oflags & OFLAGS_DIRECTORY) return ENOTDIR;
    const name = `/${relative}`;
    let file = this.#files.get(name);
    if (file !== undefined && oflags & OFLAGS_CREAT && oflags & OFLAGS_EXCL) return EEXIST;
    if (file === undefined) {
      if (!(oflags & OFLAGS_CREAT)) return ENOENT;
      file = new MemoryFile();
      this.#files.set(name, file);
    }
    const rights = BigInt.asUintN(64, rightsBase) & FILE_RIGHTS;
    if (oflags & OFLAGS_TRUNC) {
      if (!(rights & RIGHT_FD_WRITE)) return ENOTCAPABLE;
      file.truncate();
    }
    const fd = this.#nextFd++;
    this.#open.set(fd, { file, name, position: 0, rights });
    this.#view().setUint32(openedFd, fd, true);
    return ESUCCESS;
  }

  // The (pointer, length) pairs of an iovec array.
  #iovecs(iovs, count) {
    const v = this.#view();
    const list = [];
    for (let i = 0; i < count; ++i) {
      const at = iovs + IOVEC_SIZE * i;
      list.push([v.getUint32(at + IOVEC_BUF, true), v.getUint32(at + IOVEC_LEN, true)]);
    }
    return list;
  }

  // A file's position moves (a recording is checked whole, then read again from its start);
  // the standard streams are pipes or a terminal, and cannot seek.
  #seek(fd, offset, whence, newOffset) {
    if (fd <= 2) return ESPIPE;
    const entry = this.#open.get(fd);
    if (entry === undefined) return this.#isPreopen(fd) ? EISDIR : EBADF;
    const base = [0, entry.position, entry.file.size][whence];
    if (base === undefined) return EINVAL;
    const position = BigInt(base) + BigInt(offset);
    if (position < 0n || position > BigInt(Number.MAX_SAFE_INTEGER)) return EINVAL;
    entry.position = Number(position);
    this.#view().setBigUint64(newOffset, position, true);
    return ESUCCESS;
  }

  #write(fd, iovs, count, written) {
    const entry = this.#open.get(fd);
    if (fd !== 1 && fd !== 2 && entry === undefined) return EBADF;
    if (entry !== undefined && !(entry.rights & RIGHT_FD_WRITE)) return ENOTCAPABLE;
    let total = 0;
    for (const [at, length] of this.#iovecs(iovs, count)) {
      if (length === 0) continue;
      const bytes = this.#u8(at, length).slice();
      if (entry === undefined) {
        this.#written.push(bytes);
      } else {
        entry.file.append(bytes);
        this.#fileWritten(entry.name, bytes);
      }
      total += length;
    }
    this.#view().setUint32(written, total, true);
    return ESUCCESS;
  }

  #read(fd, iovs, count, read) {
    const entry = this.#open.get(fd);
    let take; // take(target) fills target from the front, returns how much it filled
    if (entry !== undefined) {
      if (!(entry.rights & RIGHT_FD_READ)) return ENOTCAPABLE;
      take = (target) => {
        const part = entry.file.data.subarray(
          entry.position,
          Math.min(entry.file.size, entry.position + target.length),
        );
        target.set(part);
        entry.position += part.length;
        return part.length;
      };
    } else if (fd === 0) {
      if (this.#keys.available() === 0) {
        this.#waitingForKey();
        return new Suspend(this.#keys.arrival(Infinity));
      }
      if (this.#sliceUsed()) return new Suspend(nextTurn());
      take = (target) => this.#keys.read(target);
    } else {
      return EBADF;
    }
    let total = 0;
    for (const [at, length] of this.#iovecs(iovs, count)) {
      const n = take(this.#u8(at, length));
      total += n;
      if (n < length) break;
    }
    this.#view().setUint32(read, total, true);
    return ESUCCESS;
  }

  // --- polling: standard input and the clocks ---

  polling() {
    return { poll_oneoff: (...args) => this.#poll(...args) };
  }

  #poll(subscriptions, events, count, eventCount) {
    if (count === 0) return EINVAL;
    const v = this.#view();
    const subs = [];
    for (let i = 0; i < count; ++i) {
      const at = subscriptions + SUBSCRIPTION_SIZE * i;
      const sub = {
        userdata: v.getBigUint64(at + SUBSCRIPTION_USERDATA, true),
        type: v.getUint8(at + SUBSCRIPTION_TAG),
      };
      if (sub.type === EVENTTYPE_CLOCK) {
        const clock = v.getUint32(at + SUBSCRIPTION_CLOCK_ID, true);
        const timeout = v.getBigUint64(at + SUBSCRIPTION_CLOCK_TIMEOUT, true);
        const flags = v.getUint16(at + SUBSCRIPTION_CLOCK_FLAGS, true);
        const relative = flags & SUBCLOCKFLAGS_ABSTIME ? timeout - now(clock) : timeout;
        sub.deadline = Number(relative) / 1e6 + performance.now();
      } else {
        sub.fd = v.getUint32(at + SUBSCRIPTION_FD, true);
      }
      subs.push(sub);
    }
    const deadline =
      this.#pollDeadline ??
      Math.min(...subs.filter((s) => s.type === EVENTTYPE_CLOCK).map((s) => s.deadline));
    this.#pollDeadline = null;
    const keys = this.#keys;
    const ready = [];
    for (const sub of subs) {
      if (sub.type === EVENTTYPE_CLOCK) {
        if (deadline <= performance.now()) ready.push({ sub, error: ESUCCESS, bytes: 0 });
      } else if (sub.fd > 2 || (sub.type === EVENTTYPE_FD_READ) !== (sub.fd === 0)) {
        ready.push({ sub, error: EBADF, bytes: 0 });
      } else if (sub.type === EVENTTYPE_FD_WRITE) {
        ready.push({ sub, error: ESUCCESS, bytes: 0 });
      } else if (keys.available() > 0) {
        ready.push({ sub, error: ESUCCESS, bytes: keys.available() });
      }
    }
    if (ready.length === 0) {
      this.#pollDeadline = deadline;
      const left = deadline - performance.now();
      if (!subs.some((s) => s.type === EVENTTYPE_FD_READ)) {
        return new Suspend(new Promise((resolve) => setTimeout(resolve, left)));
      }
      if (left === Infinity) this.#waitingForKey();
      return new Suspend(keys.arrival(left));
    }
    if (this.#sliceUsed() && subs.some((s) => s.type === EVENTTYPE_FD_READ)) {
      this.#pollDeadline = deadline;
      return new Suspend(nextTurn());
    }
    ready.forEach(({ sub, error, bytes }, i) => {
      const at = events + EVENT_SIZE * i;
      this.#u8(at, EVENT_SIZE).fill(0);
      v.setBigUint64(at + EVENT_USERDATA, sub.userdata, true);
      v.setUint16(at + EVENT_ERROR, error, true);
      v.setUint8(at + EVENT_TYPE, sub.type);
      v.setBigUint64(at + EVENT_NBYTES, BigInt(bytes), true);
    });
    v.setUint32(eventCount, ready.length, true);
    return ESUCCESS;
  }

  // --- the process: its end, and what it asks of the system besides ---

  process() {
    return {
      proc_exit: (code) => {
        throw new ProgramExit(code);
      },
      sched_yield: () => ESUCCESS,
      random_get: (buffer, length) => {
        // getRandomValues fills at most 65536 bytes a call.
        for (let done = 0; done < length; done += 65536) {
          crypto.getRandomValues(this.#u8(buffer + done, Math.min(65536, length - done)));
        }
        return ESUCCESS;
      },
    };
  }

  // Runs `module`, a command-line program built with Asyncify for WAITING_IMPORTS, on the
  // page's event loop; resolves to its exit status.
  //
  // A waiting import that has to wait returns a Suspend: the program's stack is unwound into
  // a buffer of pages grown for it (which the program's own allocator never hands out), the
  // promise is awaited, and the stack is rewound, which calls the import again.
  async run(module) {
    const names = WebAssembly.Module.exports(module).map((e) => e.name);
    if (!names.includes('asyncify_start_unwind')) {
      throw new Error('the module was built without Asyncify');
    }
    let exports = null;
    let data = 0; // the Asyncify buffer
    let pending = null;
    const suspending =
      (call) =>
      (...args) => {
        if (exports.asyncify_get_state() === ASYNCIFY_REWINDING) exports.asyncify_stop_rewind();
        const result = call(...args);
        if (!(result instanceof Suspend)) return result;
        pending = result.promise;
        const v = this.#view();
        v.setUint32(data + ASYNCIFY_CURRENT, data + ASYNCIFY_HEADER, true);
        v.setUint32(data + ASYNCIFY_END, data + ASYNCIFY_PAGES * WASM_PAGE, true);
        exports.asyncify_start_unwind(data);
        return 0; // not seen by the program: the stack unwinds
      };
    const imports = this.imports(module, (name, call) =>
      WAITING_IMPORTS.includes(name) ? suspending(call) : call,
    );
    // Made at once, not awaited: the program runs to its first wait within the caller's own
    // task, so that what it writes first (the title) reaches the page before the browser
    // draws its first frame.
    const instance = new WebAssembly.Instance(module, imports);
    exports = instance.exports;
    this.attach(exports.memory);
    data = exports.memory.grow(ASYNCIFY_PAGES) * WASM_PAGE;

    try {
      this.resumed();
      exports._start();
      while (exports.asyncify_get_state() === ASYNCIFY_UNWINDING) {
        exports.asyncify_stop_unwind();
        this.flushOutput();
        await pending;
        pending = null;
        exports.asyncify_start_rewind(data);
        this.resumed();
        exports._start();
      }
      if (exports.asyncify_get_state() !== ASYNCIFY_NORMAL) {
        throw new Error('the program stopped in the middle of a wait');
      }
      return 0;
    } catch (e) {
      if (e instanceof ProgramExit) return e.code;
      throw e;
    } finally {
      this.flushOutput();
    }
  }
}

// Runs the program in `module` with the host's `options` (see WasiHost); resolves to its
// exit status.
export function runProgram(module, options) {
  return new WasiHost(options).run(module);
}
