// The game on the page: one at a time, recorded (--record, into a file in memory), kept in
// the browser's storage (game_keeping.js) and shown in the view in use. The program plays it
// afresh whenever it is shown anew (in the other view, at another pace, after a reload), by
// replaying its recording: one game may be several runs, each a GameSession. A game is in
// one phase at a time:
//   catching up  a replay at once brings it back to where it was; the player may type ahead
//   replaying    a recording plays at its pace (or the speed chosen), its progress shown
//   live         the player's: a new game, or one whose replay has reached its end
//   ended        the program has ended; the game stays on the screen, whole
// and its run replays at most one recording, its replay:
//   { name, bytes, events, speed, shown }
// the recording's name and bytes, its number of events, the speed of its pace (null: at
// once), and the events already shown before this run, which it takes at once.
import {
  beforeBreak,
  dueAtOnce,
  eventCount,
  lineEnds,
  missionKey,
  trailingTyped,
} from './formats.js';
import { GameKeeping, keepPreviousGame, previousGame } from './game_keeping.js';
import { GameSession, tryProgram } from './game_session.js';
import { readMapRecord } from './mission_map.js';
import { MemoryFile } from './wasi_host.js';

export const Phase = Object.freeze({
  catchingUp: 'catching up',
  replaying: 'replaying',
  live: 'live',
  ended: 'ended',
});

// Where the program writes the game's recording, its log of missions and its missions' maps
// (mission_map.js), in its files.
const RECORD_PATH = '/x7bomber.x7rec';
const HISTORY_PATH = '/missions.tsv';
const MAP_PATH = '/missions.map';
const AT_ONCE = '10000'; // the program's fastest pace
// The name of a replay of the game's own recording (the game brought back, or shown anew).
const OWN = 'kept.x7rec';
// Said once Ctrl-C at a line entry has ended the game, the game's own way.
export const BROKEN_OFF =
  'Ctrl+C stopped the game (*Break*): Go on takes it up again from before the break.';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A replay of the recording `bytes` named `name`, at `speed` (null: at once), from its start
// or with its first `shown` events at once. Its events are those the game takes: the Ctrl-C
// that stopped a recorded game is where the replay hands the game over.
export function replayOf(name, bytes, speed, shown = 0) {
  const text = decoder.decode(bytes);
  const events = eventCount(text) - (beforeBreak(text) === null ? 0 : 1);
  return { name, bytes, events, speed, shown };
}

// The name under which a recording the player opens is given to the program: the file's
// own name, with no directory in it.
function replayPath(fileName) {
  // eslint-disable-next-line no-control-regex -- control characters are what it replaces
  const name = fileName.replace(/[\x00-\x1f\x7f/\\]/g, '_') || 'recording';
  return `/${name}` === RECORD_PATH ? `/opened-${name}` : `/${name}`;
}

export class Game {
  // views: the page's views (page.js); history: the MissionHistory that the missions flown
  // here go into; map: the MissionMap that shows a mission's map; notes: { status(text),
  // tell(text), told(), playedOn() } beside the game (page.js); seed: the seed of every new
  // game, or null; changed(): called when what the controls show of the game has changed (its
  // phase, its replay's progress, the game before).
  constructor(module, { views, history, map, notes, seed, changed }) {
    this.module = module;
    this.views = views;
    this.history = history;
    this.map = map;
    this.mapTold = null; // the last map the program told, { mission, state, svg }
    this.notes = notes;
    this.seed = seed;
    this.changed = changed;
    this.keeping = new GameKeeping(notes);
    this.phase = Phase.live;
    this.replay = null; // what the run replays, or null
    this.session = null; // the run in play
    this.files = null; // its file system
    this.recording = null; // the MemoryFile it records into, once it has made it
    this.lines = 0; // the line ends written to it
    this.events = 0; // the events it holds
    this.beforeBreak = null; // an ended game stopped by Ctrl-C: its recording before it
    this.previous = previousGame(); // the recording of the game before, as text
    this.games = 0; // the games started on the page
    views.send = (bytes) => this.session?.send(bytes);
  }

  recordingText() {
    return this.recording === null ? '' : decoder.decode(this.recording.bytes());
  }

  // True while a game runs that has taken a key: it is the player's to keep.
  get inProgress() {
    return this.session !== null && !this.session.ended && this.events > 0;
  }

  // The arguments of a run that replays the file at `path`, or of a fresh game.
  args(path) {
    const args = ['x7bomber'];
    if (this.views.lineView()) args.push('--plain');
    if (path !== null) {
      args.push('--replay', path);
      const speed = this.replay.speed ?? AT_ONCE;
      if (speed !== '1') args.push('--speed', speed);
    } else if (this.seed !== null) {
      args.push('--seed', this.seed);
    }
    args.push('--record', RECORD_PATH);
    return args;
  }

