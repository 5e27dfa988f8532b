// The page: an 80x25 terminal widget and the game running behind it in a worker. The widget
// sends what a terminal sends (UTF-8, CR for Enter, DEL for Backspace, escape sequences for
// the other keys) into the worker's standard input and shows what the game writes.
//
// ?seed=S starts every game with --seed S. ?test=1 adds window.x7web, the hook of the
// browser test: the terminal, input(text) to type as the widget would, and `idle`, true
// once the program has ended or waits for a key with every key typed taken.
import { Terminal } from './xterm/xterm.mjs';
import { KeyWriter, createKeyChannel } from './wasi_host.js';

const params = new URLSearchParams(location.search);
const frame = document.querySelector('.frame');
const statusLine = document.getElementById('status');
const newGame = document.getElementById('new-game');

const terminal = new Terminal({
  cols: 80,
  rows: 25,
  scrollback: 10000,
  cursorBlink: true,
  cursorStyle: 'underline',
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
  fontSize: 16,
  theme: { background: '#000000', foreground: '#c0c0c0', cursor: '#c0c0c0' },
});
terminal.open(document.getElementById('terminal'));

const encoder = new TextEncoder();
let game = null;

// One run of the program.
class Game {
  constructor() {
    this.keys = createKeyChannel();
    this.writer = new KeyWriter(this.keys);
    this.sent = 0;          // key bytes given to the program
    this.idleAt = -1;       // key bytes taken when it last blocked with none left
    this.writing = 0;       // output handed to the widget and not yet shown
    this.ended = false;
    this.worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
    this.worker.onmessage = ({ data }) => this.receive(data);
    this.worker.onerror = (event) => this.end(`The game could not run: ${event.message}`);
    const args = ['x7bomber'];
    if (params.has('seed')) args.push('--seed', params.get('seed'));
    const env = { X7_UTC_OFFSET_MINUTES: String(-new Date().getTimezoneOffset()) };
    this.worker.postMessage({ args, env, keys: this.keys });
  }

  send(bytes) {
    if (this.ended) return;
    this.sent += this.writer.write(bytes);
  }

  receive(message) {
    if (message.type === 'output') {
      ++this.writing;
      terminal.write(message.bytes, () => --this.writing);
    } else if (message.type === 'waiting') {
      this.idleAt = message.taken;
    } else if (message.type === 'exit') {
      this.end(message.status === 0 ? 'The game has ended.'
                                    : `The game ended with status ${message.status}.`);
    } else if (message.type === 'failed') {
      this.end(`The game stopped: ${message.message}`);
    }
  }

  end(text) {
    if (this.ended) return;
    this.ended = true;
    this.worker.terminate();
    statusLine.textContent = text;
    newGame.hidden = false;
    newGame.focus();
  }

  get idle() {
    return this.writing === 0 && (this.ended || this.idleAt === this.sent);
  }
}

function start() {
  if (game && !game.ended) game.end('');
  terminal.reset();
  statusLine.textContent = '';
  newGame.hidden = true;
  game = new Game();
  terminal.focus();
}

terminal.onData((data) => game.send(encoder.encode(data)));
terminal.onBinary((data) => game.send(Uint8Array.from(data, (c) => c.charCodeAt(0))));
terminal.onBell(() => {
  frame.classList.add('bell');
  setTimeout(() => frame.classList.remove('bell'), 150);
});
newGame.addEventListener('click', start);

if (params.get('test') === '1') {
  window.x7web = {
    terminal,
    input: (text) => terminal.input(text, true),
    get idle() { return game.idle; },
    get ended() { return game.ended; },
  };
}

if (crossOriginIsolated) {
  start();
} else {
  statusLine.textContent =
    'This page needs cross-origin isolation to run the game: serve it with make serve.';
}
