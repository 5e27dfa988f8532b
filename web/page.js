// The page: an 80x25 terminal widget with the game behind it, on the page's own thread. The
// widget sends what a terminal sends (UTF-8, CR for Enter, DEL for Backspace, escape
// sequences for the other keys) to the game's standard input and shows what the game
// writes. On a small screen the terminal is scaled to the width, and a row of keys gives
// what a phone's keyboard lacks. The terminal widget's own support for screen readers is the
// player's choice (choices.js), and so is the reader view (reader_view.js), which shows the
// game as lines of text for a screen reader instead.
//
// Every game is recorded (--record into a file in memory), and "Save recording" downloads
// that file as it stands. "Open recording…" starts a game that replays a file chosen by the
// player (--replay, and recorded anew): in the terminal view at the recorded pace, a key
// skipping a wait, and where it ends the player plays on; in the reader view, whose streams
// are not a terminal, its transcript at once, as on pipes.
//
// ?seed=S starts every game with --seed S. ?test=1 adds window.x7web, the hook of the
// browser tests: the terminal, input(text) to type as the widget would, `idle`, true once
// the program has ended or waits for a key with every key typed taken, `ended`, and `games`,
// the number of games started on the page.
import { Terminal } from './xterm/xterm.mjs';
import { rememberedSwitch } from './choices.js';
import { GameSession, loadModule } from './game_session.js';
import { MemoryFile } from './wasi_host.js';
import { ReaderView } from './reader_view.js';

const params = new URLSearchParams(location.search);
const encoder = new TextEncoder();

// --- the terminal view ----------------------------------------------------------------------

const FONT_SIZE = 16; // on a screen wide enough
const MIN_FONT_SIZE = 4;

class TerminalView {
  constructor(container) {
    this.container = container;
    this.terminal = new Terminal({
      cols: 80,
      rows: 25,
      scrollback: 10000,
      cursorBlink: true,
      cursorStyle: 'underline',
      fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
      fontSize: FONT_SIZE,
      theme: { background: '#000000', foreground: '#c0c0c0', cursor: '#c0c0c0' },
    });
    this.terminal.open(container);
    this.writing = 0; // output handed to the widget and not yet shown
    // A tap on the terminal gives it the focus, which brings up a phone's keyboard.
    container.addEventListener('click', () => this.terminal.focus());
    // Shift-Tab (a key the game has no use for) leaves the terminal for the controls before
    // it, so that the keyboard is never caught in it.
    this.terminal.attachCustomKeyEventHandler((event) => !(event.key === 'Tab' && event.shiftKey));
  }

  write(bytes) {
    ++this.writing;
    this.terminal.write(bytes, () => --this.writing);
  }

  // The bytes the widget sends for what is typed, given to `send`.
  onKeys(send) {
    this.terminal.onData((data) => send(encoder.encode(data)));
    this.terminal.onBinary((data) => send(Uint8Array.from(data, (c) => c.charCodeAt(0))));
  }

  // The largest font size up to FONT_SIZE at which the 80 columns fit in `width` pixels.
  fit(width) {
    const screen = this.container.querySelector('.xterm-screen');
    for (let i = 0; i < 8; ++i) {
      const size = this.terminal.options.fontSize;
      const shown = screen.getBoundingClientRect().width;
      if (shown === 0) return;
      let wanted = Math.min(FONT_SIZE, Math.floor(((size * width) / shown) * 4) / 4);
      if (wanted === size && shown > width) wanted = size - 0.25;
      wanted = Math.max(MIN_FONT_SIZE, wanted);
      if (wanted === size) return;
      this.terminal.options.fontSize = wanted;
    }
  }
}

// The keys a phone's keyboard lacks, as the widget sends them (the cursor keys as the
// application mode wants them, when the program has set it).
const KEY_ROW = [
  { text: 'Esc', name: 'Esc', bytes: () => '\x1b' },
  { text: '←', name: 'Left', bytes: (app) => (app ? '\x1bOD' : '\x1b[D') },
  { text: '→', name: 'Right', bytes: (app) => (app ? '\x1bOC' : '\x1b[C') },
  { text: 'Home', name: 'Home', bytes: (app) => (app ? '\x1bOH' : '\x1b[H') },
  { text: 'End', name: 'End', bytes: (app) => (app ? '\x1bOF' : '\x1b[F') },
  { text: 'Ins', name: 'Ins', bytes: () => '\x1b[2~' },
  { text: 'Del', name: 'Del', bytes: () => '\x1b[3~' },
  { text: 'Enter', name: 'Enter', bytes: () => '\r' },
];

function buildKeyRow(row, terminal) {
  for (const key of KEY_ROW) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = key.text;
    button.setAttribute('aria-label', key.name);
    // The focus stays where it is, so that a phone's keyboard stays up.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      terminal.input(key.bytes(terminal.modes.applicationCursorKeysMode), true);
    });
    row.append(button);
  }
}

// The width the terminal's cells may take: the page's width less what surrounds them.
function widthForCells(container) {
  let width = document.documentElement.clientWidth;
  for (let node = container; node !== document.body; node = node.parentElement) {
    const style = getComputedStyle(node);
    for (const side of ['Left', 'Right']) {
      width -= parseFloat(style[`padding${side}`]) + parseFloat(style[`border${side}Width`]);
      if (node !== container) width -= parseFloat(style[`margin${side}`]);
    }
  }
  return Math.floor(width);
}

// --- the page ---------------------------------------------------------------------------

