// The keeping of games in the browser's storage (storage.js): the recording of the game in
// play, kept as it is played, so that a reload, a closed tab or a crashed browser brings it
// back, and the one of the game before it, to be saved. The game kept is the last one played
// in any tab of the page: a tab whose game another tab has replaced says so, and keeps its
// own again at its next key. Where the storage refuses the game, the page says so at once,
// rather than let the player count on a reload.
import { store, stored, whenStoredElsewhere } from './storage.js';

const GAME = 'game';
const PREVIOUS_GAME = 'previous-game';
const REPLAY = 'replay'; // what the game kept replays: { name, text, speed }, as JSON

export const keptGame = () => stored(GAME);
// The replay of another recording that the kept game is of, while one was under way:
// { name, bytes, speed }; null for none.
export function keptReplay() {
  try {
    const { name, text, speed } = JSON.parse(stored(REPLAY) ?? 'null') ?? {};
    if (typeof name !== 'string' || typeof text !== 'string') return null;
    return { name, bytes: new TextEncoder().encode(text), speed: speed ?? null };
  } catch {
    return null;
  }
}
export const previousGame = () => stored(PREVIOUS_GAME);
export const keepPreviousGame = (text) => store(PREVIOUS_GAME, text);

// Told beside the game once the browser's storage has refused the game in play.
export const NOT_KEPT =
  'This browser would not keep this game (its storage refused it): a reload or a closed tab ' +
  'would not bring it back as it is now. Save recording keeps it in a file.';
// Told beside the game while another tab's game is the one the browser keeps in its place.
export const KEPT_ELSEWHERE =
  'Another tab has kept its game in this browser in place of this one: a reload here would ' +
  'bring that game back. A key played here keeps this one again; Save recording keeps it ' +
  'in a file.';

// The keeping of the game in play, one recording (a MemoryFile the program records into) at
// a time. What is recorded is kept once the program stops running (it waits for a key or for
// time, or gives the page its turn in a long paste), all the lines of that run at once; and
// never so often that keeping takes more than a tenth of the page's time: a game of a few
// kilobytes is kept at once, the growing recording of a long paste every so often.
export class GameKeeping {
  // tell(text): a problem said beside the game ('' takes it away); told(): the one shown.
  constructor({ tell, told }) {
    this.tell = tell;
    this.told = told;
    this.kept = null; // the game kept, as this page last kept it or brought it back, while
    // no other tab has kept one since
    this.keepFrom = 0; // the events the recording must hold before it replaces the kept game
    this.unkept = false; // the storage has refused the game in play
    this.file = null; // the recording of the game in play
    this.events = 0; // the events it holds
    this.pending = null; // the recording to keep when the wait for keeping ends
    this.replay = null; // the recording the run replays, kept beside it, as JSON
    this.calmUntil = 0; // performance.now() before which keeping again would take too much
    whenStoredElsewhere(GAME, (text) => this.keptElsewhere(text));
  }

  // A new run of the game, recorded anew. A run that replays the game to where it was (a
  // reload, a view switch) keeps it again once its recording holds `keepFrom` events.
  // `replay` ({ name, bytes, speed }), the recording it replays, is kept beside it.
  begin(keepFrom, replay = null) {
    this.keepFrom = keepFrom;
    this.replay =
      replay === null
        ? null
        : JSON.stringify({
            name: replay.name,
            text: new TextDecoder().decode(replay.bytes),
            speed: replay.speed,
          });
    if (this.unkept && this.told() === NOT_KEPT) this.tell('');
    this.unkept = false;
    this.file = null;
    this.events = 0;
  }

  // The game brought back from storage, as it was kept.
  broughtBack(text) {
    this.kept = text;
  }

  // The program has written to the recording `file`, which now holds `events` events.
  written(file, events) {
    this.file = file;
    this.events = events;
    if (this.pending === file) return;
    this.pending = file;
    const keep = () => {
      if (this.pending !== file) return; // kept already (keepNow)
      this.pending = null;
      if (this.file !== file) return;
      const start = performance.now();
      this.keep();
      this.calmUntil = performance.now() + 9 * (performance.now() - start);
    };
    const wait = this.calmUntil - performance.now();
    if (wait > 0) setTimeout(keep, wait);
    else queueMicrotask(keep);
  }

  // What is recorded and not kept yet is kept at once: the page is going (a reload, a closed
  // tab), or is hidden, where a phone may end it unasked; neither waits for the next keeping.
  keepNow() {
    const file = this.pending;
    if (file === null) return;
    this.pending = null;
    if (this.file === file) this.keep();
  }

  keep() {
    const text = new TextDecoder().decode(this.file.bytes());
    // A game replayed to where it was that has caught up with nothing new played replaces
    // no game that another tab has kept since: only a key played here does.
    const caughtUp = this.keepFrom > 0 && this.events === this.keepFrom;
    if (caughtUp && keptGame() !== this.kept) {
      if (this.kept !== null) {
        this.kept = null;
        this.tell(KEPT_ELSEWHERE);
      }
    } else if (this.events >= this.keepFrom) {
      if (store(GAME, text) && store(REPLAY, this.replay)) {
        if (this.kept === null && this.told() === KEPT_ELSEWHERE) this.tell('');
        this.kept = text;
      } else if (!this.unkept) {
        this.unkept = true;
        this.tell(NOT_KEPT);
      }
    }
  }

  // Another tab has kept its game (or removed the kept one): this page's game is no longer
  // the one a reload would bring back, until it keeps it again at its next key.
  keptElsewhere(text) {
    if (this.kept === null || text === this.kept) return;
    this.kept = null;
    this.tell(KEPT_ELSEWHERE);
  }
}
