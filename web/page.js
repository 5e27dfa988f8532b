// The page's assembly: the game (game.js) behind one of two views, on the page's own thread,
// with the controls below it (controls.js) and the history of the missions flown on it
// (mission_history.js). The terminal view (terminal_view.js) is an 80x25 terminal widget;
// the line view (reader_view.js) shows the game as whole lines of text and takes a line at a
// time from one field, for phones, screen readers and braille displays. A switch of view
// shows the same game in the other view.
//
// A player's game is never lost to the page: every game is recorded and kept in the
// browser's storage as it is played (game_keeping.js), and the next visit brings it back to
// where it was. A game that has ended stays on the screen, whole, until the player asks for
// a new one by name, and the game before stays there to be saved. "Open recording…" and a
// shared link (shared_links.js) replay a game at its recorded pace, with its progress shown,
// "To the end" and a speed; the player takes over where it ends. A recording is tried on the
// side first: one the program refuses changes nothing but a message.
//
// ?seed=S starts every new game with --seed S. ?test=1 adds window.x7web, the hook of the
// browser tests: the terminal, input(text) to type as the widget would, `idle`, true once
// the program has ended or waits for a key with every key typed taken, `ended`, `games`,
// the number of games started on the page, `replaying`, true while a replay is paced, and
// `recording`, the text of the game's recording.
import { connectControls, chosenSpeed, download, showGame } from './controls.js';
import { eventCount } from './formats.js';
import { Game, Phase, replayOf } from './game.js';
import { KEPT_ELSEWHERE, NOT_KEPT, keptGame, keptReplay } from './game_keeping.js';
import { tryProgram, loadModule } from './game_session.js';
import { MissionHistory } from './mission_history.js';
import { MissionMap } from './mission_map.js';
import { ReaderView } from './reader_view.js';
import { LINK_KEY, unpackLink } from './shared_links.js';
import {
  keepMissions,
  keptMissions,
  rememberedSwitch,
  storeNumber,
  storedNumber,
  whenMissionsStoredElsewhere,
} from './storage.js';
import { READABLE_SIZE, TEXT_SIZE, TerminalView } from './terminal_view.js';

const params = new URLSearchParams(location.search);

const TEXT_SIZES = [12, 14, 16, 18, 20, 24, 28]; // the text-size control's steps, CSS px
const FULLSCREEN_SIZE = 64; // in fullscreen the terminal grows to fit the screen

const element = (id) => document.getElementById(id);
const frame = document.querySelector('.frame');
const statusLine = element('status');
const problem = element('problem');

function fail(text) {
  statusLine.textContent = text;
  frame.classList.add('failed');
}

// What the page says beside the game: its status, and a problem told while the game carries
// on as it was; each leaves once the player plays on, as it is then no longer so.
const notes = {
  status(text) {
    statusLine.textContent = text;
  },
  tell(text) {
    problem.textContent = text;
    problem.hidden = text === '';
  },
  told: () => (problem.hidden ? '' : problem.textContent),
  // A key played: what was said of the game as it stood, or of an attempt beside it, is no
  // longer news. Only what the keeping says stays, which the keeping takes back itself.
  playedOn() {
    if (statusLine.textContent !== '') statusLine.textContent = '';
    if (!problem.hidden && ![NOT_KEPT, KEPT_ELSEWHERE].includes(problem.textContent)) {
      notes.tell('');
    }
  },
};

