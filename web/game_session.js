// One run of the game, apart from any view of it: the module, its standard input and the
// end. A view gives it the bytes a terminal would send and shows what it writes.
import { readRefusal } from './formats.js';
import { KeyQueue, runProgram } from './wasi_host.js';

// The module: from the page itself when the single-file build carries it (base64, in the
// element #x7-wasm), else from x7bomber.wasm beside the page. The page's own copy is decoded
// and compiled at once, within the page's first task, so that the game can write its title
// before the first frame; a fetched one is compiled as its bytes arrive.
export async function loadModule() {
  const embedded = document.getElementById('x7-wasm');
  if (embedded !== null) {
    const text = embedded.textContent.trim();
    return new WebAssembly.Module(
      typeof Uint8Array.fromBase64 === 'function'
        ? Uint8Array.fromBase64(text)
        : Uint8Array.from(atob(text), (c) => c.charCodeAt(0)),
    );
  }
  const response = await fetch('x7bomber.wasm');
  if (!response.ok) {
    throw new Error(
      `x7bomber.wasm could not be fetched (${response.status} ${response.statusText})`,
    );
  }
  return compile(response);
}

// Streaming compilation takes only a response of the type application/wasm, which a static
// host may not give; any other is read whole first.
async function compile(response) {
  const type = response.headers.get('Content-Type')?.split(';')[0].trim().toLowerCase();
  if (typeof WebAssembly.compileStreaming === 'function' && type === 'application/wasm') {
    return WebAssembly.compileStreaming(response);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

// Where the program tells its host why it refused a run.
const REFUSAL_PATH = '/x7bomber-refusal.tsv';

// What the program makes of `args` and `files` (a Map) before the game begins, nothing shown
// and no key sent. Resolves to { waits: true } once it waits for a key (it took them), to
// { ended: true } when it ran to its end, or to { refused } with what it refused ({ what,
// line, why }, formats.js) when it would not start.
export function tryProgram(module, { args, files, terminal = false }) {
  return new Promise((resolve, reject) => {
    runProgram(module, {
      args,
      env: { X7_REFUSAL_FILE: REFUSAL_PATH },
      terminal,
      files,
      keys: new KeyQueue(),
      output: () => {},
      waiting: () => resolve({ waits: true }),
    }).then((status) => {
      if (status === 0) return resolve({ ended: true });
      const told = files.get(REFUSAL_PATH);
      const refused = told && readRefusal(new TextDecoder().decode(told.bytes()));
      resolve({
        refused: refused ?? {
          what: 'run',
          line: null,
          why: `the game ended with status ${status}`,
        },
      });
    }, reject);
  });
}

export class GameSession {
  // output(bytes): what the program writes. ended(text): called once, with what to tell
  // the player, when the program has ended or failed. terminal: false runs the program on
  // streams that are not a terminal, where it writes its plain transcript. files: the
  // program's file system, and fileWritten(name, bytes) told of each write to it (see
  // runProgram).
  constructor(module, { args, env, output, ended, terminal = true, files = null, fileWritten }) {
    this.keys = new KeyQueue();
    this.idleAt = -1; // keys taken when it last waited with none left
    this.ended = false;
    this.onEnded = ended;
    runProgram(module, {
      args,
      env,
      terminal,
      files,
      fileWritten,
      keys: this.keys,
      output: (bytes) => {
        if (!this.ended) output(bytes);
      },
      waiting: () => {
        this.idleAt = this.keys.taken;
      },
    }).then(
      (status) =>
        this.end(status === 0 ? 'The game has ended.' : `The game ended with status ${status}.`),
      (error) => this.end(`The game stopped: ${error.message ?? error}`),
    );
  }

  send(bytes) {
    if (!this.ended) this.keys.push(bytes);
  }

  // Stops listening to the program; a program waiting for a key simply never gets one.
  end(text) {
    if (this.ended) return;
    this.ended = true;
    this.onEnded(text);
  }

  // The program has ended, or waits for a key and has taken every key sent.
  get idle() {
    return this.ended || this.idleAt === this.keys.sent;
  }
}
