// The page: the game behind one of two views, on the page's own thread. The terminal view is
// an 80x25 terminal widget that sends what a terminal sends (UTF-8, CR for Enter, DEL for
// Backspace, escape sequences for the other keys) to the game's standard input and shows
// what the game writes; the line view (reader_view.js) shows the game as whole lines of text
// and takes a line at a time from one field, for phones, screen readers and braille
// displays. The terminal is sized to the viewport, both ways, and a row of keys gives what
// a phone's keyboard lacks.
//
// The page keeps its own history of the missions flown on it (mission_history.js).
//
// A player's game is never lost to the page. Every game is recorded (--record into a file
// in memory), and each line the program writes to its recording is kept in the browser's
// storage: the next visit replays the kept game at once into the view, to where it was, and
// the player plays on; where the storage refuses it, the page says so, and while another tab
// of the page has kept its game in its place (the last played is kept). A switch of view does
// the same in the other view. A game that has ended stays on the screen, whole, until the
// player asks for a new one by name, and the game before stays there to be saved. "Open
// recording…" and a shared link (the recording, compressed, in the address's fragment)
// replay a game at its recorded pace, with its progress shown, "To the end" and a speed; the
// player takes over where it ends. A recording is tried on the side first: one the program
// refuses changes nothing but a message.
//
// ?seed=S starts every new game with --seed S. ?test=1 adds window.x7web, the hook of the
// browser tests: the terminal, input(text) to type as the widget would, `idle`, true once
// the program has ended or waits for a key with every key typed taken, `ended`, `games`,
// the number of games started on the page, `replaying`, true while a replay is paced, and
// `recording`, the text of the game's recording.
import { Terminal } from './xterm/xterm.mjs';
import {
  keepGame,
  keepMissions,
  keepPreviousGame,
  keptGame,
  keptMissions,
  previousGame,
  rememberedSwitch,
  storeNumber,
  storedNumber,
  whenGameKeptElsewhere,
  whenMissionsStoredElsewhere,
} from './choices.js';
import { GameSession, loadModule, tryProgram } from './game_session.js';
import { MissionHistory } from './mission_history.js';
import { MemoryFile } from './wasi_host.js';
import { ReaderView } from './reader_view.js';

const params = new URLSearchParams(location.search);
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// --- the terminal view ----------------------------------------------------------------------

const TEXT_SIZES = [12, 14, 16, 18, 20, 24, 28]; // the text-size control's steps, CSS px
const TEXT_SIZE = 16; // the terminal's largest font size until the player picks another
const READABLE_SIZE = 12; // the smallest font the game's text is ever shown in
const FULLSCREEN_SIZE = 64; // in fullscreen the terminal grows to fit the screen

