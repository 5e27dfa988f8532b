// The terminal view: the game in an 80x25 terminal widget that sends what a terminal sends
// (UTF-8, CR for Enter, DEL for Backspace, escape sequences for the other keys) and shows
// what the game writes, sized to the room it has, both ways, with a row of the keys a
// phone's keyboard lacks below it. Its face is the line view's (reader_view.js): write,
// reset, focus, and the keys typed given to `send`.
//
// Ctrl+C, Ctrl+Shift+C, Ctrl+Insert and Cmd+C copy the text selected, and without a selection
// Ctrl+C is the game's key; Ctrl+V, Ctrl+Shift+V and Cmd+V paste, and Ctrl+Alt+V types the
// game's Ctrl-V; Shift-Tab leaves the terminal; a tap gives it the focus, which brings up a
// phone's keyboard, and a drag of a finger scrolls its history.
import { Terminal } from './xterm/xterm.mjs';

const encoder = new TextEncoder();

export const TEXT_SIZE = 16; // the terminal's largest font size until the player picks another
export const READABLE_SIZE = 12; // the smallest font the game's text is ever shown in

// Copy a selection: Ctrl+C, Ctrl+Shift+C, Ctrl+Insert, Cmd+C.
const isCopyKey = (event) =>
  (event.key === 'Insert' && event.ctrlKey) ||
  ((event.key === 'c' || event.key === 'C') && (event.ctrlKey || event.metaKey));

// Paste: Ctrl+V, Cmd+V; with Alt, the key Ctrl-V itself. Ctrl+Shift+V is the browser's.
const isPasteKey = (event) =>
  (event.key === 'v' || event.key === 'V') && (event.ctrlKey || event.metaKey) && !event.shiftKey;