  // What the program says of a replay, tried on the side: null when it takes it.
  async tryReplay(name, bytes) {
    const path = replayPath(name);
    const files = new Map([[path, new MemoryFile(bytes)]]);
    const { refused } = await tryProgram(this.module, {
      args: ['x7bomber', '--replay', path],
      files,
    });
    if (refused === undefined) return null;
    return refused.line === null ? refused.why : `line ${refused.line}: ${refused.why}`;
  }

  // Whether the recording `text` is of a game still in play: replayed, it waits for the
  // player where it ends, rather than ending there.
  async stillInPlay(text) {
    const path = replayPath(OWN);
    const files = new Map([[path, new MemoryFile(encoder.encode(text))]]);
    const args = ['x7bomber', '--replay', path, '--speed', AT_ONCE];
    return (await tryProgram(this.module, { args, files, terminal: true })).waits === true;
  }

  // A run: a fresh game, or one that replays `replay`. `same` when it goes on with the game
  // already on the page (a view switch, a replay at another pace), which so stays the game to
  // keep and is not the game before; it is kept again once its recording holds `keepFrom`
  // events.
  start(replay = null, { same = false, keepFrom = same ? (replay?.events ?? 0) : 0 } = {}) {
    if (!same && this.events > 0) this.keepPrevious(this.recordingText());
    const old = this.session;
    this.session = null;
    old?.end('');
    this.views.reset();
    this.notes.status('');
    this.replay = replay;
    this.beforeBreak = null;
    this.phase =
      replay === null ? Phase.live : replay.speed === null ? Phase.catchingUp : Phase.replaying;
    // A replay of another recording is kept beside the game, so that a reload comes back to it.
    this.keeping.begin(keepFrom, replay === null || replay.name === OWN ? null : replay);
    this.recording = null;
    this.lines = 0;
    this.events = 0;
    // A run's maps are told afresh: a game brought back tells the maps of its ended missions
    // again as it catches up.
    this.mapTold = null;
    this.map.hide();
    const files = new Map([
      [HISTORY_PATH, new MemoryFile()],
      [MAP_PATH, new MemoryFile()],
    ]);
    let path = null;
    if (replay !== null) {
      path = replayPath(replay.name);
      const { bytes, shown } = replay;
      // At once, the events keep their recorded times, which the new recording takes.
      const paced = shown > 0 && replay.speed !== null;
      const played = paced ? encoder.encode(dueAtOnce(decoder.decode(bytes), shown)) : bytes;
      files.set(path, new MemoryFile(played));
    }
    this.files = files;
    ++this.games;
    this.changed();
    const session = new GameSession(this.module, {
      args: this.args(path),
      files,
      // The program runs to its first wait within this constructor: its run is told by its
      // files.
      fileWritten: (name, bytes) => {
        if (files !== this.files) return;
        if (name === RECORD_PATH) this.recorded(bytes);
        else if (name === HISTORY_PATH) this.missionEnded(bytes);
        else if (name === MAP_PATH) this.mapWritten();
      },
      env: {
        X7_UTC_OFFSET_MINUTES: String(-new Date().getTimezoneOffset()),
        X7_HISTORY_FILE: HISTORY_PATH,
        X7_MAP_FILE: MAP_PATH,
      },
      output: (bytes) => this.views.output(bytes),
      ended: (text) => {
        if (session !== this.session) return;
        const live = this.phase === Phase.live;
        this.phase = Phase.ended;
        this.beforeBreak = live ? beforeBreak(this.recordingText()) : null;
        this.notes.status(this.beforeBreak === null ? text : BROKEN_OFF);
        this.views.end();
        this.changed();
      },
    });
    this.session = session;
    this.views.focus();
  }

  // A piece of the recording written: the replay that has reached its end turns live, and a
  // key played past it makes what was said before it stale.
  recorded(bytes) {
    this.recording = this.files.get(RECORD_PATH);
    const events = this.events;
    this.lines += lineEnds(bytes);
    this.events = Math.max(0, this.lines - 1);
    if (this.events > events && this.events > (this.replay?.events ?? 0)) this.notes.playedOn();
    this.keeping.written(this.recording, this.events);
    const replaying = this.phase === Phase.replaying;
    if (replaying || this.phase === Phase.catchingUp) {
      if (this.events >= this.replay.events) {
        this.phase = Phase.live;
        // The player's own game now: a map so far goes.
        if (this.map.shown?.state === 'flying') this.map.hide();
        if (replaying) this.notes.status('The replay has ended: play on from here.');
      }
      if (replaying) this.changed();
    }
  }