// Copy a selection: Ctrl+C, Ctrl+Shift+C, Ctrl+Insert, Cmd+C.
const isCopyKey = (event) =>
  (event.key === 'Insert' && event.ctrlKey) ||
  ((event.key === 'c' || event.key === 'C') && (event.ctrlKey || event.metaKey));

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
      fontSize: TEXT_SIZE,
      theme: { background: '#000000', foreground: '#c0c0c0', cursor: '#c0c0c0' },
    });
    this.terminal.open(container);
    this.writing = 0; // output handed to the widget and not yet shown
    this.used = false; // written to since it was made or last reset
    this.shown = () => {}; // called once output is on the screen
    this.sightPending = false; // the row being typed is yet to be brought into sight
    // A tap on the terminal gives it the focus, which brings up a phone's keyboard.
    container.addEventListener('click', () => this.terminal.focus());
    this.terminal.attachCustomKeyEventHandler((event) => {
      // Shift-Tab (a key the game has no use for) leaves the terminal for the controls
      // before it, so that the keyboard is never caught in it.
      if (event.key === 'Tab' && event.shiftKey) return false;
      // With text selected, the copy keys copy it and the game never sees them; without a
      // selection Ctrl+C is the game's own.
      if (isCopyKey(event) && this.terminal.hasSelection()) {
        if (event.type === 'keydown') {
          event.preventDefault();
          this.copySelection();
        }
        return false;
      }
      return true;
    });
    this.followTouch();
  }

  copySelection() {
    const text = this.terminal.getSelection();
    const fallback = () => {
      const area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('aria-hidden', 'true');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.append(area);
      area.select();
      document.execCommand('copy');
      area.remove();
      this.terminal.focus();
    };
    if (navigator.clipboard?.writeText) navigator.clipboard.writeText(text).catch(fallback);
    else fallback();
  }

  // A drag of a finger on the terminal scrolls its history, a row at a time.
  followTouch() {
    let lastY = null;
    let carried = 0;
    this.container.addEventListener(
      'touchstart',
      (event) => {
        lastY = event.touches.length === 1 ? event.touches[0].clientY : null;
        carried = 0;
      },
      { passive: true },
    );
    this.container.addEventListener(
      'touchmove',
      (event) => {
        if (lastY === null || event.touches.length !== 1) return;
        const y = event.touches[0].clientY;
        carried += lastY - y;
        lastY = y;
        const rows = Math.trunc(carried / this.rowHeight());
        if (rows === 0) return;
        carried -= rows * this.rowHeight();
        const buffer = this.terminal.buffer.active;
        const moved = Math.max(-buffer.viewportY, Math.min(buffer.baseY - buffer.viewportY, rows));
        if (moved !== 0) {
          this.terminal.scrollLines(moved);
          // The page does not scroll with it, unless it has already begun to.
          if (event.cancelable) event.preventDefault();
        }
      },
      { passive: false },
    );
  }

  screen() {
    return this.container.querySelector('.xterm-screen').getBoundingClientRect();
  }

  rowHeight() {
    return this.screen().height / this.terminal.rows || 1;
  }

  // The widget takes in what it is given on a timer of its own, which a page that has just
  // loaded runs only after its first frame. The first output on a fresh terminal (a game's
  // title) is taken in at once, as the widget does with the echo of a typed key, so that
  // the frame after it draws the title, not an empty terminal. Where the widget has no such
  // hook, the title waits for its timer as the rest does.
  write(bytes) {
    if (!this.used) this.terminal._core?._writeBuffer?.handleUserInput?.();
    this.used = true;
    ++this.writing;
    this.terminal.write(bytes, () => {
      --this.writing;
      this.shown();
    });
  }

  // The bytes the widget sends for what is typed, given to `send`.
  onKeys(send) {
    this.terminal.onData((data) => send(encoder.encode(data)));
    this.terminal.onBinary((data) => send(Uint8Array.from(data, (c) => c.charCodeAt(0))));
  }

  // The largest font size up to `largest` at which the 80 columns fit in `width` pixels
  // and the 25 rows in `height`, but never below READABLE_SIZE: there the terminal scrolls
  // sideways and the line view is the better way to play.
  fit(width, height, largest) {
    const size = this.terminal.options.fontSize;
    const shown = this.screen();
    if (shown.width === 0) return;
    // The cells grow in proportion to the font: one measure gives the size that fits.
    const scale = Math.min(width / shown.width, height / shown.height);
    let wanted = Math.min(largest, Math.floor(size * scale * 4) / 4);
    if (wanted === size && (shown.width > width || shown.height > height)) wanted = size - 0.25;
    wanted = Math.max(READABLE_SIZE, wanted);
    if (wanted === size) return;
    this.terminal.options.fontSize = wanted;
    requestAnimationFrame(() => this.shrinkToFit(width, height));
  }

  // The widget lays a new size out on its own time: measured then, a size that the rounding
  // of the cells made too large is brought down a step at a time, never up.
  shrinkToFit(width, height) {
    const size = this.terminal.options.fontSize;
    const shown = this.screen();
    if (size <= READABLE_SIZE || (shown.width <= width && shown.height <= height)) return;
    this.terminal.options.fontSize = size - 0.25;
    requestAnimationFrame(() => this.shrinkToFit(width, height));
  }

  // The font size that fit() would give at this width, with no limit of height.
  sizeForWidth(width) {
    const shown = this.screen().width;
    if (shown === 0) return TEXT_SIZE;
    return (this.terminal.options.fontSize * width) / shown;
  }

  // Scrolls the page so that the row being typed is in sight, and the whole terminal with
  // it when it fits: above a phone's keyboard too, which shrinks the visual viewport.
  keepCursorInSight(below = 0) {
    const screen = this.screen();
    if (screen.height === 0) return;
    const viewport = window.visualViewport;
    const viewTop = viewport?.offsetTop ?? 0;
    const viewBottom = viewTop + (viewport?.height ?? window.innerHeight);
    const rowTop = screen.top + this.terminal.buffer.active.cursorY * this.rowHeight();
    const rowBottom = rowTop + this.rowHeight();
    let shift = 0;
    if (rowBottom > viewBottom) {
      const whole = screen.bottom + below - viewBottom;
      shift = screen.height + below <= viewBottom - viewTop ? whole : rowBottom - viewBottom;
    } else if (rowTop < viewTop) {
      shift = rowTop - viewTop;
    }
    if (shift !== 0) window.scrollBy(0, shift > 0 ? Math.ceil(shift) : Math.floor(shift));
  }
}