export class TerminalView {
  // container: the element the widget is drawn in; keyRow: the element the row of keys goes
  // in, below it; bell: the element a bell flashes. send(bytes) gives the game what is typed.
  constructor({ container, keyRow, bell }, send) {
    this.container = container;
    this.keyRow = keyRow;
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
    this.unshown = 0; // output handed to the widget and not yet shown
    this.used = false; // written to since it was made or last reset
    this.sightPending = false; // the row being typed is yet to be brought into sight
    this.keyRowUsed = false; // the last key came from the key row, the focus elsewhere
    this.fitted = () => {}; // called once the font size fits the room
    // A tap on the terminal gives it the focus, which brings up a phone's keyboard.
    container.addEventListener('click', () => this.terminal.focus());
    this.terminal.attachCustomKeyEventHandler((event) => {
      // Shift-Tab (a key the game has no use for) leaves the terminal for the controls
      // before it, so that the keyboard is never caught in it.
      if (event.key === 'Tab' && event.shiftKey) return false;
      // Ctrl+V and Cmd+V paste, as the terminal widgets players know do: the browser's own
      // paste, which the widget takes as typed. Ctrl+Alt+V types the game's key Ctrl-V.
      if (isPasteKey(event)) {
        if (event.altKey) {
          if (event.type === 'keydown') this.terminal.input('\x16', true);
          event.preventDefault();
        }
        return false;
      }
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
    this.terminal.onData((data) => {
      if (data !== '') send(encoder.encode(data));
    });
    this.terminal.onBinary((data) => send(Uint8Array.from(data, (c) => c.charCodeAt(0))));
    buildKeyRow(keyRow, this.terminal, () => {
      this.keyRowUsed = true;
    });
    // A key of the key row keeps the focus where it was (a phone's keyboard stays down): the
    // game's rows follow it as they follow the terminal's own keys, until the focus moves.
    document.addEventListener('focusin', () => {
      this.keyRowUsed = false;
    });
    flashOnBell(this.terminal, bell);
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
  // loaded runs only after its first frame, but the first output after a key at once. The
  // first output on a fresh terminal (a game's title) is taken in at once too: an empty
  // input is a key to the widget, and sends nothing. So the frame after it draws the title,
  // not an empty terminal.
  write(bytes) {
    if (!this.used) this.terminal.input('', true);
    this.used = true;
    ++this.unshown;
    this.terminal.write(bytes, () => {
      --this.unshown;
      this.shown();
    });
  }

  // Output not yet on the screen, or not yet scrolled into sight.
  get writing() {
    return this.unshown + (this.sightPending ? 1 : 0);
  }

  // Fresh for a new game. A terminal never written to is fresh already, and its reset, which
  // redraws it whole, would only delay the first game's title.
  reset() {
    if (this.used) this.terminal.reset();
    this.used = false;
  }

  focus() {
    this.terminal.focus();
  }

  // The cursor's row up to the cursor: a line entry being typed ends it.
  rowToCursor() {
    const buffer = this.terminal.buffer.active;
    const row = buffer.getLine(buffer.baseY + buffer.cursorY)?.translateToString(false) ?? '';
    return row.slice(0, buffer.cursorX);
  }

  // The row being typed stays in sight as the game writes: once a frame at most, after the
  // widget has drawn, since a layout read per write would slow every key.
  shown() {
    if (this.sightPending) return;
    this.sightPending = true;
    requestAnimationFrame(() => {
      this.sightPending = false;
      this.inSight();
    });
  }

  // The row being typed in sight, while the terminal has the focus or is played from the key
  // row.
  inSight() {
    if (!this.container.contains(document.activeElement) && !this.keyRowUsed) return;
    this.keepCursorInSight(this.keyRow.getBoundingClientRect());
  }

  // The largest font size up to `largest` at which the terminal fits the room it has.
  fitRoom(largest) {
    if (this.container.hidden) return;
    const room = roomForCells(this.container, this.keyRow);
    this.fit(room.width, room.height, largest);
  }

  // The font size at which the 80 columns would fill the room's width.
  sizeForRoom() {
    return this.sizeForWidth(roomForCells(this.container, this.keyRow).width);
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
    if (wanted === size) {
      this.fitted();
      return;
    }
    this.terminal.options.fontSize = wanted;
    requestAnimationFrame(() => this.shrinkToFit(width, height));
  }

  // The widget lays a new size out on its own time: measured then, a size that the rounding
  // of the cells made too large is brought down a step at a time, never up.
  shrinkToFit(width, height) {
    const size = this.terminal.options.fontSize;
    const shown = this.screen();
    if (size <= READABLE_SIZE || (shown.width <= width && shown.height <= height)) {
      this.fitted();
      return;
    }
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
  // it when it fits: above a phone's keyboard too, which shrinks the visual viewport. `keys`
  // is the key row's box below the terminal (empty when it is not shown).
  //
  // A screen wider than tall that cannot hold the terminal and its key row (a phone on its
  // side, at the smallest readable text) shows the rows up to the one being typed, as many as
  // fit, with the key row below them: the page's bottom edge at the key row's, wherever the
  // page was scrolled, unless the row being typed is so high that the terminal's top must
  // show instead.
  keepCursorInSight(keys) {
    const screen = this.screen();
    if (screen.height === 0) return;
    const viewport = window.visualViewport;
    const viewTop = viewport?.offsetTop ?? 0;
    const viewHeight = viewport?.height ?? window.innerHeight;
    const viewBottom = viewTop + viewHeight;
    const rowTop = screen.top + this.terminal.buffer.active.cursorY * this.rowHeight();
    const rowBottom = rowTop + this.rowHeight();
    const below = keys.height;
    const fits = screen.height + below <= viewHeight;
    const sideways = window.innerWidth > window.innerHeight;
    let shift = 0;
    if (!fits && sideways) {
      shift = (below > 0 ? keys.bottom : screen.bottom) - viewBottom;
      if (rowTop - shift < viewTop) shift = screen.top - viewTop;
    } else if (rowBottom > viewBottom) {
      shift = fits ? screen.bottom + below - viewBottom : rowBottom - viewBottom;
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

// pressed() is told of each key pressed.
function buildKeyRow(row, terminal, pressed) {
  for (const key of KEY_ROW) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = key.text;
    button.setAttribute('aria-label', key.name);
    // The focus stays where it is, so that a phone's keyboard stays up.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      pressed();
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

// A bell flashes `element` for 150 ms after the last of a run of bells (a paste past the end
// of a full line rings once a key), with one timer for the whole run.
function flashOnBell(terminal, element) {
  let until = 0;
  let timer = null;
  const off = () => {
    const left = until - performance.now();
    if (left > 0) {
      timer = setTimeout(off, left);
      return;
    }
    timer = null;
    element.classList.remove('bell');
  };
  terminal.onBell(() => {
    until = performance.now() + 150;
    if (timer !== null) return;
    element.classList.add('bell');
    timer = setTimeout(off, 150);
  });
}