// The two views, the switches and the controls that shape them; nothing of a game yet.
function buildViews() {
  const container = element('terminal');
  const keyRow = element('key-row');
  const terminalView = new TerminalView({ container, keyRow, bell: frame }, (bytes) =>
    views.send(bytes),
  );
  const terminal = terminalView.terminal;
  const reader = new ReaderView(
    { log: element('reader-log'), field: element('reader-field'), hint: element('reader-hint') },
    (bytes) => views.send(bytes),
  );

  let textSize = storedNumber('text-size', TEXT_SIZE);
  const largest = () => (document.fullscreenElement ? FULLSCREEN_SIZE : textSize);
  const fit = () => terminalView.fitRoom(largest());
  const showTextSize = () => {
    document.documentElement.style.setProperty('--line-font-size', `${textSize - 1}px`);
    element('smaller-text').disabled = textSize === TEXT_SIZES[0];
    // Larger, until the largest step, or until the terminal shown has no room for more.
    const roomless =
      !element('terminal').hidden &&
      !document.fullscreenElement &&
      terminal.options.fontSize < textSize;
    element('larger-text').disabled = textSize === TEXT_SIZES[TEXT_SIZES.length - 1] || roomless;
  };
  terminalView.fitted = showTextSize;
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
  const narrow = terminalView.sizeForRoom() < READABLE_SIZE;
  const lineView = rememberedSwitch(
    element('view-switch'),
    'line-view',
    () => {
      showView();
      views.switched();
    },
    narrow,
    (on) =>
      on
        ? 'Line view: switch to the terminal view'
        : 'Terminal view: switch to the line view, for phones and screen readers',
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
    showTextSize();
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

  // The row being typed stays in sight as the viewport changes (a phone's keyboard coming
  // up, a rotation).
  const inSight = () => {
    if (!lineView()) terminalView.inSight();
    else if (document.activeElement === reader.field) {
      reader.field.scrollIntoView({ block: 'nearest' });
    }
  };
  const resized = () => {
    fit();
    inSight();
  };
  window.addEventListener('resize', resized);
  window.visualViewport?.addEventListener('resize', resized);
  document.fonts?.ready.then(fit);

  const views = {
    terminal,
    lineView,
    send: () => {},
    switched: () => {},
    view: () => (lineView() ? reader : terminalView),
    // The game's view, shown fresh.
    reset() {
      terminalView.reset();
      reader.reset();
    },
    output: (bytes) => views.view().write(bytes),
    // The program has ended: the line view's field takes nothing more.
    end: () => reader.end(),
    // Output not yet on the screen, or not yet scrolled into sight.
    get writing() {
      return lineView() ? 0 : terminalView.writing;
    },
    focus: () => views.view().focus(),
    // Just after a switch, what the player had typed and not yet entered in the view left:
    // the terminal's row up to its cursor, or the line view's field while it wants an entry.
    unentered: () =>
      lineView()
        ? { row: terminalView.rowToCursor(), field: '' }
        : { row: '', field: reader.wantsKey ? '' : reader.field.value },
    // Text for the line view's field, as if typed there.
    fill(text) {
      reader.field.value = text;
    },
  };
  return views;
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

// The address asks for `what` (a shared game, a seed): asked first when the kept game is one
// still in play, which stays if the player says no. The kept game is put aside as the game
// before; the address's game is watched, or its seed taken, or a new game starts.
async function takeAddress(game, kept, what) {
  if (kept !== null && eventCount(kept) > 0) {
    if (
      (await game.stillInPlay(kept)) &&
      !window.confirm(`Replace the game in progress with ${what}?`)
    ) {
      await game.resume(kept);
      return;
    }
    game.keepPrevious(kept);
    showGame(game);
  }
  let shared = null;
  try {
    shared = await unpackLink(location.hash);
  } catch (error) {
    notes.tell(`The link cannot be replayed: ${error.message}; a new game starts.`);
  }
  if (shared !== null && (await game.watch('the shared game', shared, chosenSpeed()))) return;
  if (params.has('seed')) {
    const { refused } = await tryProgram(game.module, {
      args: ['x7bomber', '--seed', params.get('seed')],
      files: new Map(),
    });
    if (refused !== undefined) {
      notes.tell(`The address's seed is not one the game takes: ${refused.why}.`);
      game.seed = null;
    }
  }
  game.start();
}

// The first game of the visit: the one the address asks for, or the kept one, or a new one.
async function startGame(game) {
  const kept = keptGame();
  if (addressAsks()) {
    const linked = new URLSearchParams(location.hash.slice(1)).has(LINK_KEY);
    await takeAddress(
      game,
      kept,
      linked ? 'the shared game' : `a new game of the seed ${params.get('seed')}`,
    );
  } else if (kept !== null && eventCount(kept) > 0) {
    // A replay cut off by a reload comes back where it was; its game, once past it.
    const replay = keptReplay();
    const cut = replay !== null && replayOf(replay.name, replay.bytes).events > eventCount(kept);
    if (!cut || !(await game.resumeReplay(kept, replay))) await game.resume(kept);
  } else {
    game.start();
  }
}

// A link pasted into the address of the page already open: its game replayed, once the player
// agrees to replace a game in progress, as Open recording asks.
async function followLink(game) {
  if (!new URLSearchParams(location.hash.slice(1)).has(LINK_KEY) || !addressAsks()) return;
  let shared;
  try {
    shared = await unpackLink(location.hash);
  } catch (error) {
    notes.tell(`The link cannot be replayed: ${error.message}. Nothing has changed.`);
    return;
  }
  await game.watch('the shared game', shared, chosenSpeed());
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
        return game?.phase === Phase.replaying;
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
  const map = new MissionMap(
    {
      panel: element('mission-map'),
      heading: element('map-heading'),
      view: element('map-view'),
      words: element('map-words'),
      zoomOut: element('map-zoom-out'),
      zoomIn: element('map-zoom-in'),
      save: element('map-save'),
      close: element('map-close'),
    },
    download,
  );
  const history = new MissionHistory(
    {
      table: element('history-table'),
      body: element('history-missions'),
      totals: element('history-totals'),
      empty: element('history-empty'),
    },
    keptMissions,
    keepMissions,
    (svg) => {
      map.show({ mission: 0, state: 'ended', svg });
      element('mission-map').scrollIntoView({ block: 'nearest' });
    },
  );
  whenMissionsStoredElsewhere(() => history.refresh());
  game = new Game(module, {
    views,
    history,
    map,
    notes,
    seed: params.get('seed'),
    changed: () => showGame(game),
  });
  showGame(game);
  views.switched = () => game.switchView();
  window.addEventListener('pagehide', () => game.keeping.keepNow());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') game.keeping.keepNow();
  });
  connectControls(game, views, notes);
  await startGame(game);
  window.addEventListener('hashchange', () => followLink(game));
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