const frame = document.querySelector('.frame');
const statusLine = document.getElementById('status');
const newGame = document.getElementById('new-game');
const container = document.getElementById('terminal');
const saveRecording = document.getElementById('save-recording');
const openRecording = document.getElementById('open-recording');
const recordingFile = document.getElementById('recording-file');

// Where the program writes the game's recording, in the files it is given.
const RECORD_PATH = '/x7bomber.x7rec';

// The name under which a recording the player opens is given to the program, which names it
// in what it says about the file: the file's own name, with no directory in it.
function replayPath(fileName) {
  // eslint-disable-next-line no-control-regex -- control characters are what it replaces
  const name = fileName.replace(/[\x00-\x1f\x7f/\\]/g, '_') || 'recording';
  return `/${name}` === RECORD_PATH ? `/opened-${name}` : `/${name}`;
}

// A name for a downloaded recording: x7bomber-2026-12-23-180512.x7rec, the local time.
function recordingName(date) {
  const two = (n) => String(n).padStart(2, '0');
  return (
    `x7bomber-${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}-` +
    `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}.x7rec`
  );
}

function download(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // Revoked once the browser has surely taken it; at once would cut some downloads short.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

function fail(text) {
  statusLine.textContent = text;
  frame.classList.add('failed');
}

async function main() {
  let view;
  try {
    view = new TerminalView(container);
  } catch (error) {
    container.textContent = '';
    fail(`The terminal could not be shown: ${error.message ?? error}`);
    return;
  }
  const terminal = view.terminal;
  buildKeyRow(document.getElementById('key-row'), terminal);
  const fit = () => view.fit(widthForCells(container));
  fit();
  window.addEventListener('resize', fit);
  document.fonts?.ready.then(fit);

  let session = null;
  let games = 0;
  view.onKeys((bytes) => session?.send(bytes));
  let start = () => {};
  const reader = new ReaderView(
    {
      log: document.getElementById('reader-log'),
      field: document.getElementById('reader-field'),
      hint: document.getElementById('reader-hint'),
    },
    { send: (bytes) => session?.send(bytes), newGame: () => start() },
  );
  // The view changes at once; a new game starts in it once the module is there.
  const showView = () => {
    const reading = readerOn();
    document.getElementById('reader').hidden = !reading;
    for (const id of ['terminal', 'key-row', 'screen-reader-mode-label']) {
      document.getElementById(id).hidden = reading;
    }
    if (!reading) fit();
  };
  const readerOn = rememberedSwitch(document.getElementById('reader-switch'), 'reader-view', () => {
    showView();
    start();
  });
  const screenReaderMode = rememberedSwitch(
    document.getElementById('screen-reader-mode'),
    'screen-reader-mode',
    (on) => {
      terminal.options.screenReaderMode = on;
    },
  );
  terminal.options.screenReaderMode = screenReaderMode();
  showView();
  terminal.onBell(() => {
    frame.classList.add('bell');
    setTimeout(() => frame.classList.remove('bell'), 150);
  });

  if (params.get('test') === '1') {
    window.x7web = {
      terminal,
      input: (text) => terminal.input(text, true),
      get idle() {
        return session !== null && session.idle && view.writing === 0;
      },
      get ended() {
        return session?.ended ?? false;
      },
      get games() {
        return games;
      },
    };
  }

  let module;
  try {
    if (typeof WebAssembly !== 'object') throw new Error('this browser has no WebAssembly');
    module = await loadModule();
  } catch (error) {
    const text = `The game could not start: ${error.message ?? error}`;
    fail(text);
    terminal.write(`\x1b[1;31m${text}\x1b[0m\r\n`);
    return;
  }

  let files = null; // the running game's
  // A new game; with `opened` ({ name, bytes }) one that replays that recording.
  start = (opened = null) => {
    const reading = readerOn();
    session?.end('');
    terminal.reset();
    reader.reset();
    statusLine.textContent = '';
    newGame.hidden = true;
    const args = ['x7bomber'];
    files = new Map();
    if (opened !== null) {
      const name = replayPath(opened.name);
      files.set(name, new MemoryFile(opened.bytes));
      args.push('--replay', name);
    } else if (params.has('seed')) {
      args.push('--seed', params.get('seed'));
    }
    args.push('--record', RECORD_PATH);
    ++games;
    session = new GameSession(module, {
      args,
      files,
      env: { X7_UTC_OFFSET_MINUTES: String(-new Date().getTimezoneOffset()) },
      terminal: !reading,
      output: reading ? (bytes) => reader.write(bytes) : (bytes) => view.write(bytes),
      ended: (text) => {
        statusLine.textContent = text;
        newGame.hidden = false;
        // The reader's field keeps the focus: Enter there starts a new game.
        if (reading) reader.end();
        else newGame.focus();
      },
    });
    if (reading) reader.focus();
    else terminal.focus();
  };
  newGame.addEventListener('click', () => start());
  saveRecording.addEventListener('click', () => {
    const recording = files?.get(RECORD_PATH);
    if (recording === undefined) {
      statusLine.textContent = 'This game has no recording: it did not start.';
      return;
    }
    download(recording.bytes(), recordingName(new Date()));
  });
  openRecording.addEventListener('click', () => recordingFile.click());
  recordingFile.addEventListener('change', async () => {
    const file = recordingFile.files[0];
    recordingFile.value = '';
    if (file === undefined) return;
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      statusLine.textContent = `${file.name} could not be read: ${error.message ?? error}`;
      return;
    }
    start({ name: file.name, bytes });
  });
  start();
}

statusLine.textContent = '';
main().catch((error) => fail(`The page failed: ${error.message ?? error}`));