// The keys a phone's keyboard lacks, and Ctrl-T, which a desktop browser keeps for itself
// (a new tab), as the widget sends them (the cursor keys as the application mode wants
// them, when the program has set it).
const KEY_ROW = [
  { text: 'Esc', name: 'Esc', bytes: () => '\x1b' },
  { text: '←', name: 'Left', bytes: (app) => (app ? '\x1bOD' : '\x1b[D') },
  { text: '→', name: 'Right', bytes: (app) => (app ? '\x1bOC' : '\x1b[C') },
  { text: 'Home', name: 'Home', bytes: (app) => (app ? '\x1bOH' : '\x1b[H') },
  { text: 'End', name: 'End', bytes: (app) => (app ? '\x1bOF' : '\x1b[F') },
  { text: 'Ins', name: 'Ins', bytes: () => '\x1b[2~' },
  { text: 'Del', name: 'Del', bytes: () => '\x1b[3~' },
  { text: '^T', name: 'Ctrl-T', bytes: () => '\x14' },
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

// The room the terminal's cells may take: the page's width (or the fullscreen element's)
// less the padding and borders around them and the column the how-to takes beside the game
// on a wide screen, and the viewport's height less the terminal's padding and the key row
// below it (in fullscreen, and the controls above it too). Margins are the frame's centring,
// which gives way as the terminal grows.
function roomForCells(container, keyRow) {
  const top = document.fullscreenElement ?? document.body;
  let width = document.documentElement.clientWidth;
  let height = window.visualViewport?.height ?? window.innerHeight;
  for (let node = container; node !== top.parentElement; node = node.parentElement) {
    const style = getComputedStyle(node);
    for (const side of ['Left', 'Right']) {
      width -= parseFloat(style[`padding${side}`]) + parseFloat(style[`border${side}Width`]);
    }
    const columns = style.gridTemplateColumns.split(' ');
    if (style.display === 'grid' && columns.length > 1) {
      width -= parseFloat(columns[columns.length - 1]) + parseFloat(style.columnGap);
    }
  }
  const style = getComputedStyle(container);
  height -= parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) + 8;
  // In fullscreen nothing scrolls: the controls above the terminal stay, and it fits below.
  if (document.fullscreenElement) {
    height -= container.getBoundingClientRect().top - top.getBoundingClientRect().top;
  }
  if (!keyRow.hidden && getComputedStyle(keyRow).display !== 'none') {
    height -= keyRow.getBoundingClientRect().height + 8;
  }
  return { width: Math.floor(width), height: Math.floor(height) };
}

// --- recordings -------------------------------------------------------------------------

// Where the program writes the game's recording, and its log of missions, in the files it
// is given.
const RECORD_PATH = '/x7bomber.x7rec';
const HISTORY_PATH = '/missions.tsv';
// A recording far larger than any game is refused before it is read: a line a key, and a
// long game has a few thousand, though the game of a paste of megabytes, which the page
// records and saves like any other, has about ten bytes a key pasted.
const MAX_RECORDING_BYTES = 32 * 1024 * 1024;
// The speed of a replay brought back at once: the recorded pace over this.
const INSTANT_SPEED = '10000';
// Told beside the game once the browser's storage has refused the game in play.
const NOT_KEPT =
  'This browser would not keep this game (its storage refused it): a reload or a closed tab ' +
  'would not bring it back as it is now. Save recording keeps it in a file.';
// Told beside the game while another tab's game is the one the browser keeps in its place.
const KEPT_ELSEWHERE =
  'Another tab has kept its game in this browser in place of this one: a reload here would ' +
  'bring that game back. A key played here keeps this one again; Save recording keeps it ' +
  'in a file.';

// The name under which a recording the player opens is given to the program: the file's
// own name, with no directory in it.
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

// The events of a recording: its lines after the version line.
const eventCount = (text) => Math.max(0, text.split('\n').filter((l) => l !== '').length - 1);

// The clock reading that seeded the recording's last mission ("2210 clock 45296.78"), or
// null.
function lastSeed(text) {
  const readings = [...text.matchAll(/^\d+ clock (\d+\.\d\d)$/gm)];
  return readings.length === 0 ? null : readings[readings.length - 1][1];
}

// A recording whose first `count` events are due at once and the rest as far from the last
// of those as recorded: the same game, with its start taken at once.
function dueAtOnce(bytes, count) {
  const lines = decoder.decode(bytes).split('\n');
  const time = (line) => Number(line.match(/^\d+/)?.[0] ?? 0);
  const from = count === 0 ? 0 : time(lines[Math.min(count, lines.length - 1)]);
  const moved = lines.map((line, i) => {
    if (i === 0 || !/^\d+ /.test(line)) return line;
    return line.replace(/^\d+/, String(i <= count ? 0 : Math.max(0, time(line) - from)));
  });
  return encoder.encode(moved.join('\n'));
}

// The program's files: the recording it creates and the log of missions it adds to are
// watched, so that each line written is seen at once.
class GameFiles extends Map {
  // watchers: { name: written(file, bytes) }
  constructor(watchers) {
    super();
    this.watchers = watchers;
  }