  // The missions a replay ends were flown when it was recorded: only those that end once
  // the player has taken over go into the history, each with its map, which the program
  // tells just before the mission's line.
  missionEnded(bytes) {
    const text = this.recordingText();
    const cutOff = beforeBreak(text) !== null;
    // A mission stopped by Ctrl+C may go on: its map would show what its game hides.
    const told = this.mapTold;
    const map = told !== null && told.state !== 'flying' && !cutOff ? told : null;
    if (map?.state === 'stopped') this.map.show(map);
    if (this.events <= (this.replay?.events ?? 0)) return;
    this.history.add(decoder.decode(bytes), {
      mission: missionKey(text),
      cutOff,
      map: map?.svg ?? null,
    });
  }

  // A record written to the map file, once it is whole: a mission's map so far is shown
  // only while a recording is replayed at its pace, never in the player's own game; the map
  // of a game stopped in its mission waits for the mission's line (missionEnded).
  mapWritten() {
    const record = readMapRecord(this.files.get(MAP_PATH).bytes());
    if (record === null) return;
    this.mapTold = record;
    if (record.state !== 'stopped') this.map.told(record, this.phase === Phase.replaying);
  }

  keepPrevious(text) {
    this.previous = text;
    keepPreviousGame(text);
  }

  // The same game in the other view: its recording replayed there at once. A replay being
  // watched, or a game still coming back, is taken to its end: the whole of its recording.
  //
  // What the player has typed and not yet entered goes along, shown as it was: the characters
  // of the entry the terminal shows move to the line view's field, and are no longer replayed
  // into the game; the text of the line view's field is typed into the terminal's entry.
  switchView() {
    if (this.session === null) return;
    const behind = this.phase === Phase.catchingUp || this.phase === Phase.replaying;
    let text = this.recordingText();
    let field = '';
    let keys = '';
    if (this.phase === Phase.live && this.session.idle) {
      const unentered = this.views.unentered();
      const { typed, before } = trailingTyped(text);
      if (typed !== '' && unentered.row.endsWith(typed)) {
        text = before;
        field = typed;
      }
      keys = unentered.field;
    }
    const source = behind ? this.replay : replayOf(OWN, encoder.encode(text));
    if (source.events === 0) this.start(null, { same: true });
    else this.start({ ...source, speed: null, shown: 0 }, { same: true });
    if (field !== '') this.views.fill(field);
    if (keys !== '') this.session.send(encoder.encode(keys));
  }

  // The game stopped by Ctrl-C taken up again where it stood before the break, as the
  // player's: its recording replayed at once without the key that stopped it.
  goOn() {
    if (this.beforeBreak === null) return;
    this.start(replayOf(OWN, encoder.encode(this.beforeBreak), null), { same: true });
  }

  // The replay being watched at another speed from where it is, or at once (null) to its
  // end: it starts again with the events already shown due at once, so that it is back where
  // it was in an instant and goes on from there at the new pace.
  restartReplay(speed) {
    if (this.phase !== Phase.replaying) return;
    const shown = this.events;
    this.start({ ...this.replay, speed, shown }, { same: true, keepFrom: shown });
  }

  // A recording to watch at `speed`, after the program has taken it; a game in progress is
  // replaced only when the player agrees. False when it was refused.
  async watch(name, bytes, speed) {
    const said = await this.tryReplay(name, bytes);
    if (said !== null) {
      this.notes.tell(`${name} cannot be replayed: ${said}. Nothing has changed.`);
      this.views.focus();
      return false;
    }
    if (this.inProgress && !window.confirm(`Replace the game in progress with ${name}?`)) {
      this.views.focus();
      return false;
    }
    this.notes.tell('');
    this.start(replayOf(name, bytes, speed));
    return true;
  }

  // A replay kept with the game, which a reload interrupted, back where the kept game had it:
  // its events shown so far at once, the rest at its pace. False when the program no longer
  // takes it.
  async resumeReplay(text, { name, bytes, speed }) {
    if ((await this.tryReplay(name, bytes)) !== null) return false;
    const shown = eventCount(text);
    this.keeping.broughtBack(text);
    this.start(replayOf(name, bytes, speed, shown), { same: true, keepFrom: shown });
    return true;
  }

  // The kept game back as it was, at once; one the program no longer takes is put aside
  // as the game before, and a fresh game starts.
  async resume(text) {
    const bytes = encoder.encode(text);
    const said = await this.tryReplay(OWN, bytes);
    if (said !== null) {
      this.notes.tell(
        `The game kept in this browser could not be brought back (${said}); it is kept as the game before.`,
      );
      this.keepPrevious(text);
      this.start();
      return;
    }
    this.keeping.broughtBack(text);
    this.start(replayOf(OWN, bytes, null), { same: true });
  }
}