  set(name, file) {
    const written = this.watchers[name];
    if (written !== undefined && !this.has(name)) {
      const append = file.append.bind(file);
      file.append = (bytes) => {
        append(bytes);
        written(file, bytes);
      };
    }
    return super.set(name, file);
  }
}

// A recording in an address's fragment: #game= and the recording, deflated, in base64url.
const LINK_KEY = 'game';

async function packLink(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const packed = new Uint8Array(await new Response(stream).arrayBuffer());
  let binary = '';
  for (const byte of packed) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The recording of a link, or null when it holds none; throws when it is damaged.
async function unpackLink(hash) {
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  const packed = fragment.get(LINK_KEY);
  if (packed === null) return null;
  const binary = atob(packed.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  const chunks = [];
  let size = 0;
  for (const reader = stream.getReader(); ;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > MAX_RECORDING_BYTES) throw new Error('it holds more than any game');
    chunks.push(value);
  }
  return new Uint8Array(await new Blob(chunks).arrayBuffer());
}

// What the program said when it refused its options or a recording, in the page's words:
// without the program's name, the hint to its --help or the file's name in the page's
// files.
function refusal(text, path = null) {
  let said = text
    .trim()
    .split('\n')
    .pop()
    .replace(/^x7bomber: /, '')
    .replace(/; try 'x7bomber --help'$/, '');
  if (path !== null && said.startsWith(`${path}:`)) {
    said = said.slice(path.length + 1).replace(/^(\d+):/, 'line $1:');
  }
  return said.replace(/^'[^']*': /, '');
}

// --- the page ---------------------------------------------------------------------------

const element = (id) => document.getElementById(id);
const frame = document.querySelector('.frame');
const statusLine = element('status');
const problem = element('problem');

function fail(text) {
  statusLine.textContent = text;
  frame.classList.add('failed');
}

// A problem told beside the game, which carries on as it was.
function tell(text) {
  problem.textContent = text;
  problem.hidden = text === '';
}

// The two views, the switches and the controls that shape them; nothing of a game yet.
function buildViews() {
  const container = element('terminal');
  const keyRow = element('key-row');
  const terminalView = new TerminalView(container);
  const terminal = terminalView.terminal;
  buildKeyRow(keyRow, terminal);
  const reader = new ReaderView(
    { log: element('reader-log'), field: element('reader-field'), hint: element('reader-hint') },
    (bytes) => views.send(bytes),
  );

  let textSize = storedNumber('text-size', TEXT_SIZE);
  const largest = () => (document.fullscreenElement ? FULLSCREEN_SIZE : textSize);
  const fit = () => {
    if (container.hidden) return;
    const room = roomForCells(container, keyRow);
    terminalView.fit(room.width, room.height, largest());
  };
  const showTextSize = () => {
    document.documentElement.style.setProperty('--line-font-size', `${textSize - 1}px`);
    element('smaller-text').disabled = textSize === TEXT_SIZES[0];
    element('larger-text').disabled = textSize === TEXT_SIZES[TEXT_SIZES.length - 1];
  };
  const stepTextSize = (step) => {
    const at = TEXT_SIZES.findIndex((size) => size >= textSize);
    textSize = TEXT_SIZES[Math.max(0, Math.min(TEXT_SIZES.length - 1, at + step))];
    storeNumber('text-size', textSize);
    showTextSize();
    fit();
    views.focus();
  };
  element('smaller-text').addEventListener('click', () => stepTextSize(-1));
  element('larger-text').addEventListener('click', () => stepTextSize(+1));
  showTextSize();

  // The line view is picked on a first visit where the terminal's text would be smaller
  // than can be read; the player's own choice is kept.
  fit();
  const narrow = terminalView.sizeForWidth(roomForCells(container, keyRow).width) < READABLE_SIZE;
  const lineView = rememberedSwitch(
    element('view-switch'),
    'line-view',
    () => {
      showView();
      views.switched();
    },
    narrow,
  );
  const screenReaderMode = rememberedSwitch(
    element('screen-reader-mode'),
    'screen-reader-mode',
    (on) => {
      terminal.options.screenReaderMode = on;
    },
  );
  terminal.options.screenReaderMode = screenReaderMode();

  const showView = () => {
    const reading = lineView();
    element('reader').hidden = !reading;
    for (const id of ['terminal', 'key-row', 'screen-reader-mode-label']) {
      element(id).hidden = reading;
    }
    fit();
  };
  showView();

  const fullscreen = element('fullscreen');
  fullscreen.hidden = !document.fullscreenEnabled;
  fullscreen.addEventListener('click', async () => {
    try {
      if (document.fullscreenElement) await document.exitFullscreen();
      else await element('game').requestFullscreen();
    } catch {
      // refused: the page stays as it is
    }
    views.focus();
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreen.setAttribute('aria-pressed', String(document.fullscreenElement !== null));
    fit();
  });

  // The row being typed stays in sight as the game writes and as the viewport changes (a
  // phone's keyboard coming up, a rotation).
  const inSight = () => {
    if (lineView()) {
      if (document.activeElement === reader.field) {
        reader.field.scrollIntoView({ block: 'nearest' });
      }
    } else if (container.contains(document.activeElement)) {
      terminalView.keepCursorInSight(keyRow.getBoundingClientRect().height);
    }
  };
  // Once a frame at most, after the widget has drawn: a layout read per write would slow
  // every key.
  terminalView.shown = () => {
    if (terminalView.sightPending) return;
    terminalView.sightPending = true;
    requestAnimationFrame(() => {
      terminalView.sightPending = false;
      inSight();
    });
  };
  const resized = () => {
    fit();
    inSight();
  };
  window.addEventListener('resize', resized);
  window.visualViewport?.addEventListener('resize', resized);
  document.fonts?.ready.then(fit);

  // A bell flashes the frame for 150 ms after the last of a run of bells (a paste past the
  // end of a full line rings once a key), with one timer for the whole run.
  let bellUntil = 0;
  let bellTimer = null;
  const bellOff = () => {
    const left = bellUntil - performance.now();
    if (left > 0) {
      bellTimer = setTimeout(bellOff, left);
      return;
    }
    bellTimer = null;
    frame.classList.remove('bell');
  };
  terminal.onBell(() => {
    bellUntil = performance.now() + 150;
    if (bellTimer !== null) return;
    frame.classList.add('bell');
    bellTimer = setTimeout(bellOff, 150);
  });

  const views = {
    terminalView,
    terminal,
    reader,
    lineView,
    send: () => {},
    switched: () => {},
    // The game's view, shown fresh. A terminal never written to is fresh already, and its
    // reset, which redraws it whole, would only delay the first game's title.
    reset() {
      if (terminalView.used) terminal.reset();
      terminalView.used = false;
      reader.reset();
    },
    output: (bytes) => (lineView() ? reader.write(bytes) : terminalView.write(bytes)),
    // Output not yet on the screen, or not yet scrolled into sight.
    get writing() {
      return lineView() ? 0 : terminalView.writing + (terminalView.sightPending ? 1 : 0);
    },
    focus() {
      if (lineView()) reader.focus();
      else terminal.focus();
    },
  };
  terminalView.onKeys((bytes) => views.send(bytes));
  return views;
}

// The game on the page: one at a time, recorded and kept.
class Game {
  constructor(module, views, history) {
    this.module = module;
    this.views = views;
    this.history = history; // the MissionHistory the missions flown here go into
    this.replayed = 0; // events of the recording being replayed
    this.session = null;
    this.files = null; // the running game's
    this.keepFrom = 0; // events its recording must hold before it replaces the kept game
    this.unkept = false; // the browser's storage has refused the game in play
    this.kept = null; // the game kept, as this page last kept it or brought it back, while
    // no other tab has kept one since
    this.catchUp = null; // a recording replayed at once: { name, bytes }
    this.keeping = null; // the recording file to keep when the wait for keeping ends
    this.recording = null; // the MemoryFile the program records into
    this.replay = null; // a paced replay: { name, bytes, events, speed }; given to start(),
    // `played` is what the program replays in place of `bytes`, and `keepFrom` the events
    // its recording must hold before it is kept
    this.previous = previousGame(); // the recording of the game before, as text
    this.games = 0;
    this.showPrevious();
    views.send = (bytes) => this.session?.send(bytes);
    views.switched = () => this.switchView();
  }

  recordingText() {
    return this.recording === null ? '' : decoder.decode(this.recording.bytes());
  }

  // True while a game runs that has taken a key: it is the player's to keep.
  get inProgress() {
    return this.session !== null && !this.session.ended && eventCount(this.recordingText()) > 0;
  }

  // The arguments of a game: `replay` ({ path, speed }) replays the file at `path`.
  args(replay) {
    const args = ['x7bomber'];
    if (this.views.lineView()) args.push('--plain');
    if (replay !== null) {
      args.push('--replay', replay.path);
      if (replay.speed !== '1') args.push('--speed', replay.speed);
    } else if (params.has('seed')) {
      args.push('--seed', params.get('seed'));
    }
    return args;
  }

  // What the program says of a replay, tried on the side: null when it takes it.
  async tryReplay(name, bytes) {
    const path = replayPath(name);
    const files = new Map([[path, new MemoryFile(bytes)]]);
    const refused = await tryProgram(this.module, {
      args: ['x7bomber', '--replay', path],
      files,
    });
    return refused === null ? null : refusal(refused.text, path);
  }

  // A game: fresh, or replaying `replay` ({ name, bytes, speed }); `same` when it goes on
  // with the game already on the page (a view switch, a replay taken to its end), which so
  // stays the game to keep and is not the game before.
  start(replay = null, same = false) {
    if (!same && eventCount(this.recordingText()) > 0) {
      this.previous = this.recordingText();
      keepPreviousGame(this.previous);
      this.showPrevious();
    }
    const old = this.session;
    this.session = null;
    old?.end('');
    this.views.reset();
    statusLine.textContent = '';
    element('new-game').hidden = true;
    // A game replayed to go on where it was is kept again once its replay has caught up.
    this.keepFrom =
      same && replay !== null ? (replay.keepFrom ?? eventCount(decoder.decode(replay.bytes))) : 0;
    // The missions a replay ends were flown when it was recorded: only those that end once
    // the player has taken over go into the history.
    this.replayed = replay === null ? 0 : eventCount(decoder.decode(replay.bytes));
    this.unkept = false;
    const files = new GameFiles({
      [RECORD_PATH]: (file) => {
        if (this.files === files) this.recorded(file);
      },
      [HISTORY_PATH]: (_, bytes) => {
        if (this.files === files && eventCount(this.recordingText()) > this.replayed) {
          this.history.add(decoder.decode(bytes));
        }
      },
    });
    files.set(HISTORY_PATH, new MemoryFile());
    this.files = files;
    let path = null;
    if (replay !== null) {
      path = replayPath(replay.name);
      files.set(path, new MemoryFile(replay.played ?? replay.bytes));
    }
    const args = this.args(path === null ? null : { path, speed: replay.speed });
    args.push('--record', RECORD_PATH);
    this.replay =
      replay !== null && replay.speed !== INSTANT_SPEED
        ? { ...replay, played: undefined, keepFrom: undefined }
        : null;
    this.catchUp =
      replay !== null && replay.speed === INSTANT_SPEED
        ? { name: replay.name, bytes: replay.bytes }
        : null;
    this.recording = null;
    this.showReplay();
    ++this.games;
    const session = new GameSession(this.module, {
      args,
      files,
      env: {
        X7_UTC_OFFSET_MINUTES: String(-new Date().getTimezoneOffset()),
        X7_HISTORY_FILE: HISTORY_PATH,
      },
      output: (bytes) => this.views.output(bytes),
      ended: (text) => {
        if (session !== this.session) return;
        statusLine.textContent = text;
        element('new-game').hidden = false;
        this.replay = null;
        this.showReplay();
        if (this.views.lineView()) this.views.reader.end();
      },
    });
    this.session = session;
    this.views.focus();
  }

  // What the program has recorded is kept once it stops running (it waits for a key or for
  // time, or gives the page its turn in a long paste), for all the lines of that run at once;
  // and never so often that keeping takes more than a tenth of the page's time: a game of a
  // few kilobytes is kept at once, the growing recording of a long paste every so often.
  recorded(file) {
    this.recording = file;
    if (this.keeping === file) return;
    this.keeping = file;
    const keep = () => {
      if (this.keeping !== file) return; // kept already (keepNow)
      this.keeping = null;
      if (this.recording !== file) return;
      const start = performance.now();
      this.keepRecording(file);
      this.keptUntil = performance.now() + 9 * (performance.now() - start);
    };
    const wait = (this.keptUntil ?? 0) - performance.now();
    if (wait > 0) setTimeout(keep, wait);
    else queueMicrotask(keep);
  }

  // What is recorded and not kept yet is kept at once: the page is going (a reload, a closed
  // tab), or is hidden, where a phone may end it unasked; neither waits for the next keeping.
  keepNow() {
    const file = this.keeping;
    if (file === null) return;
    this.keeping = null;
    if (this.recording === file) this.keepRecording(file);
  }

  keepRecording(file) {
    const text = decoder.decode(file.bytes());
    const done = eventCount(text);
    // A game replayed to where it was (brought back, switched to the other view) that has
    // caught up with nothing new played replaces no game that another tab has kept since:
    // only a key played here does.
    const caughtUp = this.keepFrom > 0 && done === this.keepFrom;
    if (caughtUp && keptGame() !== this.kept) {
      if (this.kept !== null) {
        this.kept = null;
        tell(KEPT_ELSEWHERE);
      }
    } else if (done >= this.keepFrom) {
      if (keepGame(text)) {
        if (this.kept === null && problem.textContent === KEPT_ELSEWHERE) tell('');
        this.kept = text;
      } else if (!this.unkept) {
        // Storage may refuse the game (storage off, or full with a long paste's recording):
        // the page says so at once, rather than let the player count on a reload.
        this.unkept = true;
        tell(NOT_KEPT);
      }
    }
    if (this.replay !== null) {
      if (done >= this.replay.events) {
        this.replay = null;
        statusLine.textContent = 'The replay has ended: play on from here.';
      }
      this.showReplay(done);
    }
  }

  // Another tab has kept its game (or removed the kept one): this page's game is no longer
  // the one a reload would bring back, until it keeps it again at its next key.
  keptElsewhere(text) {
    if (this.kept === null || text === this.kept) return;
    this.kept = null;
    tell(KEPT_ELSEWHERE);
  }

  showReplay(done = 0) {
    const bar = element('replay');
    bar.hidden = this.replay === null;
    if (this.replay === null) return;
    const progress = element('replay-progress');
    progress.max = this.replay.events;
    progress.value = done;
    element('replay-text').textContent =
      `Replaying ${this.replay.name}: ${done} of ${this.replay.events} events.`;
    element('replay-speed').value = this.replay.speed;
  }

  showPrevious() {
    element('save-previous').hidden = this.previous === null;
  }

  // The same game in the other view: its recording replayed there at once. A replay that
  // was being watched is taken to its end.
  //
  // A recording still being replayed at once (the kept game coming back, a replay taken to
  // its end) goes on from the whole of it, not from the part replayed so far.
  switchView() {
    if (this.session === null) return;
    const recorded = this.recordingText();
    const behind = this.catchUp !== null && eventCount(recorded) < this.replayed;
    const source =
      this.replay ??
      (behind ? this.catchUp : { name: 'kept.x7rec', bytes: encoder.encode(recorded) });
    if (eventCount(decoder.decode(source.bytes)) === 0) {
      this.start(null, true);
      return;
    }
    this.start({ name: source.name, bytes: source.bytes, speed: INSTANT_SPEED }, true);
  }

  // The replay being watched at another speed from where it is, or at once to its end: it
  // starts again with the events already shown due at once, so that it is back where it was
  // in an instant and goes on from there at the new pace.
  restartReplay(speed) {
    if (this.replay === null) return;
    const shown = eventCount(this.recordingText());
    const played = dueAtOnce(this.replay.bytes, shown);
    this.start({ ...this.replay, speed, played, keepFrom: shown }, true);
  }

  // A recording to watch at its pace (or the speed chosen), after the program has taken it;
  // a game in progress is replaced only when the player agrees. False when it was refused.
  async watch(name, bytes) {
    const said = await this.tryReplay(name, bytes);
    if (said !== null) {
      tell(`${name} cannot be replayed: ${said}. Nothing has changed.`);
      this.views.focus();
      return false;
    }
    if (this.inProgress && !window.confirm(`Replace the game in progress with ${name}?`)) {
      this.views.focus();
      return false;
    }
    tell('');
    const events = eventCount(decoder.decode(bytes));
    this.start({ name, bytes, events, speed: element('replay-speed').value });
    return true;
  }

  // The kept game back as it was, at once; one the program no longer takes is put aside
  // as the game before, and a fresh game starts.
  async resume(text) {
    const bytes = encoder.encode(text);
    const said = await this.tryReplay('kept.x7rec', bytes);
    if (said !== null) {
      tell(
        `The game kept in this browser could not be brought back (${said}); it is kept as the game before.`,
      );
      this.recording = new MemoryFile(bytes);
      this.start();
      return;
    }
    this.kept = text;
    this.start({ name: 'kept.x7rec', bytes, speed: INSTANT_SPEED }, true);
  }
}

// The controls below the game, which act on it and give the focus back to it.
function connectControls(game, views) {
  const after = (action) => async () => {
    await action();
    views.focus();
  };
  element('new-game').addEventListener(
    'click',
    after(() => {
      tell('');
      game.start();
    }),
  );
  const save = (text, what) => {
    download(encoder.encode(text), recordingName(new Date()));
    statusLine.textContent = `${what} saved as a recording in your downloads.`;
  };
  element('save-recording').addEventListener(
    'click',
    after(() => {
      const text = game.recordingText();
      if (text === '') statusLine.textContent = 'This game has no recording yet.';
      else save(text, 'This game is');
    }),
  );
  element('save-previous').addEventListener(
    'click',
    after(() => save(game.previous, 'The game before is')),
  );
  const openRecording = element('open-recording');
  const recordingFile = element('recording-file');
  openRecording.addEventListener('click', () => recordingFile.click());
  recordingFile.addEventListener('cancel', () => views.focus());
  recordingFile.addEventListener('change', async () => {
    const file = recordingFile.files[0];
    recordingFile.value = '';
    if (file === undefined) return;
    if (file.size > MAX_RECORDING_BYTES) {
      tell(`${file.name} is far larger than any game's recording, and was not read.`);
      views.focus();
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      tell(`${file.name} could not be read: ${error.message ?? error}`);
      views.focus();
      return;
    }
    await game.watch(file.name, bytes);
  });
  element('replay-end').addEventListener(
    'click',
    after(() => game.restartReplay(INSTANT_SPEED)),
  );
  element('replay-speed').addEventListener('change', (event) => {
    game.restartReplay(event.target.value);
  });

  // Links: the whole game, and a new mission with the seed of the game's last one.
  const here = () => location.href.replace(/[?#].*$/, '');
  const share = async (link, what) => {
    const field = element('link');
    field.value = link;
    try {
      await navigator.clipboard.writeText(link);
      statusLine.textContent = `${what} copied.`;
      element('link-box').hidden = true;
    } catch {
      statusLine.textContent = `${what} is below, to copy.`;
      element('link-box').hidden = false;
      field.select();
      return;
    }
  };
  element('copy-link').addEventListener(
    'click',
    after(async () => {
      const text = game.recordingText();
      if (text === '') return;
      const packed = await packLink(encoder.encode(text));
      await share(`${here()}#${LINK_KEY}=${packed}`, 'A link that replays this game');
    }),
  );
  element('copy-seed-link').addEventListener(
    'click',
    after(async () => {
      const seed = lastSeed(game.recordingText());
      if (seed === null) {
        statusLine.textContent = 'This game has no mission yet to give its seed.';
        return;
      }
      await share(`${here()}?seed=${seed}`, `A link to a new mission with the seed ${seed}`);
    }),
  );
}

// The address asks for a game (a seed, a shared game) once: a reload of the same address
// in the same tab brings back the kept game instead.
function addressAsks() {
  const asks = params.has('seed') || new URLSearchParams(location.hash.slice(1)).has(LINK_KEY);
  if (!asks) return false;
  try {
    if (sessionStorage.getItem('x7bomber.address') === location.href) return false;
    sessionStorage.setItem('x7bomber.address', location.href);
  } catch {
    // asked every time
  }
  return true;
}

// The first game of the visit: the one the address asks for, or the kept one, or a new one.
async function startGame(game) {
  const asks = addressAsks();
  const kept = keptGame();
  if (asks && kept !== null && eventCount(kept) > 0) {
    game.previous = kept;
    keepPreviousGame(kept);
    game.showPrevious();
  }
  if (asks) {
    let shared = null;
    try {
      shared = await unpackLink(location.hash);
    } catch (error) {
      tell(`The link's game is damaged (${error.message ?? error}); a new game starts.`);
    }
    if (shared !== null && (await game.watch('the shared game', shared))) return;
    if (params.has('seed')) {
      const refused = await tryProgram(game.module, {
        args: ['x7bomber', '--seed', params.get('seed')],
        files: new Map(),
      });
      if (refused !== null) {
        tell(`The address's seed is not one the game takes: ${refusal(refused.text)}.`);
        params.delete('seed');
      }
    }
    game.start();
    return;
  }
  if (kept !== null && eventCount(kept) > 0) await game.resume(kept);
  else game.start();
}

async function main() {
  // The page's own module is ready at once; a fetched one is compiled while the terminal is
  // made. A failure is told once it can be.
  const loading =
    typeof WebAssembly === 'object'
      ? loadModule()
      : Promise.reject(new Error('this browser has no WebAssembly'));
  loading.catch(() => {});
  let views;
  try {
    views = buildViews();
  } catch (error) {
    element('terminal').textContent = '';
    fail(`The terminal could not be shown: ${error.message ?? error}`);
    return;
  }
  let game = null;
  if (params.get('test') === '1') {
    window.x7web = {
      terminal: views.terminal,
      input: (text) => views.terminal.input(text, true),
      get idle() {
        return game?.session != null && game.session.idle && views.writing === 0;
      },
      get ended() {
        return game?.session?.ended ?? false;
      },
      get games() {
        return game?.games ?? 0;
      },
      get replaying() {
        return game?.replay != null;
      },
      get recording() {
        return game?.recordingText() ?? '';
      },
    };
  }

  let module;
  try {
    module = await loading;
  } catch (error) {
    const text = `The game could not start: ${error.message ?? error}`;
    fail(text);
    views.terminal.write(`\x1b[1;31m${text}\x1b[0m\r\n`);
    return;
  }
  const history = new MissionHistory(
    {
      table: element('history-table'),
      body: element('history-missions'),
      totals: element('history-totals'),
      empty: element('history-empty'),
    },
    keptMissions,
    keepMissions,
  );
  whenMissionsStoredElsewhere(() => history.refresh());
  game = new Game(module, views, history);
  whenGameKeptElsewhere((text) => game.keptElsewhere(text));
  window.addEventListener('pagehide', () => game.keepNow());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') game.keepNow();
  });
  connectControls(game, views);
  await startGame(game);
  // For the tests: the terminal's text once the first game has started, which the next
  // frame draws.
  if (window.x7web) {
    const buffer = views.terminal.buffer.active;
    const lines = Array.from({ length: buffer.length }, (_, y) => buffer.getLine(y));
    window.x7web.atStart = lines.map((line) => line.translateToString(true)).join('\n');
  }
}

statusLine.textContent = '';
main().catch((error) => fail(`The page failed: ${error.message ?? error}`));
